/*
 * CLDControll is tested here without a window, on a fixed date, in-memory defaults and a temporary
 * folder. Tests choose a month with show(), pick a day by clicking its cell, and read back the
 * grid, the drawer and the user holidays. The defaults belong to the fixture, so a second calendar
 * in the same test finds what the first one stored. Texts are unlocalized, so the expected strings
 * contain keys such as "Wamei12". The last test covers the index clamping on its own.
 */
#include "apps/handkit/core/CLDControll.h"
#include "apps/handkit/core/HolidayRules.h"

#include "platform/MacJapanese.h"

#include "apps/handkit/tests/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace handkit {
namespace {

// Grid columns, Sunday first. Tuesday and Wednesday appear below as plain 2 and 3.
constexpr int kSun = 0, kMon = 1, kFri = 5, kSat = 6;

// A calendar whose "today" is fixed, with its own home for the preferences and import files.
class CalendarTest : public testing::Test {
protected:
    std::filesystem::path home() const { return dir_.path().toStdString(); }
    // Its presence is what counts here: awake() imports oldFile() while it is absent and skips the
    // import once it exists, even with "x" as its content.
    std::filesystem::path preferencesFile() const { return home() / "prefs.plist"; }
    std::filesystem::path oldFile() const { return home() / "Calendar_Userdata.txt"; }

    std::unique_ptr<CLDControll> makeCalendar() {
        // The calendar reads today_ through the fixture and writes its settings to defaults_ when
        // destroyed, so it must not outlive the fixture. Tests keep it in a local variable.
        return std::make_unique<CLDControll>(defaults_, unlocalized, [this] { return today_; },
                                             preferencesFile(), oldFile());
    }
    // Takes a real year and month and turns them into menu indices: July 2015 becomes year index
    // 65 and month index 6.
    void show(CLDControll& calendar, int year, int month, int country = kJapan) {
        calendar.setCountryIndex(country);
        calendar.setYearIndex(year - CLDControll::kFirstYear);
        calendar.setMonthIndex(month - 1);
    }
    // Selects the day `day` of the shown month.
    void selectDay(CLDControll& calendar, int day) {
        for (int row = 0; row < calendar.numberOfRows(); ++row)
            for (int column = 0; column < 7; ++column)
                if (const DayRecord* record = calendar.dayAt(row, column); record && record->day == day) {
                    calendar.clickCell(row, column);
                    return;
                }
        // FAIL() leaves only this helper; the calling test runs on with its old selection.
        FAIL() << "no day " << day;
    }
    // Needs a selection on a real day, since the record is dereferenced unchecked.
    const DayRecord& selected(const CLDControll& calendar) {
        return *calendar.dayAt(calendar.selectedRow(), calendar.selectedColumn());
    }
    void writeOldFile(const std::string& utf8) {
        // The import file is in MacJapanese, not UTF-8. Binary mode keeps the mixed line ends as
        // the test wrote them.
        std::ofstream(oldFile(), std::ios::binary) << platform::macjapanese::fromUtf8(utf8).bytes;
    }

    QTemporaryDir dir_;
    MemoryDefaults defaults_;
    QDate today_{2015, 7, 10};
};

TEST_F(CalendarTest, MonthGridHasOneRowPerWeek) {
    auto calendar = makeCalendar();
    show(*calendar, 2015, 2);  // starts on a Sunday, 28 days
    EXPECT_EQ(calendar->numberOfRows(), 4);
    EXPECT_EQ(calendar->dayAt(0, kSun)->day, 1);
    EXPECT_EQ(calendar->dayAt(3, kSat)->day, 28);

    show(*calendar, 2015, 8);  // starts on a Saturday, 31 days
    // Six blank cells before the 1st plus 31 days make 37 cells, which need six rows. ASSERT,
    // because the lines below dereference cells of the sixth row.
    ASSERT_EQ(calendar->numberOfRows(), 6);
    EXPECT_EQ(calendar->dayAt(0, kSat)->day, 1);
    EXPECT_EQ(calendar->dayAt(0, kFri), nullptr);
    EXPECT_EQ(calendar->dayAt(5, kSun)->day, 30);
    EXPECT_EQ(calendar->dayAt(5, kMon)->day, 31);
    EXPECT_EQ(calendar->dayAt(5, 2), nullptr);
    EXPECT_EQ(calendar->cellText(5, 2), "");
}

TEST_F(CalendarTest, DayRecordsCarryHolidaysTodayAndColours) {
    auto calendar = makeCalendar();
    show(*calendar, 2015, 7);
    // July 2015 starts on a Wednesday, column 3, so the 20th is cell 3 + 19 = 22: row 3, column 1.
    const DayRecord& marineDay = *calendar->dayAt(3, kMon);  // 20 July 2015
    EXPECT_EQ(marineDay.day, 20);
    EXPECT_TRUE(marineDay.isHoliday);
    EXPECT_EQ(marineDay.presetName, "Marine Day");
    EXPECT_EQ(marineDay.textColor, "red");
    // The cell shows a placeholder key for a preset holiday; the name itself is in the record.
    EXPECT_EQ(calendar->cellText(3, kMon), "20\n\npresetDummy");
    // Without a holiday the column decides the colour, while the holiday above is red on a Monday.
    EXPECT_EQ(calendar->dayAt(1, kSun)->textColor, "red");    // 5 July
    EXPECT_EQ(calendar->dayAt(1, kSat)->textColor, "blue");   // 11 July
    EXPECT_EQ(calendar->dayAt(1, kMon)->textColor, "brack");  // 6 July
    EXPECT_TRUE(calendar->dayAt(1, kFri)->isToday);           // 10 July
    EXPECT_FALSE(calendar->dayAt(1, kMon)->isToday);

    show(*calendar, 2015, 7, kUSA);
    EXPECT_EQ(calendar->dayAt(0, kSat)->presetName, "Independence Day");
    EXPECT_FALSE(calendar->dayAt(3, kMon)->isHoliday);
}

// The selection is held as a row and column, not as a date. After a month change the same cell
// stays selected if it has a day; otherwise the first of the month is taken.
TEST_F(CalendarTest, SelectionSurvivesOnlyWhereItsRowHasThatDay) {
    auto calendar = makeCalendar();
    show(*calendar, 2015, 1);
    calendar->clickCell(4, kFri);  // 30 January
    EXPECT_EQ(selected(*calendar).day, 30);

    calendar->setMonthIndex(4);  // May 2015: the fifth row has Friday the 29th
    EXPECT_EQ(calendar->selectedRow(), 4);
    EXPECT_EQ(calendar->selectedColumn(), kFri);
    EXPECT_EQ(selected(*calendar).day, 29);

    // June starts on Monday, so its 30th is cell 30, row 4, column 2. Friday in that row is empty
    // and the selection falls back to the 1st.
    calendar->setMonthIndex(5);  // June 2015: the fifth row ends on Tuesday
    EXPECT_EQ(calendar->selectedRow(), 0);
    EXPECT_EQ(calendar->selectedColumn(), kMon);
    EXPECT_EQ(selected(*calendar).day, 1);

    calendar->clickCell(0, kSun);  // no day there: the selection stays
    EXPECT_EQ(calendar->selectedColumn(), kMon);

    calendar->clickCell(4, 2);  // 30 June
    calendar->setMonthIndex(1);  // February 2015 has four rows
    EXPECT_EQ(calendar->selectedRow(), 0);
    EXPECT_EQ(calendar->selectedColumn(), kSun);
}

TEST_F(CalendarTest, EraLabelFollowsTheYearAndTheReiwaChange) {
    auto calendar = makeCalendar();
    // The year number is the year less 1925, 1988 or 2018, so 2019 gives 31 in April. An era's
    // first year has a key without number arithmetic or "Year". Labels change by whole months: all
    // of January 1989 counts as Heisei.
    const struct { int year, month; const char* label; } cases[] = {
        {1950, 1, "WarekiShowa25Year"},   {1988, 12, "WarekiShowa63Year"},
        {1989, 1, "WarekiHeisei1"},       {1990, 1, "WarekiHeisei2Year"},
        {2019, 4, "WarekiHeisei31Year"},  {2019, 5, "WarekiReiwa1"},
        {2019, 12, "WarekiReiwa1"},       {2020, 1, "WarekiReiwa2Year"},
        {2030, 12, "WarekiReiwa12Year"}};
    for (const auto& c : cases) {
        show(*calendar, c.year, c.month);
        EXPECT_EQ(calendar->jYearName(), c.label) << c.year << "-" << c.month;
    }
    // The loop's last case left December 2030 showing.
    EXPECT_EQ(calendar->jMonthName(), "Wamei12");
    EXPECT_EQ(calendar->eMonthName(), "December");
}

TEST_F(CalendarTest, DrawerDescribesTheSelectedDay) {
    auto calendar = makeCalendar();
    show(*calendar, 2015, 7);
    selectDay(*calendar, 14);
    // Taken once and read after each later step, so drawer() must keep returning the same live
    // object.
    const CalendarDrawer& drawer = calendar->drawer();
    EXPECT_EQ(drawer.americaText, "July 14, 2015");
    EXPECT_EQ(drawer.englishText, "14 July, 2015");
    // The weekday key counts from 1 at Sunday, so Tuesday, column 2, is Week3.
    EXPECT_EQ(drawer.dateText, "2015Year 7Month 14Day Week3");
    EXPECT_FALSE(drawer.addEnabled);
    EXPECT_FALSE(drawer.deleteEnabled);

    calendar->openUserHolidayWindow();
    EXPECT_TRUE(drawer.open);
    EXPECT_TRUE(drawer.addEnabled);
    EXPECT_TRUE(drawer.userEditable);
    EXPECT_FALSE(drawer.editEnabled);

    // The argument is a tool tag: the calendar's own tag 0 leaves the drawer open, another tool's
    // closes it.
    calendar->doCloseDrawer(0);
    EXPECT_TRUE(drawer.open);
    calendar->doCloseDrawer(2);
    EXPECT_FALSE(drawer.open);
}

TEST_F(CalendarTest, UserHolidaysAreAddedReplacedAndDeletedPerCountry) {
    auto calendar = makeCalendar();
    int alerts = 0;
    QObject::connect(calendar.get(), &CLDControll::alertRequested, [&](const QString& header, const QString&, const QString&) {
        EXPECT_EQ(header, "EmptyUserDataHeader");
        ++alerts;
    });

    show(*calendar, 2015, 7, kFrance);
    selectDay(*calendar, 14);
    calendar->openUserHolidayWindow();
    // Text is trimmed before the check, so blanks alone raise the alert and nothing is stored.
    calendar->setUserText(QStringLiteral(" \n\t "));
    calendar->ipAdd();
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(defaults_.value("UserHolidayData"), nullptr);

    calendar->setUserText(QStringLiteral("  Fete \n"));
    calendar->ipAdd();
    EXPECT_EQ(alerts, 1);
    // 14 July is already a preset holiday in France; the user's entry wins over its red.
    EXPECT_EQ(selected(*calendar).textColor, "green");
    EXPECT_EQ(selected(*calendar).userHolidayName, "Fete");
    EXPECT_EQ(calendar->cellText(calendar->selectedRow(), calendar->selectedColumn()),
              "14\n\nuserDummy presetDummy");
    EXPECT_EQ(calendar->drawer().presetText, "F_0714");
    EXPECT_EQ(calendar->drawer().userText, "Fete");
    EXPECT_TRUE(calendar->drawer().deleteEnabled);
    EXPECT_FALSE(calendar->drawer().addEnabled);
    // Months here are strings counted from 1, unlike CLDData, whose MonthStr is an integer index
    // counted from 0.
    const platform::PlistValue expected = platform::PlistDict{
        {"France", platform::PlistArray{platform::PlistDict{{"MonthStr", "7"}, {"DayStr", "14"}, {"TitleStr", "Fete"}}}}};
    ASSERT_NE(defaults_.value("UserHolidayData"), nullptr);
    EXPECT_EQ(*defaults_.value("UserHolidayData"), expected);

    // The selected cell stays, but its record now comes from Japan's holidays, where this Tuesday
    // is an ordinary day.
    calendar->setCountryIndex(kJapan);
    EXPECT_EQ(selected(*calendar).textColor, "brack");

    calendar->setCountryIndex(kFrance);
    calendar->ipEdit();
    calendar->setUserText(QStringLiteral("Bastille"));
    calendar->ipAdd();
    const platform::PlistArray& france = *calendar->userHolidays().arrayAt("France");
    // Adding on a day that already has an entry replaces it; a second row would mean it was
    // appended.
    ASSERT_EQ(france.size(), 1u);
    EXPECT_EQ(france[0].stringAt("TitleStr"), "Bastille");

    calendar->ipDelete();
    // Deleting the last entry leaves the country's key with an empty array, so arrayAt() still
    // finds it.
    EXPECT_TRUE(calendar->userHolidays().arrayAt("France")->empty());
    EXPECT_FALSE(calendar->drawer().deleteEnabled);
    EXPECT_EQ(calendar->drawer().userText, "");
    // With the user's entry gone, the preset holiday's colour returns.
    EXPECT_EQ(selected(*calendar).textColor, "red");
}

TEST_F(CalendarTest, SettingsAreStoredAtTeardownAndRestoredClamped) {
    {
        // The inner scope destroys the calendar, and that is what writes CLDData.
        auto calendar = makeCalendar();
        calendar->awake();  // nothing stored: today's month in Japan
        EXPECT_EQ(calendar->getYear(), 2015);
        EXPECT_EQ(calendar->monthIndex(), 6);
        EXPECT_EQ(calendar->countryIndex(), kJapan);
        show(*calendar, 2016, 3, kRussia);
    }
    // Menu indices are stored, not dates: 2016 - 1950 = 66, March = 2, Russia = 12.
    const platform::PlistValue stored = platform::PlistDict{{"YearStr", 66}, {"MonthStr", 2}, {"Country", 12}};
    EXPECT_EQ(*defaults_.value("CLDData"), stored);

    // Each value is pulled to the nearest end of its menu: 200 to index 80 (2030), -4 to January,
    // 13 to the last country, 12.
    defaults_.setValue("CLDData", platform::PlistDict{{"YearStr", 200}, {"MonthStr", -4}, {"Country", 13}});
    auto calendar = makeCalendar();
    calendar->awake();
    EXPECT_EQ(calendar->getYear(), 2030);
    EXPECT_EQ(calendar->monthIndex(), 0);
    EXPECT_EQ(calendar->countryIndex(), kRussia);
}

TEST_F(CalendarTest, OlderUserHolidaysAreImportedOnce) {
    // Fields are country index, month, day and title. Empty fields are skipped, so the third line
    // reads as 0, 7, 15, Party, and its surplus field is ignored. For one day the first entry
    // wins. Comments, short lines and countries outside 0 to 12 are passed over.
    writeOldFile("// my holidays\r\n"
                 "0,7,14,Birthday\r\n"
                 "0,,7,,15,Party,extra\n"
                 "0,7,14,Second birthday\n"
                 "8,7,14,誕生日\n"
                 "0,7\n"
                 "13,1,2,Nowhere\n"
                 "-1,1,2,Nowhere\n"
                 "\n"
                 "x\n");
    auto calendar = makeCalendar();
    calendar->awake();
    const platform::PlistValue japan = platform::PlistArray{
        platform::PlistDict{{"MonthStr", "7"}, {"DayStr", "14"}, {"TitleStr", "Birthday"}},
        platform::PlistDict{{"MonthStr", "7"}, {"DayStr", "15"}, {"TitleStr", "Party"}}};
    const platform::PlistValue france = platform::PlistArray{
        platform::PlistDict{{"MonthStr", "7"}, {"DayStr", "14"}, {"TitleStr", "誕生日"}}};
    const platform::PlistValue expected = platform::PlistDict{{"Japan", japan}, {"France", france}};
    EXPECT_EQ(calendar->userHolidays(), expected);
    EXPECT_EQ(calendar->dayAt(2, 2)->userHolidayName, "Birthday");  // Tuesday 14 July 2015
    EXPECT_EQ(calendar->dayAt(2, 3)->userHolidayName, "Party");

    // With Handkit's preferences file present, the stored holidays count and the file is not read.
    std::ofstream(preferencesFile()) << "x";
    // Emptied while the import file is still there, so a repeated import would show up as entries.
    defaults_.setValue("UserHolidayData", platform::PlistDict{});
    auto again = makeCalendar();
    again->awake();
    EXPECT_EQ(again->userHolidays(), platform::PlistValue(platform::PlistDict{}));
}

TEST_F(CalendarTest, UnreadableImportFileImportsNothing) {
    std::ofstream(oldFile(), std::ios::binary) << "0,7,14,\x81" " bad\n";  // a lead byte without its trail
    auto calendar = makeCalendar();
    calendar->awake();
    // The result stays a default PlistValue, not an empty dictionary.
    EXPECT_EQ(calendar->userHolidays(), platform::PlistValue());
}

TEST(PopupCheck, ClampsIntoTheMenu) {
    // The count comes first, then the index: five items allow 0 to 4. Without a count the answer
    // is 0, whatever the index.
    EXPECT_EQ(PopupCheck::popupLimitCheck(5, 7), 4);
    EXPECT_EQ(PopupCheck::popupLimitCheck(5, -3), 0);
    EXPECT_EQ(PopupCheck::popupLimitCheck(5, 2), 2);
    EXPECT_EQ(PopupCheck::popupLimitCheck(std::nullopt, 2), 0);
}

}  // namespace
}  // namespace handkit
