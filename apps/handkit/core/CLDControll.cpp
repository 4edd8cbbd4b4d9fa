/*
 * Keeps the calendar's state: the menu positions, the user's holidays by country, and the grid of
 * weeks built from both. The menu setters, showToday() and addUserCalendar2() all end in
 * makeCalendar(), which rebuilds the grid, repairs the selection and calls setInfor() to fill the
 * drawer. setInfor() also copies the selected day, and ipAdd() and ipDelete() work on that copy.
 * awake() must run before the rest, since it loads the user's entries and builds the first grid.
 */
#include "apps/handkit/core/CLDControll.h"

#include "apps/handkit/core/HolidayRules.h"
#include "apps/handkit/core/TextValues.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <QRegularExpression>

#include <fstream>
#include <iterator>

namespace handkit {

// The order is part of the stored data: the settings and the import file name a country by its
// position here. The key texts are also the names under which user holidays are stored, so
// respelling one would cut off the saved entries.
const std::array<CountryInfo, 13> kCalendarCountries = {{
    {"Japan", "smalljap", "hJapan"},
    {"USA", "small_us", "hAmerica"},
    {"UK", "smalluk", "hEngland"},
    {"Australia", "smallaus", "hAustralia"},
    {"Newzeeland", "smallnew", "hNewZeeland"},
    {"Canada", "smallcan", "hCanada"},
    {"Korea", "smallkor", "hKorea"},
    {"Deutsch", "smalldeutsch", "hDeutsch"},
    {"France", "smallfrance", "hFrance"},
    {"Italia", "smallItalian", "hItalia"},
    {"Portguar", "smallportguar", "hPortugal"},
    {"Spain", "smallspain", "hSpain"},
    {"Russia", "smallrus", "hRussia"},
}};

// Sunday comes first, so that an index here is also a column of the grid.
const std::array<const char*, 7> kWeekNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

namespace {

constexpr int kMonthCount = 12;

const char* const kEnglishMonths[kMonthCount] = {"January", "February", "March",     "April",
                                                  "May",     "June",     "July",      "August",
                                                  "September", "October", "November", "December"};

std::string text(const platform::PlistValue& entry, std::string_view key) {
    return entry.stringAt(key).value_or(std::string());
}

platform::PlistDict userEntry(const QString& month, const QString& day, const QString& title) {
    return {{"MonthStr", month.toStdString()}, {"DayStr", day.toStdString()}, {"TitleStr", title.toStdString()}};
}

bool sameDay(const platform::PlistValue& entry, const std::string& month, const std::string& day) {
    return text(entry, "MonthStr") == month && text(entry, "DayStr") == day;
}

// The older import file, or nothing when it is missing, empty or no Shift-JIS text.
std::optional<QString> readShiftJisFile(const std::filesystem::path& file) {
    // Opened as binary so the decoder gets the bytes unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return std::nullopt;
    // Decoding stops at the first bad byte and leaves `complete` false, so a damaged file is
    // refused as a whole instead of being imported in part.
    const auto decoded = platform::macjapanese::decode(bytes, platform::macjapanese::OnError::Stop);
    if (!decoded.complete)
        return std::nullopt;
    return QString::fromUcs4(decoded.text.data(), static_cast<qsizetype>(decoded.text.size()));
}

}  // namespace

// Loads nothing yet; that is left to awake(). An empty localizer is replaced by `unlocalized` and
// an empty day provider by the system date, so both can be called without a test.
// HandkitApplication relies on this when it passes an empty TodayProvider. Missing paths are
// replaced by places under the home folder.
CLDControll::CLDControll(DefaultsStore& defaults, Localizer localize, TodayProvider today,
                         std::optional<std::filesystem::path> preferencesFile,
                         std::optional<std::filesystem::path> oldUserDataFile, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      localize_(localize ? std::move(localize) : Localizer(unlocalized)),
      today_(today ? std::move(today) : TodayProvider([] { return QDate::currentDate(); })),
      preferencesFile_(preferencesFile ? *preferencesFile
                                       : platform::homeDirectory() / "Library/Preferences" /
                                             (std::string(kHandkitIdentifier) + ".plist")),
      oldUserDataFile_(oldUserDataFile ? *oldUserDataFile
                                       : platform::homeDirectory() / "Documents/Orvantide/Calendar_Userdata.txt") {}

// Writes the holidays held in memory over the stored ones, so awake() must have loaded them
// before.
CLDControll::~CLDControll() { storeSettings(); }

void CLDControll::awake() {
    // Comes first, because makeCalendar() marks the user's holidays from the dictionary filled
    // here.
    readOldUserData();
    if (const platform::PlistValue* stored = defaults_.value("CLDData"); stored && stored->isDict()) {
        // The stored numbers are menu positions, not a year or a month of the calendar: a MonthStr
        // of 2 means March. A missing one counts as 0.
        selectMenus(static_cast<int>(stored->integerAt("YearStr").value_or(0)),
                    static_cast<int>(stored->integerAt("MonthStr").value_or(0)),
                    static_cast<int>(stored->integerAt("Country").value_or(0)));
        makeCalendar();
    } else {
        // Set before showToday(), which changes year and month but keeps the country.
        countryIndex_ = kJapan;
        showToday();
    }
}

void CLDControll::storeSettings() {
    defaults_.setValue("CLDData", platform::PlistDict{{"YearStr", yearIndex_},
                                                      {"MonthStr", monthIndex_},
                                                      {"Country", countryIndex_}});
    defaults_.setValue("UserHolidayData", userHolidayDictionary_);
    defaults_.synchronize();
}

// New positions should come through here, since other methods use countryIndex_ as an array index
// without testing it. No calendar is built; the caller does that afterwards.
void CLDControll::selectMenus(int year, int month, int country) {
    yearIndex_ = PopupCheck::popupLimitCheck(kYearCount, year);
    monthIndex_ = PopupCheck::popupLimitCheck(kMonthCount, month);
    countryIndex_ = PopupCheck::popupLimitCheck(static_cast<int>(kCalendarCountries.size()), country);
}

void CLDControll::setYearIndex(int index) {
    selectMenus(index, monthIndex_, countryIndex_);
    makeCalendar();
}

void CLDControll::setMonthIndex(int index) {
    selectMenus(yearIndex_, index, countryIndex_);
    makeCalendar();
}

void CLDControll::setCountryIndex(int index) {
    selectMenus(yearIndex_, monthIndex_, index);
    makeCalendar();
}

void CLDControll::showToday() {
    const QDate today = today_();
    // The menus count from 0 and QDate counts months from 1, so a day in March gives month
    // position 2.
    selectMenus(today.year() - kFirstYear, today.month() - 1, countryIndex_);
    makeCalendar();
}

QStringList CLDControll::yearTitles() const {
    QStringList titles;
    for (int year = kFirstYear; year <= kLastYear; ++year)
        titles << QString::number(year) + localize_(QStringLiteral("Year"));
    return titles;
}

QStringList CLDControll::countryTitles() const {
    QStringList titles;
    for (const CountryInfo& country : kCalendarCountries)
        titles << localize_(QString::fromUtf8(country.nameKey));
    return titles;
}

// Entries are compared by month and day only, so one for 5 March marks that day in every year. The
// first match supplies the name; without a match the name is left empty.
bool CLDControll::isUserHoliday(const QDate& date, int country, QString& userHolidayName) const {
    userHolidayName.clear();
    if (country < 0 || country >= static_cast<int>(kCalendarCountries.size()))
        return false;
    const platform::PlistArray* list = userHolidayDictionary_.arrayAt(kCalendarCountries[country].key);
    if (!list)
        return false;
    for (const platform::PlistValue& entry : *list) {
        if (intValue(QString::fromStdString(text(entry, "MonthStr"))) == date.month() &&
            intValue(QString::fromStdString(text(entry, "DayStr"))) == date.day()) {
            userHolidayName = QString::fromStdString(text(entry, "TitleStr"));
            return true;
        }
    }
    return false;
}

// Fills week rows from Sunday (0) to Saturday (6), leaving cells outside the month empty. With 30
// days starting on a Friday, the 1st and 2nd go to columns 5 and 6 of row 0, the 3rd opens row 1,
// and the 30th falls on a Saturday: five rows. A 31st would open a sixth row by itself.
void CLDControll::makeCalendar() {
    calendarArray_.clear();
    const QDate first(getYear(), monthIndex_ + 1, 1);
    makeLocalize(first);
    const QDate today = today_();

    int w = weekdayOf(first);
    WeekRow row;
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate date(first.year(), first.month(), d);
        DayRecord record;
        record.day = d;
        QString holidayName;
        record.isHoliday = isPublicHoliday(countryIndex_, date, holidayName);
        record.presetName = record.isHoliday ? holidayName : QString();
        record.isToday = date == today;
        record.isUserHoliday = isUserHoliday(date, countryIndex_, record.userHolidayName);
        // The order sets the priority: a user holiday is green even on a Sunday or public holiday,
        // and a public holiday on a Saturday is red, not blue.
        if (record.isUserHoliday)
            record.textColor = QStringLiteral("green");
        else if (record.isHoliday || w == 0)
            record.textColor = QStringLiteral("red");
        else if (w == 6)
            record.textColor = QStringLiteral("blue");
        else
            record.textColor = QStringLiteral("brack");
        row[w] = std::move(record);
        if (w == 6) {
            calendarArray_.push_back(std::move(row));
            // A fresh row is needed because moving from an optional does not empty it. Without
            // this, a last week ending on Tuesday would still show days under Wednesday to
            // Saturday.
            row = WeekRow();
            w = 0;
        } else {
            ++w;
        }
    }
    // Above 0 only when a week was begun and not finished; a month ending on Saturday has stored
    // its last row already.
    if (w >= 1)
        calendarArray_.push_back(std::move(row));

    // The selection survives when its row still has a day under its column; otherwise the
    // first of the month is selected.
    if (!isSelectOK(selectedRow_, selectedColumn_)) {
        selectedRow_ = 0;
        selectedColumn_ = weekdayOf(first);
    }
    emit calendarChanged();
    // The selection points at a real day by now, so setInfor() finds a record and renews the copy
    // that the editing methods use.
    setInfor();
}

// Returns null both outside the grid and for an empty cell. The pointer leads into calendarArray_,
// so it must not be kept across makeCalendar().
const DayRecord* CLDControll::dayAt(int row, int column) const {
    if (row < 0 || row >= numberOfRows() || column < 0 || column >= 7)
        return nullptr;
    const std::optional<DayRecord>& record = calendarArray_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    return record ? &*record : nullptr;
}

bool CLDControll::isSelectOK(int row, int column) const {
    const DayRecord* record = dayAt(row, column);
    return record && record->day > 0;
}

QString CLDControll::cellText(int row, int column) const {
    const DayRecord* record = dayAt(row, column);
    if (!record)
        return QString();
    // The day number comes first, then a blank line and the markers. A day of both kinds shows the
    // user marker followed by the preset one, on the same line.
    QString cell = QString::number(record->day);
    if (record->isUserHoliday) {
        cell += QStringLiteral("\n\n") + localize_(QStringLiteral("userDummy"));
        if (record->isHoliday)
            cell += QStringLiteral(" ") + localize_(QStringLiteral("presetDummy"));
    } else if (record->isHoliday) {
        cell += QStringLiteral("\n\n") + localize_(QStringLiteral("presetDummy"));
    }
    return cell;
}

QString CLDControll::holidayNames(int row, int column) const {
    const DayRecord* record = dayAt(row, column);
    if (!record)
        return QString();
    QStringList names;
    if (record->isHoliday && !record->presetName.isEmpty())
        names << presetHolidayName(record->presetName);
    if (record->isUserHoliday && !record->userHolidayName.isEmpty())
        names << record->userHolidayName;
    return names.join(QLatin1Char('\n'));
}

QString CLDControll::presetHolidayName(const QString& name) const {
    // Japan and the countries from Korea on name their holidays by string-table keys.
    const bool namedByKey = countryIndex_ == kJapan || countryIndex_ >= kKorea;
    // An empty name is returned without a lookup; setInfor() passes one for a day without a public
    // holiday.
    return namedByKey && !name.isEmpty() ? localize_(name) : name;
}

QString CLDControll::makeLocalizeMonth(int month, bool english) const {
    if (month < 1 || month > kMonthCount)
        return QString();
    if (english)
        return QString::fromUtf8(kEnglishMonths[month - 1]);
    return localize_(QStringLiteral("Wamei%1").arg(month));
}

QString CLDControll::makeLocalizeWeek(const QString& weekKey) const {
    for (std::size_t i = 0; i < kWeekNames.size(); ++i) {
        if (weekKey == QLatin1String(kWeekNames[i]))
            return localize_(QStringLiteral("Week%1").arg(i + 1));
    }
    return QString();
}

void CLDControll::makeLocalize(const QDate& first) {
    jMonthName_ = makeLocalizeMonth(first.month(), false);
    eMonthName_ = makeLocalizeMonth(first.month(), true);

    // Showa to 1988; Heisei from 1989 (the whole year is shown as its first); Reiwa from
    // May 2019.
    const int year = first.year();
    const QString yearText = localize_(QStringLiteral("Year"));
    // The year number is the distance from the year before the era: 1988 gives 1988 - 1925 = 63,
    // April 2019 gives 2019 - 1988 = 31, and 2020 gives 2020 - 2018 = 2. The first years of Heisei
    // and Reiwa have whole strings of their own without a number.
    if (year <= 1988)
        jYearName_ = localize_(QStringLiteral("WarekiShowa")) + QString::number(year - 1925) + yearText;
    else if (year == 1989)
        jYearName_ = localize_(QStringLiteral("WarekiHeisei1"));
    else if (year < 2019 || (year == 2019 && first.month() < 5))
        jYearName_ = localize_(QStringLiteral("WarekiHeisei")) + QString::number(year - 1988) + yearText;
    else if (year == 2019)
        jYearName_ = localize_(QStringLiteral("WarekiReiwa1"));
    else
        jYearName_ = localize_(QStringLiteral("WarekiReiwa")) + QString::number(year - 2018) + yearText;
}

// Switches the drawer between typing a name (true) and looking at a day (false). It sends no
// signal, so callers must see to it that drawerChanged follows.
void CLDControll::ipSetEnable(bool enable) {
    drawer_.addEnabled = enable;
    drawer_.userEditable = enable;
    drawer_.editEnabled = !enable;
}

// Starts from today's date and replaces it with the selected day when there is one. Besides the
// texts it prepares editing: isModifi_ later decides whether ipAdd() replaces an entry or adds
// one.
void CLDControll::setInfor() {
    const QDate today = today_();
    QString weekKey = QString::fromUtf8(kWeekNames[static_cast<std::size_t>(weekdayOf(today))]);
    int month = today.month();
    QString year = QString::number(today.year());
    QString day = QString::number(today.day());
    QString presetName;
    QString userName;

    if (selectedRow_ >= 0 && selectedColumn_ >= 0) {
        // Renewing the drawer ends a name entry in progress, so picking another day returns to
        // viewing.
        ipSetEnable(false);
        if (const DayRecord* record = dayAt(selectedRow_, selectedColumn_)) {
            isModifi_ = record->isUserHoliday;
            weekKey = QString::fromUtf8(kWeekNames[static_cast<std::size_t>(selectedColumn_)]);
            month = monthIndex_ + 1;
            day = QString::number(record->day);
            year = QString::number(getYear());
            // Copied, because the record itself disappears when the grid is next rebuilt.
            tempUserHoliday_ = *record;
            drawer_.deleteEnabled = record->isUserHoliday;
            presetName = record->presetName;
            userName = record->userHolidayName;
        }
    }
    drawer_.presetText = presetHolidayName(presetName);
    drawer_.userText = userName;
    const QString englishMonth = makeLocalizeMonth(month, true);
    // For 5 March 2024 this gives "March 5, 2024", and the next line gives "5 March, 2024".
    drawer_.americaText = QStringLiteral("%1 %2, %3").arg(englishMonth, day, year);
    drawer_.englishText = QStringLiteral("%1 %2, %3").arg(day, englishMonth, year);
    drawer_.dateText = QStringLiteral("%1%2 %3%4 %5%6 %7")
                           .arg(year, localize_(QStringLiteral("Year")), QString::number(month),
                                localize_(QStringLiteral("Month")), day, localize_(QStringLiteral("Day")),
                                makeLocalizeWeek(weekKey));
    // The selected day's holidays show at once, without opening the drawer.
    QStringList summary{drawer_.dateText};
    if (!drawer_.presetText.isEmpty())
        summary << drawer_.presetText;
    if (!userName.isEmpty())
        summary << localize_(QStringLiteral("userDummy")) + QStringLiteral(" ") + userName;
    drawer_.summaryText = summary.join(QStringLiteral("　"));
    emit drawerChanged();
}

void CLDControll::clickCell(int row, int column) {
    if (!isSelectOK(row, column))
        return;
    selectedRow_ = row;
    selectedColumn_ = column;
    setInfor();
    // calendarChanged also stands for a mere change of selection; the grid has not been rebuilt
    // here.
    emit calendarChanged();
}

void CLDControll::openUserHolidayWindow() {
    drawer_.open = true;
    ipSetEnable(true);
    // Sent before focusUserField, so that a listener can enable the field before it is asked to
    // take the focus.
    emit drawerChanged();
    emit focusUserField();
}

void CLDControll::doCloseDrawer(int toolTag) {
    // Tag 0 is the calendar itself, whose drawer stays as it is.
    if (toolTag != 0 && drawer_.open) {
        drawer_.open = false;
        emit drawerChanged();
    }
}

void CLDControll::ipAdd() {
    // The drawer's userText must already hold what was typed. A name of spaces only counts as
    // empty and brings the alert, as does having no selected day.
    const QString name = drawer_.userText.trimmed();
    if (name.isEmpty() || !tempUserHoliday_) {
        emit alertRequested(QStringLiteral("EmptyUserDataHeader"), QStringLiteral("EmptyUserDataMessage"),
                            QStringLiteral("AlertClose"));
        return;
    }
    tempUserHoliday_->userHolidayName = name;
    tempUserHoliday_->isUserHoliday = true;
    ipSetEnable(false);
    addUserCalendar2(*tempUserHoliday_, isModifi_ ? kReplaceEntry : kAddEntry);
}

void CLDControll::ipEdit() {
    ipSetEnable(true);
    emit drawerChanged();
    emit focusUserField();
}

void CLDControll::ipDelete() {
    drawer_.userText.clear();
    // Only the day number of the copy is used to find the entry, so the name still in it does not
    // matter. The call also rebuilds the grid and renews the drawer.
    if (tempUserHoliday_)
        addUserCalendar2(*tempUserHoliday_, kDeleteEntry);
    drawer_.deleteEnabled = false;
    emit drawerChanged();
}

// Changes a copy of the country's list, puts it back, saves, and then rebuilds the grid. The month
// comes from the menu and only the day from `record`, so the record must belong to the month on
// show. Deleting or replacing an entry that is not there leaves the list as it was.
void CLDControll::addUserCalendar2(const DayRecord& record, int flag) {
    const std::string countryKey = kCalendarCountries[static_cast<std::size_t>(countryIndex_)].key;
    platform::PlistArray list;
    if (const platform::PlistArray* stored = userHolidayDictionary_.arrayAt(countryKey))
        list = *stored;

    const QString month = QString::number(monthIndex_ + 1);
    const QString day = QString::number(record.day);
    const platform::PlistDict entry = userEntry(month, day, record.userHolidayName);
    if (flag == kAddEntry) {
        list.emplace_back(entry);
    } else if (flag == kDeleteEntry || flag == kReplaceEntry) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (sameDay(*it, month.toStdString(), day.toStdString())) {
                if (flag == kDeleteEntry)
                    list.erase(it);
                else
                    *it = entry;
                // Erasing makes the iterator invalid, so the loop has to end here; only the first
                // entry of the day is changed.
                break;
            }
        }
    }
    userHolidayDictionary_[countryKey] = std::move(list);
    defaults_.setValue("UserHolidayData", userHolidayDictionary_);
    // Saved at once instead of waiting for the destructor, so the change does not depend on an
    // orderly exit.
    defaults_.synchronize();
    // Must stay last: `record` can be tempUserHoliday_ itself, which setInfor() overwrites during
    // this call.
    makeCalendar();
}

// Adds an entry in memory only, without saving or rebuilding. During the import, awake() builds
// the calendar afterwards and storeSettings() does the saving.
void CLDControll::addUserCalendar(const platform::PlistDict& entry, int country) {
    if (country < 0 || country >= static_cast<int>(kCalendarCountries.size()))
        return;
    const platform::PlistValue value(entry);
    platform::PlistValue& list = userHolidayDictionary_[kCalendarCountries[static_cast<std::size_t>(country)].key];
    // A country without a list yet gets an empty one, so the loop and the append below have an
    // array to work on.
    if (!list.isArray())
        list = platform::PlistArray{};
    for (const platform::PlistValue& existing : list.array()) {
        if (sameDay(existing, text(value, "MonthStr"), text(value, "DayStr")))
            return;  // the first entry for a day wins
    }
    list.array().push_back(value);
}

void CLDControll::readOldUserData() {
    std::error_code error;
    // An existing preferences file means the stored entries count and the old text file is not
    // looked at. With the error code, a failed check does not throw but leads on to the import.
    if (std::filesystem::exists(preferencesFile_, error)) {
        const platform::PlistValue* stored = defaults_.value("UserHolidayData");
        userHolidayDictionary_ = stored && stored->isDict() ? *stored : platform::PlistValue();
        return;
    }
    const std::optional<QString> content = readShiftJisFile(oldUserDataFile_);
    if (!content)
        return;
    // "\r\n" stands first in the pattern so that it is taken as one line end, not two.
    for (const QString& line : content->split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // Lines too short, with fewer than four fields or of no known country are skipped.
        if (line.size() < 2 || line.startsWith(QStringLiteral("//")))
            continue;
        const QStringList fields = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (fields.size() < 4)
            continue;
        const int country = intValue(fields[0]);
        if (country < 0 || country >= static_cast<int>(kCalendarCountries.size()))
            continue;
        // The fields are country position, month, day and title: "0,5,3,Picnic" adds Picnic on 3
        // May for Japan.
        addUserCalendar(userEntry(fields[1], fields[2], fields[3]), country);
    }
}

}  // namespace handkit
