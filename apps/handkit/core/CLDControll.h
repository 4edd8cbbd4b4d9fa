// The holiday calendar: one month of one of 13 countries as a grid of weeks (Sunday to
// Saturday), its public holidays (HolidayRules.h) and the user's own holidays, the Japanese
// month name and era year, and the drawer that shows the selected day and edits its user
// holiday. Widget-free: the view reads the grid, the labels and the drawer from here and
// hands clicks and edits back.
//
// Settings: "CLDData" (the three menu indexes) and "UserHolidayData" (country key → list of
// {"MonthStr", "DayStr", "TitleStr"}). An older plain-text file of user holidays is imported
// once, while Handkit has no preferences file yet.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

namespace handkit {

// One day of the shown month.
struct DayRecord {
    int day = 0;  // "DayStr"
    bool isHoliday = false;
    QString presetName;
    bool isToday = false;
    bool isUserHoliday = false;
    QString userHolidayName;
    QString textColor;  // "green", "red", "blue" or "brack"
};

// Sunday ... Saturday; days outside the month are empty.
using WeekRow = std::array<std::optional<DayRecord>, 7>;

// What the information drawer shows and which of its controls are enabled.
struct CalendarDrawer {
    bool open = false;
    QString americaText;  // "July 14, 2015"
    QString englishText;  // "14 July, 2015"
    QString dateText;     // year, month, day and weekday in the localized form
    QString presetText;   // the public holiday's name
    QString userText;     // the user holiday's name; edited in the drawer
    QString summaryText;  // the date and the holidays' names, shown under the calendar
    bool addEnabled = false;
    bool userEditable = false;
    bool editEnabled = true;
    bool deleteEnabled = false;
};

struct CountryInfo {
    const char* key;        // key of "UserHolidayData"
    const char* imageName;  // flag image
    const char* nameKey;    // string-table key of the country's name
};
extern const std::array<CountryInfo, 13> kCalendarCountries;
extern const std::array<const char*, 7> kWeekNames;  // "sun" ... "sat"

class CLDControll : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstYear = 1950;
    static constexpr int kLastYear = 2030;
    static constexpr int kYearCount = kLastYear - kFirstYear + 1;

    // `preferencesFile` is Handkit's own preferences file, whose presence ends the import of
    // `oldUserDataFile`; both default to their places in the home folder.
    CLDControll(DefaultsStore& defaults, Localizer localize, TodayProvider today = {},
                std::optional<std::filesystem::path> preferencesFile = {},
                std::optional<std::filesystem::path> oldUserDataFile = {}, QObject* parent = nullptr);
    // Stores "CLDData" and "UserHolidayData".
    ~CLDControll() override;

    // Start-up: the import, then the stored month or today's month of Japan.
    void awake();

    // The three menus. Each setter clamps the index into its menu and rebuilds the grid.
    int yearIndex() const { return yearIndex_; }
    int monthIndex() const { return monthIndex_; }
    int countryIndex() const { return countryIndex_; }
    void setYearIndex(int index);
    void setMonthIndex(int index);
    void setCountryIndex(int index);
    void showToday();
    void makeCalendar();
    int getYear() const { return kFirstYear + yearIndex_; }

    // The menus' texts: years as digits and "Year"; countries by their localized names.
    QStringList yearTitles() const;
    QStringList countryTitles() const;

    // The grid.
    const std::vector<WeekRow>& calendarArray() const { return calendarArray_; }
    int numberOfRows() const { return static_cast<int>(calendarArray_.size()); }
    const DayRecord* dayAt(int row, int column) const;
    bool isSelectOK(int row, int column) const;
    QString cellText(int row, int column) const;
    // The names of the day's public and user holidays, one a line ("" for a plain day).
    QString holidayNames(int row, int column) const;

    // The labels above the grid.
    QString jMonthName() const { return jMonthName_; }
    QString eMonthName() const { return eMonthName_; }
    QString jYearName() const { return jYearName_; }
    QString makeLocalizeMonth(int month, bool english) const;
    QString makeLocalizeWeek(const QString& weekKey) const;

    // The selection (row −1 and column −1 when nothing is selected).
    int selectedRow() const { return selectedRow_; }
    int selectedColumn() const { return selectedColumn_; }
    // A single click on a cell: a cell that holds a day becomes the selection.
    void clickCell(int row, int column);
    // A double click: opens the drawer for editing.
    void openUserHolidayWindow();

    // The drawer.
    const CalendarDrawer& drawer() const { return drawer_; }
    void setUserText(const QString& text) { drawer_.userText = text; }
    void ipAdd();
    void ipEdit();
    void ipDelete();
    // A tool was chosen: any tool but the calendar (tag 0) closes the drawer.
    void doCloseDrawer(int toolTag);

    // User holidays: the import's and the drawer's changes.
    const platform::PlistValue& userHolidays() const { return userHolidayDictionary_; }
    void addUserCalendar(const platform::PlistDict& entry, int country);
    enum RegistFlag { kDeleteEntry = 0, kAddEntry = 1, kReplaceEntry = 2 };
    void addUserCalendar2(const DayRecord& record, int flag);
    void readOldUserData();

    void storeSettings();

signals:
    void calendarChanged();
    void drawerChanged();
    void focusUserField();
    // A refused input: beep and an alert of string-table keys.
    void alertRequested(const QString& headerKey, const QString& messageKey, const QString& buttonKey);

private:
    QString presetHolidayName(const QString& name) const;
    bool isUserHoliday(const QDate& date, int country, QString& userHolidayName) const;
    void makeLocalize(const QDate& first);
    void setInfor();
    void ipSetEnable(bool enable);
    void selectMenus(int year, int month, int country);

    DefaultsStore& defaults_;
    Localizer localize_;
    TodayProvider today_;
    std::filesystem::path preferencesFile_;
    std::filesystem::path oldUserDataFile_;

    int yearIndex_ = 0;
    int monthIndex_ = 0;
    int countryIndex_ = 0;
    std::vector<WeekRow> calendarArray_;
    QString jMonthName_, eMonthName_, jYearName_;

    int selectedRow_ = -1;
    int selectedColumn_ = -1;
    CalendarDrawer drawer_;
    std::optional<DayRecord> tempUserHoliday_;
    bool isModifi_ = false;

    platform::PlistValue userHolidayDictionary_;
};

}  // namespace handkit
