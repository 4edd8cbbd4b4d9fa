/*
 * Decides whether a date is a public holiday and under which name. isPublicHoliday picks a
 * predicate by country number; outside Japan that is a walk through a short table of month-and-day
 * or month-and-weekday rules, the same for every year. Japan instead has a switch by month with
 * year limits and computed equinox days, and a second pass that looks at the neighbouring days.
 * That pass consults only the switch, not its own results, so one derived holiday does not produce
 * another. The name travels in the caller's string, which the Japanese tests also use as scratch
 * space.
 */
#include "apps/handkit/core/HolidayRules.h"

#include <cmath>
#include <initializer_list>

namespace handkit {

namespace {

constexpr int kSunday = 0;
constexpr int kMonday = 1;
constexpr int kThursday = 4;

// One fixed or weekday rule of a country without year limits. A weekday rule names the
// weekday and the first day of its seven-day range ("second Monday" = Monday on 8-14).
struct DayRule {
    int month;
    int day;           // fixed day, or the first day of the range for a weekday rule
    int weekday = -1;  // -1: fixed date
    const char* name;
};

constexpr DayRule fixed(int month, int day, const char* name) { return {month, day, -1, name}; }
// The arguments come as month, weekday, first day, while DayRule stores the day before the
// weekday.
constexpr DayRule onWeekday(int month, int weekday, int firstDay, const char* name) {
    return {month, firstDay, weekday, name};
}

bool matches(const DayRule& rule, const QDate& date) {
    if (date.month() != rule.month)
        return false;
    if (rule.weekday < 0)
        return date.day() == rule.day;
    // Seven days in a row hold each weekday once, so a rule yields one date a year: Monday from 25
    // in May is the last Monday, Thursday from 22 in November the fourth Thursday.
    return weekdayOf(date) == rule.weekday && date.day() >= rule.day && date.day() <= rule.day + 6;
}

// A rule names a fixed month, so a feast that moves with Easter cannot be written as one and has
// no entry. The first match ends the walk; without one the name stays empty.
bool byTable(std::initializer_list<DayRule> table, const QDate& date, QString& holidayName) {
    holidayName = QString();
    if (!date.isValid())
        return false;
    for (const DayRule& rule : table) {
        if (matches(rule, date)) {
            holidayName += QString::fromUtf8(rule.name);
            return true;
        }
    }
    return false;
}

// The nth Monday lies in the nth block of seven days: 8 to 14 for the second, 15 to 21 for the
// third.
bool isNthMonday(const QDate& date, int nth) {
    return weekdayOf(date) == kMonday && date.day() >= 7 * (nth - 1) + 1 && date.day() <= 7 * nth;
}

// The Japanese table; nullptr when the date is no holiday by it.
const char* japaneseHolidayName(const QDate& date) {
    const int y = date.year();
    const int m = date.month();
    const int d = date.day();
    switch (m) {
    case 1:
        if (d == 1)
            return "New Years Day";
        // Fixed on the 15th up to 1999, the second Monday since; in 2024 that is the 8th.
        if (y <= 1999 ? d == 15 : isNthMonday(date, 2))
            return "Coming-of-Age Day";
        return nullptr;
    case 2:
        if (y >= 1967 && d == 11)
            return "National Foundation Day";
        if (y >= 2020 && d == 23)
            return "The Emperor's Birthday";
        return nullptr;
    case 3:
        return d == vernalEquinoxDay(y) ? "Vernal Equinox Day" : nullptr;
    case 4:
        if (d != 29)
            return nullptr;
        if (y <= 1988)
            return "The Emperor's Birthday";
        return y <= 2006 ? "Green Day" : "Showa Day";
    case 5:
        if (d == 1 && y == 2019)
            return "Enthronement Day";
        if (d == 3)
            return "Constitution Day";
        // Up to 2006 this table leaves 4 May out; isKokuminnoKyujitsu then finds it between the
        // 3rd and the 5th and calls it a national holiday.
        if (d == 4 && y >= 2007)
            return "Green Day";
        if (d == 5)
            return "Childlen's Day";
        return nullptr;
    case 7:
        // 2020 and 2021 moved Marine Day and Sports Day next to the Olympic Games.
        if (y == 2020)
            return d == 23 ? "Marine Day" : d == 24 ? "Sports Day" : nullptr;
        if (y == 2021)
            return d == 22 ? "Marine Day" : d == 23 ? "Sports Day" : nullptr;
        // 2020 and 2021 have returned above, so the third Monday of July is no holiday in those
        // years.
        if ((y >= 1996 && y <= 2002 && d == 20) || (y >= 2003 && isNthMonday(date, 3)))
            return "Marine Day";
        return nullptr;
    case 8: {
        const int mountainDay = y == 2020 ? 10 : y == 2021 ? 8 : 11;
        return y >= 2016 && d == mountainDay ? "Mountain Day" : nullptr;
    }
    case 9:
        if ((y >= 1966 && y <= 2002 && d == 15) || (y >= 2003 && isNthMonday(date, 3)))
            return "Respect-for-the-Aged Day";
        return d == autumnalEquinoxDay(y) ? "Autumnal Equinox Day" : nullptr;
    case 10:
        if (y == 2019 && d == 22)
            return "Enthronement Ceremony Day";
        if (y >= 1966 && y <= 1999 && d == 10)
            return "Health-Sports Day";
        if (y >= 2000 && y <= 2019 && isNthMonday(date, 2))
            return "Health-Sports Day";
        // Nothing matches in October of 2020 and 2021: those years have their Sports Day in July.
        if (y >= 2022 && isNthMonday(date, 2))
            return "Sports Day";
        return nullptr;
    case 11:
        if (d == 3)
            return "Culture Day";
        return d == 23 ? "Labor Thanksgiving Day" : nullptr;
    case 12:
        // 2019 has no Emperor's Birthday: the December date ends with 2018 and the February one
        // starts in 2020.
        return d == 23 && y >= 1989 && y <= 2018 ? "The Emperor's Birthday" : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

// Qt counts Monday as 1 and Sunday as 7, so the remainder moves Sunday to 0. An invalid date also
// gives 0 and would look like a Sunday, so validity has to be tested before.
int weekdayOf(const QDate& date) { return date.dayOfWeek() % 7; }

int vernalEquinoxDay(int year) {
    // The equinox drifts by about a quarter of a day a year, and the whole quotient takes a day
    // back every fourth year. For 2024: 490.658 - 506 + 35.84 = 20.498, so 20 March.
    const int q = year / 4;
    return static_cast<int>(std::floor(year * 0.24242 - q + 35.84));
}

int autumnalEquinoxDay(int year) {
    // The same method with its own constants: 2024 gives 489.889 - 506 + 39.01 = 22.899, so 22
    // September.
    const int q = year / 4;
    return static_cast<int>(std::floor(year * 0.24204 - q + 39.01));
}

bool isJapaneseHoliday(const QDate& date, QString& holidayName) {
    holidayName = QString();
    if (!date.isValid())
        return false;
    const char* name = japaneseHolidayName(date);
    if (!name)
        return false;
    holidayName += QString::fromUtf8(name);
    return true;
}

bool isNewHurikaeHoliday(const QDate& date, QString& holidayName) {
    bool allHolidays = true;
    // Walks from the day before back to the preceding Sunday. For Wednesday 6 May 2020 it finds
    // the 5th, 4th and 3rd in the table and succeeds. On a Sunday the loop takes no step and the
    // answer is true, so the caller rules Sundays out first.
    for (int k = 1; k <= weekdayOf(date); ++k) {
        if (!isJapaneseHoliday(date.addDays(-k), holidayName)) {
            allHolidays = false;
            break;
        }
    }
    // The probes above leave a neighbour's name here, which must not pass for the name of this
    // date.
    holidayName = QString();
    return allHolidays;
}

bool isKokuminnoKyujitsu(const QDate& date, QString& holidayName) {
    if (!date.isValid()) {
        holidayName = QString();
        return false;
    }
    const QDate before = date.addDays(-1);
    const bool previous = isJapaneseHoliday(before, holidayName);
    const bool next = isJapaneseHoliday(date.addDays(1), holidayName);
    holidayName = QString();

    // From 2007 on 4 May is in the table itself; without this test its two neighbours would make
    // it a national holiday too.
    if (date.year() >= 2007 && date.month() == 5 && date.day() == 4)
        return false;
    // In 2009 the third Monday of September is the 21st and the equinox the 23rd, so the 22nd
    // qualifies. This comes before the substitute tests, so a day that meets both is named a
    // national holiday.
    if (previous && next) {
        holidayName += QStringLiteral("National holiday");
        return true;
    }
    // On a Monday only the Sunday before counts, whatever the year; the longer walk back serves
    // Tuesday to Saturday from 2007 on.
    if (weekdayOf(before) == kSunday) {
        if (!previous)
            return false;
        holidayName += QStringLiteral("Substitute holiday");
        return true;
    }
    if (date.year() < 2007 || weekdayOf(date) == kSunday)
        return false;
    // This call empties the name, so the name is added after it.
    if (!isNewHurikaeHoliday(date, holidayName))
        return false;
    holidayName += QStringLiteral("Substitute holiday");
    return true;
}

bool isUSAHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "New Year's Day"),
                    onWeekday(1, kMonday, 15, "Martin Luther King Jr.'s Birthday"),
                    fixed(2, 12, "Lincoln's Birthday"),
                    onWeekday(2, kMonday, 15, "Washington's Birthday"),
                    onWeekday(5, kMonday, 25, "Memorial Day"),
                    fixed(7, 4, "Independence Day"),
                    onWeekday(9, kMonday, 1, "Labor Day"),
                    onWeekday(10, kMonday, 8, "Colombus Day"),
                    fixed(11, 11, "Veterans Day"),
                    onWeekday(11, kThursday, 22, "Thanksgiving Day"),
                    fixed(12, 25, "Christmas"),
                    fixed(12, 26, "Boxing Day")},
                   date, holidayName);
}

bool isUKHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "New Year's Day"), fixed(1, 4, "Bank Holiday"),
                    fixed(3, 17, "St Patrick's Day"), onWeekday(5, kMonday, 1, "May Day"),
                    onWeekday(5, kMonday, 25, "Spring Bank Holiday"),
                    onWeekday(8, kMonday, 25, "Summer Bank Holiday"), fixed(12, 25, "Christmas"),
                    fixed(12, 26, "Boxing Day")},
                   date, holidayName);
}

bool isAustraliaHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "New Year's Day"), fixed(1, 26, "Australia Day"),
                    onWeekday(8, kMonday, 25, "Summer Bank Holiday"), fixed(12, 25, "Christmas")},
                   date, holidayName);
}

bool isNewzeelandHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "New Year's Day"), fixed(1, 2, "New Year's Holiday"),
                    fixed(2, 6, "Waitangi Day"), fixed(4, 25, "Anzac Day"),
                    onWeekday(6, kMonday, 1, "Queen's Day"), onWeekday(10, kMonday, 22, "Labor Day"),
                    fixed(12, 25, "Christmas")},
                   date, holidayName);
}

bool isCanadaHoliday(const QDate& date, QString& holidayName) {
    // Monday on 18 to 24 May is the last Monday before the 25th.
    return byTable({fixed(1, 1, "New Year's Day"), onWeekday(5, kMonday, 18, "Victoria Day"),
                    fixed(7, 1, "Canada Day"), onWeekday(9, kMonday, 1, "Labor Day"),
                    onWeekday(10, kMonday, 8, "Thanksgiving Day"), fixed(11, 11, "Remembrance Day"),
                    fixed(12, 25, "Christmas"), fixed(12, 26, "Boxing Day")},
                   date, holidayName);
}

bool isKoreaHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "k_0101"), fixed(3, 1, "k_0301"), fixed(4, 5, "k_0405"),
                    fixed(5, 5, "k_0505"), fixed(6, 6, "k_0606"), fixed(7, 17, "k_0717"),
                    fixed(8, 15, "k_0815"), fixed(10, 3, "k_1003"), fixed(12, 25, "k_1225")},
                   date, holidayName);
}

bool isDeutscheHoliday(const QDate& date, QString& holidayName) {
    // Both Christmas days carry the name of the first.
    return byTable({fixed(1, 1, "G_0101"), fixed(1, 6, "G_0106"), fixed(5, 1, "G_0501"),
                    fixed(8, 15, "G_0815"), fixed(10, 3, "G_1003"), fixed(10, 31, "G_1031"),
                    fixed(11, 1, "G_1101"), fixed(12, 8, "G_1208"), fixed(12, 25, "G_1225"),
                    fixed(12, 26, "G_1225")},
                   date, holidayName);
}

bool isFranceHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "F_0101"), fixed(5, 1, "F_0501"), fixed(5, 8, "F_0508"),
                    fixed(7, 14, "F_0714"), fixed(8, 15, "F_0815"), fixed(11, 1, "F_1101"),
                    fixed(11, 11, "F_1111"), fixed(12, 25, "F_1225")},
                   date, holidayName);
}

bool isItalianHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "I_0101"), fixed(1, 6, "I_0106"), fixed(4, 25, "I_0425"),
                    fixed(5, 1, "I_0501"), fixed(6, 2, "I_0602"), fixed(8, 15, "I_0815"),
                    fixed(11, 1, "I_1101"), fixed(12, 8, "I_1208"), fixed(12, 25, "I_1225"),
                    fixed(12, 26, "I_1226")},
                   date, holidayName);
}

bool isPortugalHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "P_0101"), fixed(4, 25, "P_0425"), fixed(5, 1, "P_0501"),
                    fixed(6, 10, "P_0610"), fixed(6, 13, "P_0613"), fixed(6, 24, "P_0624"),
                    fixed(8, 15, "P_0815"), fixed(10, 15, "P_1015"), fixed(11, 1, "P_1101"),
                    fixed(12, 1, "P_1201"), fixed(12, 8, "P_1208"), fixed(12, 25, "P_1225")},
                   date, holidayName);
}

bool isSpainHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "S_0101"), fixed(1, 6, "S_0106"), fixed(5, 1, "S_0501"),
                    fixed(8, 15, "S_0815"), fixed(10, 12, "S_1012"), fixed(11, 1, "S_1101"),
                    fixed(12, 6, "S_1206"), fixed(12, 8, "S_1208"), fixed(12, 25, "S_1225")},
                   date, holidayName);
}

bool isRussiaHoliday(const QDate& date, QString& holidayName) {
    return byTable({fixed(1, 1, "R_0101"), fixed(1, 7, "R_0107"), fixed(2, 23, "R_0223"),
                    fixed(3, 8, "R_0308"), fixed(5, 1, "R_0501"), fixed(5, 9, "R_0509"),
                    fixed(6, 12, "R_0612"), fixed(11, 4, "R_1104")},
                   date, holidayName);
}

bool isPublicHoliday(int country, const QDate& date, QString& holidayName) {
    using Rule = bool (*)(const QDate&, QString&);
    // Indexed by country number, so the order has to follow HolidayCountry. An enumerator added
    // there without a rule here would leave a null pointer at the end of the array.
    static constexpr Rule rules[kHolidayCountryCount] = {
        isJapaneseHoliday, isUSAHoliday,     isUKHoliday,       isAustraliaHoliday,
        isNewzeelandHoliday, isCanadaHoliday, isKoreaHoliday,   isDeutscheHoliday,
        isFranceHoliday,   isItalianHoliday, isPortugalHoliday, isSpainHoliday,
        isRussiaHoliday};
    // Checked before the array is indexed; the name is emptied here because no predicate runs to
    // do it.
    if (country < 0 || country >= kHolidayCountryCount) {
        holidayName = QString();
        return false;
    }
    if (rules[country](date, holidayName))
        return true;
    // The second pass runs only once the table has said no: it does not look the date itself up
    // and could call a listed holiday a substitute one.
    return country == kJapan && isKokuminnoKyujitsu(date, holidayName);
}

}  // namespace handkit
