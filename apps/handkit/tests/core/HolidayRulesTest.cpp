/*
 * Checks the public holiday rules country by country against dates with known answers. The table
 * test runs once per HolidayCase, asks isPublicHoliday() for the date and compares both the result
 * and the name it hands back. The cases come in three groups: older Japanese law, current Japanese
 * law and other countries. Two plain tests then check the equinox formulas and the substitute
 * holiday helpers directly. Many cases come in pairs on either side of a change in the law, so
 * that a rule applied a year too early or too late fails.
 */
#include "apps/handkit/core/HolidayRules.h"

#include "apps/handkit/tests/QStringPrinter.h"

#include <gtest/gtest.h>

namespace handkit {
namespace {

struct HolidayCase {
    int country;
    int year, month, day;
    const char* name;  // nullptr: no holiday
};

// GoogleTest uses this to name the failing case; without it the parameter would be printed as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const HolidayCase& c) {
    return out << "country " << c.country << " " << c.year << "-" << c.month << "-" << c.day;
}

class HolidayTable : public testing::TestWithParam<HolidayCase> {};

TEST_P(HolidayTable, NamesTheHolidayOrNone) {
    const HolidayCase& c = GetParam();
    // Starting with a text in the name shows that the function clears it when the day is no
    // holiday, instead of leaving the caller's old value.
    QString name = QStringLiteral("left over");
    const bool holiday = isPublicHoliday(c.country, QDate(c.year, c.month, c.day), name);
    if (c.name) {
        EXPECT_TRUE(holiday);
        // Converted to std::string so that the texts are compared, not the pointers.
        EXPECT_EQ(name.toStdString(), c.name);
    } else {
        EXPECT_FALSE(holiday) << name.toStdString();
        EXPECT_TRUE(name.isEmpty());
    }
}

// Three rules overlap here. 22 September 2015 is a holiday because it lies between two others, the
// 21st and the 23rd. 21 March 2016 is the Monday after an equinox on a Sunday. 6 May 2008 is a
// Tuesday: the holiday on Sunday the 4th is made up after Monday the 5th, itself a holiday. The
// other cases mostly pin the year in which a day begins, moves or changes its name, such as 15
// January, a holiday in 1999 but not in 2000.
INSTANTIATE_TEST_SUITE_P(Japan, HolidayTable, testing::Values(
    HolidayCase{kJapan, 2015, 9, 22, "National holiday"},
    HolidayCase{kJapan, 2015, 9, 21, "Respect-for-the-Aged Day"},
    HolidayCase{kJapan, 2015, 9, 23, "Autumnal Equinox Day"},
    HolidayCase{kJapan, 2016, 3, 21, "Substitute holiday"},
    HolidayCase{kJapan, 2008, 5, 6, "Substitute holiday"},
    HolidayCase{kJapan, 1990, 4, 30, "Substitute holiday"},
    HolidayCase{kJapan, 2006, 5, 4, "National holiday"},
    HolidayCase{kJapan, 2007, 5, 4, "Green Day"},
    HolidayCase{kJapan, 1988, 4, 29, "The Emperor's Birthday"},
    HolidayCase{kJapan, 1989, 4, 29, "Green Day"},
    HolidayCase{kJapan, 2007, 4, 29, "Showa Day"},
    HolidayCase{kJapan, 1988, 12, 23, nullptr},
    HolidayCase{kJapan, 1989, 12, 23, "The Emperor's Birthday"},
    HolidayCase{kJapan, 1999, 1, 15, "Coming-of-Age Day"},
    HolidayCase{kJapan, 2000, 1, 15, nullptr},
    HolidayCase{kJapan, 2000, 1, 10, "Coming-of-Age Day"},
    HolidayCase{kJapan, 1995, 7, 20, nullptr},
    HolidayCase{kJapan, 1996, 7, 20, "Marine Day"},
    HolidayCase{kJapan, 2015, 8, 11, nullptr},
    HolidayCase{kJapan, 2016, 8, 11, "Mountain Day"},
    HolidayCase{kJapan, 1966, 2, 11, nullptr},
    HolidayCase{kJapan, 1967, 2, 11, "National Foundation Day"},
    HolidayCase{kJapan, 1950, 3, 21, "Vernal Equinox Day"},
    HolidayCase{kJapan, 2024, 9, 22, "Autumnal Equinox Day"},
    HolidayCase{kJapan, 2024, 9, 23, "Substitute holiday"},
    HolidayCase{kJapan, 2015, 6, 15, nullptr},
    HolidayCase{kJapan, 2015, 12, 22, nullptr}));

// The law as it stands now: the era change of 2019 and the Olympic years.
INSTANTIATE_TEST_SUITE_P(JapanCurrentLaw, HolidayTable, testing::Values(
    HolidayCase{kJapan, 2019, 4, 30, "National holiday"},
    HolidayCase{kJapan, 2019, 5, 1, "Enthronement Day"},
    HolidayCase{kJapan, 2019, 5, 2, "National holiday"},
    HolidayCase{kJapan, 2019, 5, 6, "Substitute holiday"},
    HolidayCase{kJapan, 2019, 10, 14, "Health-Sports Day"},
    HolidayCase{kJapan, 2019, 10, 22, "Enthronement Ceremony Day"},
    HolidayCase{kJapan, 2018, 12, 23, "The Emperor's Birthday"},
    HolidayCase{kJapan, 2019, 12, 23, nullptr},
    HolidayCase{kJapan, 2019, 2, 23, nullptr},
    HolidayCase{kJapan, 2020, 2, 23, "The Emperor's Birthday"},
    HolidayCase{kJapan, 2020, 2, 24, "Substitute holiday"},
    HolidayCase{kJapan, 2020, 7, 20, nullptr},
    HolidayCase{kJapan, 2020, 7, 23, "Marine Day"},
    HolidayCase{kJapan, 2020, 7, 24, "Sports Day"},
    HolidayCase{kJapan, 2020, 8, 10, "Mountain Day"},
    HolidayCase{kJapan, 2020, 8, 11, nullptr},
    HolidayCase{kJapan, 2020, 10, 12, nullptr},
    HolidayCase{kJapan, 2021, 7, 22, "Marine Day"},
    HolidayCase{kJapan, 2021, 7, 23, "Sports Day"},
    HolidayCase{kJapan, 2021, 8, 8, "Mountain Day"},
    HolidayCase{kJapan, 2021, 8, 9, "Substitute holiday"},
    HolidayCase{kJapan, 2021, 10, 11, nullptr},
    HolidayCase{kJapan, 2022, 10, 10, "Sports Day"},
    HolidayCase{kJapan, 2025, 11, 24, "Substitute holiday"},
    HolidayCase{kJapan, 2026, 9, 22, "National holiday"},
    HolidayCase{kJapan, 2030, 2, 23, "The Emperor's Birthday"}));

// Floating days are tested against a near miss. Thanksgiving is the fourth Thursday, so 25
// November 2010 counts and the 18th does not. Victoria Day is the Monday before 25 May, so in 2015
// it is the 18th although the 25th is a Monday too. The last two cases use country numbers outside
// the known ones, which must give no holiday even on 1 January.
INSTANTIATE_TEST_SUITE_P(OtherCountries, HolidayTable, testing::Values(
    HolidayCase{kGermany, 2015, 12, 26, "G_1225"},
    HolidayCase{kRussia, 2015, 1, 7, "R_0107"},
    HolidayCase{kFrance, 2015, 7, 14, "F_0714"},
    HolidayCase{kKorea, 2015, 7, 17, "k_0717"},
    HolidayCase{kItaly, 2015, 12, 26, "I_1226"},
    HolidayCase{kPortugal, 2015, 6, 13, "P_0613"},
    HolidayCase{kSpain, 2015, 10, 12, "S_1012"},
    HolidayCase{kUSA, 2010, 11, 25, "Thanksgiving Day"},
    HolidayCase{kUSA, 2010, 11, 18, nullptr},
    HolidayCase{kUSA, 2015, 5, 25, "Memorial Day"},
    HolidayCase{kUSA, 2015, 10, 12, "Colombus Day"},
    HolidayCase{kUSA, 2015, 1, 19, "Martin Luther King Jr.'s Birthday"},
    HolidayCase{kCanada, 2015, 5, 25, nullptr},
    HolidayCase{kCanada, 2015, 5, 18, "Victoria Day"},
    HolidayCase{kCanada, 2026, 5, 18, "Victoria Day"},
    HolidayCase{kUK, 2015, 5, 4, "May Day"},
    HolidayCase{kUK, 2015, 8, 31, "Summer Bank Holiday"},
    HolidayCase{kAustralia, 2015, 1, 26, "Australia Day"},
    HolidayCase{kNewZealand, 2015, 6, 1, "Queen's Day"},
    HolidayCase{kNewZealand, 2015, 10, 26, "Labor Day"},
    HolidayCase{kFrance, 2015, 12, 26, nullptr},
    HolidayCase{13, 2015, 1, 1, nullptr},
    HolidayCase{-1, 2015, 1, 1, nullptr}));

// The results are days of the month, in March for the vernal and in September for the autumnal
// equinox.
TEST(HolidayRules, EquinoxFormulaGivesTheKnownDays) {
    const struct { int year, vernal, autumnal; } cases[] = {
        {1950, 21, 23}, {2000, 20, 23}, {2016, 20, 22}, {2019, 21, 23}, {2024, 20, 22}};
    for (const auto& c : cases) {
        EXPECT_EQ(vernalEquinoxDay(c.year), c.vernal) << c.year;
        EXPECT_EQ(autumnalEquinoxDay(c.year), c.autumnal) << c.year;
    }
}

TEST(HolidayRules, SubstituteTestLeavesNoName) {
    // Tuesday 6 May 2008: Monday and Sunday before it are holidays.
    QString name = QStringLiteral("x");
    // The name is emptied even though the answer is yes, so the caller has to supply the name of a
    // substitute holiday.
    EXPECT_TRUE(isNewHurikaeHoliday(QDate(2008, 5, 6), name));
    EXPECT_TRUE(name.isEmpty());
    // Wednesday the 7th is an ordinary day, so the run of holidays back to Sunday is broken.
    EXPECT_FALSE(isNewHurikaeHoliday(QDate(2008, 5, 8), name));
    // Before 2007 a day after a weekday holiday is no substitute holiday.
    EXPECT_FALSE(isKokuminnoKyujitsu(QDate(2003, 5, 6), name));
}

}  // namespace
}  // namespace handkit
