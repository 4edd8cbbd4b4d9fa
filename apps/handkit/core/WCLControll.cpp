/*
 * Runs a list of city rows, each with its local time as text, together with a city search and a
 * map search. awake() rebuilds the rows from the settings store, and writeAppointments writes them
 * back when they change. A row refers to its city in two ways that have to agree: by area and city
 * index into the loaded data, and by a position in the flat menu of cityMenu(). Row times come
 * from now(), moved into the city's zone. The two timers only refresh texts and store nothing.
 */
#include "apps/handkit/core/WCLControll.h"

#include <QLocale>
#include <QUrl>

namespace handkit {

namespace {

// The default rows: (area, city) of Tokyo, London, Cairo, New York, Los Angeles, Honolulu in
// the shipped city data.
constexpr int kDefaultRows[6][2] = {{5, 35}, {0, 26}, {1, 10}, {4, 34}, {4, 30}, {7, 3}};
// The pair of the first default row. It also fills in for an index missing from a stored row and
// is the city of a newly added one.
constexpr int kBaseArea = 5;
constexpr int kBaseCity = 35;

const char* const kMapSearchBase = "https://maps.google.com";

// Times read on a 12-hour clock beside their AM/PM marker ("07:01 PM"): a 24-hour hour with
// the marker ("19:01 PM") says the afternoon twice.
QString cityTimeText(const QDateTime& time, const char* format) {
    // The C locale keeps AM, PM and the short day names in English whatever the user's language.
    return QLocale::c().toString(time, QString::fromLatin1(format));
}

}  // namespace

// Loads the cities and sets the timer intervals but builds no rows: that is left to awake(), and
// the ticks to setUpdateTerm and setUpdateClock. Without a localizer keys are shown unchanged, and
// an invalid zone gives way to the system's.
WCLControll::WCLControll(DefaultsStore& defaults, Localizer localize, const std::filesystem::path& cityData, Now now,
                         QTimeZone localZone, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      localize_(localize ? std::move(localize) : Localizer(unlocalized)),
      now_(std::move(now)),
      localZone_(localZone.isValid() ? localZone : QTimeZone::systemTimeZone()) {
    loadDefaultPlist(cityData);
    baseTimer_.setInterval(1000);
    clockTimer_.setInterval(1000);
    connect(&baseTimer_, &QTimer::timeout, this, [this] { emit baseDateChanged(baseCityDate()); });
    connect(&clockTimer_, &QTimer::timeout, this, &WCLControll::writeClock);
}

void WCLControll::loadDefaultPlist(const std::filesystem::path& cityData) {
    const std::optional<platform::PlistValue> plist = platform::tryReadPlistFile(cityData);
    if (!plist)
        return;
    const platform::PlistArray* names = plist->arrayAt("AreaName");
    if (!names)
        return;
    // Each area name is itself the key of that area's city list. An unusable entry ends the loop
    // instead of being skipped, because a stored areaIndex is a position in areas_ and skipping
    // would shift the later areas.
    for (const platform::PlistValue& name : *names) {
        if (areas_.size() == 8 || !name.isString())
            break;
        const platform::PlistArray* cities = plist->arrayAt(name.string());
        if (!cities)
            break;  // this area and the later ones stay empty
        std::vector<CityRecord> area;
        for (const platform::PlistValue& city : *cities)
            area.push_back({QString::fromStdString(city.stringAt("CityName").value_or("")),
                            QString::fromStdString(city.stringAt("EnglishCityName").value_or("")),
                            QString::fromStdString(city.stringAt("TimeZone").value_or(""))});
        areaNames_.push_back(QString::fromStdString(name.string()));
        areas_.push_back(std::move(area));
    }
}

void WCLControll::awake() {
    // A copy: every row added stores the rows again, which replaces the stored array.
    const platform::PlistValue* found = defaults_.value("WCData");
    const platform::PlistArray stored = found && found->isArray() ? found->array() : platform::PlistArray{};
    if (!stored.empty()) {
        // Indexes are taken as stored, even out of range; city() then finds nothing and the row
        // shows local time.
        for (const platform::PlistValue& row : stored)
            setAppointment(static_cast<int>(row.integerAt("areaIndex").value_or(kBaseArea)),
                           static_cast<int>(row.integerAt("cityIndex").value_or(kBaseCity)),
                           static_cast<int>(row.integerAt("popupIndex").value_or(0)),
                           row.booleanAt("isSummerTime").value_or(false));
    } else {
        for (const auto& [area, city] : kDefaultRows) {
            const CityRecord* record = this->city(area, city);
            setAppointment(area, city, record ? getIndexOfTitle(record->cityName) : 0, false);
        }
    }
    const platform::PlistValue* hours = defaults_.value("WC24Hour");
    use24Hour_ = hours && ((hours->isBoolean() && hours->boolean()) || (hours->isNumber() && hours->integer() != 0));
    // The rows above got their text before this setting was read, so they are written once more.
    if (use24Hour_)
        writeClock();
    const platform::PlistValue* browser = defaults_.value("WCBrowser");
    const int tag = browser && browser->isNumber() ? static_cast<int>(browser->integer()) : 0;
    if (tag == 0 || tag == 1)
        isZodaziv_ = tag == 0;
    // Each setAppointment selects the row it adds, so the selection is cleared at the end.
    selectRow(-1);
}

void WCLControll::setUpdateTerm() { baseTimer_.start(); }
void WCLControll::setUpdateClock() { clockTimer_.start(); }

// Gives null for an index outside the data, so stored indexes can be passed as they are. The
// pointer looks into areas_ and holds only while that vector stays unchanged.
const CityRecord* WCLControll::city(int area, int index) const {
    if (area < 0 || area >= static_cast<int>(areas_.size()))
        return nullptr;
    const auto& cities = areas_[static_cast<std::size_t>(area)];
    if (index < 0 || index >= static_cast<int>(cities.size()))
        return nullptr;
    return &cities[static_cast<std::size_t>(index)];
}

// Flattens the areas into one list: a heading and its cities, with a separator between areas. With
// three cities in the first area, its heading is at 0, the cities at 1 to 3, the separator at 4
// and the next heading at 5. A change to this layout shifts what stored popupIndex values point
// to.
std::vector<CityMenuItem> WCLControll::cityMenu() const {
    std::vector<CityMenuItem> menu;
    for (std::size_t a = 0; a < areas_.size(); ++a) {
        if (a > 0)
            menu.push_back({QString(), 0, false, true});
        menu.push_back({areaNames_[a], 0, false, false});
        // The tag packs both indexes: area 5, city 35 becomes 635. The city has two decimal
        // digits, so an area's indexes must stay below 100 for chooseCity to unpack them.
        for (std::size_t j = 0; j < areas_[a].size(); ++j)
            menu.push_back({areas_[a][j].cityName, static_cast<int>(100 * (a + 1) + j), true, false});
    }
    return menu;
}

int WCLControll::getIndexOfTitle(const QString& name) const {
    const std::vector<CityMenuItem> menu = cityMenu();
    // Headings are compared as well, and the first match wins. No match gives 0, the position of
    // the first heading.
    for (std::size_t i = 0; i < menu.size(); ++i)
        if (menu[i].title.trimmed() == name)
            return static_cast<int>(i);
    return 0;
}

QDateTime WCLControll::now() const {
    return (now_ ? now_() : QDateTime::currentDateTimeUtc()).toTimeZone(localZone_);
}

QDateTime WCLControll::getCityDate(const AppointmentData& row) const {
    const QDateTime local = now();
    const CityRecord* record = city(row.areaIndex, row.cityIndex);
    if (!record)
        return local;
    // An unknown zone name makes an invalid zone, and the row falls back to local time as it does
    // for an unknown city.
    const QTimeZone zone(record->timeZone.toUtf8());
    return zone.isValid() ? local.toTimeZone(zone) : local;
}

QString WCLControll::compareTime(const AppointmentData& row) const {
    const QDateTime local = now();
    const QDateTime cityTime = getCityDate(row);
    // Seconds to hours: a city at +2 seen from Tokyo at +9 gives (7200 - 32400) / 3600 = -7.0. The
    // offsets are those of the present moment, so summer time in either place is counted.
    return QString::asprintf("%.1f", (cityTime.offsetFromUtc() - local.offsetFromUtc()) / 60.0 / 60.0);
}

QString WCLControll::getTime(const AppointmentData& row) const {
    const QDateTime time = getCityDate(row);
    // Makes three lines, such as "08:15 PM", "03/05 (Tue)" and "-7.0" with the text of timeStr
    // behind it.
    return cityTimeText(time, use24Hour_ ? "HH:mm\nMM/dd (ddd)\n" : "hh:mm AP\nMM/dd (ddd)\n") + compareTime(row) +
           QStringLiteral(" ") +
           localize_(QStringLiteral("timeStr"));
}

QString WCLControll::baseCityDate() const {
    const QDateTime local = now();
    const QDate date = local.date();
    // The day name follows the system's language, the time does not. Both go in through one arg()
    // call, so a percent sign in the first is not taken for a placeholder.
    return QStringLiteral("%1. %2.%3 %4  %5")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(QLocale::system().dayName(date.dayOfWeek(), QLocale::LongFormat), cityTimeText(local, use24Hour_ ? "HH:mm:ss" : "hh:mm:ss AP"));
}

void WCLControll::writeClock() {
    for (AppointmentData& row : appointments_) {
        // Worked out from the city each time, so a time given by setRowTime lasts only until the
        // next call.
        row.time = getCityDate(row);
        row.info = getTime(row);
    }
    emit rowsChanged();
}

void WCLControll::writeAppointments() {
    // Time and text are left out, since awake() works them out anew from the indexes.
    platform::PlistArray rows;
    for (const AppointmentData& row : appointments_)
        rows.emplace_back(platform::PlistDict{{"areaIndex", row.areaIndex},
                                              {"cityIndex", row.cityIndex},
                                              {"popupIndex", row.popupIndex},
                                              {"isSummerTime", row.isSummerTime}});
    defaults_.setValue("WCData", std::move(rows));
    defaults_.synchronize();
}

void WCLControll::updateButtons() {
    const auto rows = appointments_.size();
    addEnabled_ = rows < kMaxRows;
    // The last remaining row cannot be removed. The result depends on row count and selection, so
    // this has to run after either changes.
    removeEnabled_ = rows >= 2 && selectedRow_ >= 0;
}

void WCLControll::setAppointment(int area, int city, int popupIndex, bool isSummerTime) {
    AppointmentData row;
    row.areaIndex = area;
    row.cityIndex = city;
    row.popupIndex = popupIndex;
    row.isSummerTime = isSummerTime;
    row.time = getCityDate(row);
    row.info = getTime(row);
    appointments_.push_back(std::move(row));
    // selectRow treats an index outside the rows as no selection, so the row has to be appended
    // first.
    selectRow(static_cast<int>(appointments_.size()) - 1);
    writeAppointments();
    updateButtons();
    emit rowsChanged();
}

void WCLControll::addAppointment() {
    if (appointments_.size() > kMaxRows - 1) {
        addEnabled_ = false;
        emit rowsChanged();
        return;
    }
    const CityRecord* base = city(kBaseArea, kBaseCity);
    setAppointment(kBaseArea, kBaseCity, base ? getIndexOfTitle(base->cityName) : 0, false);
}

void WCLControll::removeSelectedAppointment() {
    if (appointments_.size() < 2 || selectedRow_ < 0)
        return;
    appointments_.erase(appointments_.begin() + selectedRow_);
    // The selection keeps its position and so passes to the following row. After the last row it
    // steps back: of rows 0 to 2, removing 2 selects 1.
    selectRow(std::min(selectedRow_, static_cast<int>(appointments_.size()) - 1));
    writeAppointments();
    updateButtons();
    emit rowsChanged();
}

void WCLControll::selectRow(int row) {
    if (row < 0 || row >= static_cast<int>(appointments_.size())) {
        selectedRow_ = -1;
        mapSearchText_.clear();
    } else {
        selectedRow_ = row;
        const std::vector<CityMenuItem> menu = cityMenu();
        const int position = PopupCheck::popupLimitCheck(static_cast<int>(menu.size()),
                                                         appointments_[static_cast<std::size_t>(row)].popupIndex);
        // For an empty menu popupLimitCheck gives -1 when the index is 0 or more, but 0 when it is
        // negative, so both tests are needed before indexing.
        mapSearchText_ = position >= 0 && !menu.empty() ? menu[static_cast<std::size_t>(position)].title : QString();
    }
    updateButtons();
    emit rowsChanged();
}

void WCLControll::chooseCity(int row, int menuPosition) {
    if (row < 0 || row >= static_cast<int>(appointments_.size()))
        return;
    const std::vector<CityMenuItem> menu = cityMenu();
    const int position = PopupCheck::popupLimitCheck(static_cast<int>(menu.size()), menuPosition);
    // Headings and separators are disabled items, so choosing one changes nothing.
    if (position < 0 || !menu[static_cast<std::size_t>(position)].enabled)
        return;
    const CityMenuItem& item = menu[static_cast<std::size_t>(position)];
    AppointmentData& record = appointments_[static_cast<std::size_t>(row)];
    mapSearchText_ = item.title;
    // Undoes the packing of cityMenu: 635 / 100 - 1 = 5 and 635 % 100 = 35.
    record.areaIndex = item.tag / 100 - 1;
    record.cityIndex = item.tag % 100;
    record.popupIndex = position;
    record.time = getCityDate(record);
    record.info = getTime(record);
    writeAppointments();
    emit rowsChanged();
}

void WCLControll::setRowTime(int row, const QDateTime& time) {
    if (row < 0 || row >= static_cast<int>(appointments_.size()))
        return;
    appointments_[static_cast<std::size_t>(row)].time = time;
    writeAppointments();
}

// Of several cities with the same name the first is found. *area is written only on success; -1
// tells the caller that it was not.
int WCLControll::firstCityNamed(const QString& name, int* area) const {
    for (std::size_t a = 0; a < areas_.size(); ++a)
        for (std::size_t j = 0; j < areas_[a].size(); ++j)
            if (areas_[a][j].cityName == name) {
                *area = static_cast<int>(a);
                return static_cast<int>(j);
            }
    return -1;
}

void WCLControll::setSearchText(const QString& text) {
    search_.inputText = text;
    isSearchOK_ = true;
}

void WCLControll::csDoSearch() {
    // Choosing a result puts its name into the input text and clears isSearchOK_. The next search
    // request is then swallowed once, instead of replacing the results with a search for that
    // name.
    if (!isSearchOK_) {
        isSearchOK_ = true;
        return;
    }
    // A copy, because both outcomes below overwrite the input text.
    const QString q = search_.inputText;
    search_.items.clear();
    search_.selectedItem = -1;
    if (!q.isEmpty()) {
        const QString lower = q.toLower();
        // Only beginnings match: the English name regardless of case, so "lon" finds "London", the
        // other name exactly as typed.
        for (const auto& area : areas_)
            for (const CityRecord& record : area)
                if (record.englishCityName.toLower().startsWith(lower) || record.cityName.startsWith(q))
                    search_.items << record.cityName;
        if (search_.items.isEmpty()) {
            search_.inputText = localize_(QStringLiteral("notFoundCityText"));
            search_.cityName.clear();
            search_.cityTime.clear();
            search_.addEnabled = false;
        } else {
            selectSearchItem(0);
            search_.addEnabled = appointments_.size() < kMaxRows;
        }
        search_.resultNum = QStringLiteral("%1 %2").arg(search_.items.size()).arg(localize_(QStringLiteral("findCityText")));
    }
    emit searchChanged();
}

void WCLControll::selectSearchItem(int item) {
    if (item < 0 || item >= search_.items.size())
        return;
    search_.selectedItem = item;
    search_.inputText = search_.items[item];
    int area = -1;
    const int index = firstCityNamed(search_.items[item], &area);
    if (index >= 0) {
        // A temporary row that serves only to get the city's time through getCityDate; it does not
        // join the list.
        AppointmentData probe;
        probe.areaIndex = area;
        probe.cityIndex = index;
        search_.cityName = search_.items[item];
        search_.cityTime = cityTimeText(getCityDate(probe), use24Hour_ ? "HH:mm  MM/dd (ddd)" : "hh:mm AP  MM/dd (ddd)");
    }
    isSearchOK_ = false;
    emit searchChanged();
}

void WCLControll::csAddCity() {
    if (search_.selectedItem >= 0) {
        const QString name = search_.items[search_.selectedItem];
        int area = -1;
        const int index = firstCityNamed(name, &area);
        if (index >= 0) {
            setAppointment(area, index, getIndexOfTitle(name), false);
            // The new row may have filled the list, so the button state is taken from the count
            // after adding.
            search_.addEnabled = appointments_.size() < kMaxRows;
            emit searchChanged();
        }
    }
    emit raiseWindow();
}

void WCLControll::otherAppSearch(const QString& text) {
    search_.open = true;
    search_.inputText = text;
    // Armed again here, so that an earlier choice among the results does not swallow this search.
    isSearchOK_ = true;
    csDoSearch();
}

void WCLControll::openDrawer() {
    search_.open = true;
    emit searchChanged();
}

void WCLControll::doCloseDrawer(int toolTag) {
    // Tag 2 leaves the drawer as it is, and a drawer already closed sends no signal.
    if (toolTag != 2 && search_.open) {
        search_.open = false;
        emit searchChanged();
    }
}

void WCLControll::setBrowser(int tag) {
    // Other tags are dropped before anything is stored, so the value written is one that awake()
    // accepts.
    if (tag != 0 && tag != 1)
        return;
    isZodaziv_ = tag == 0;
    defaults_.setValue("WCBrowser", tag);
    defaults_.synchronize();
}

void WCLControll::set24Hour(bool on) {
    if (use24Hour_ == on)
        return;
    // Set before the texts are rebuilt below, since both writeClock and baseCityDate read it.
    use24Hour_ = on;
    defaults_.setValue("WC24Hour", on);
    defaults_.synchronize();
    writeClock();
    emit baseDateChanged(baseCityDate());
}

void WCLControll::searchMap() {
    // Trimmed first, so a text of blanks alone opens nothing; an inner blank is encoded, "New
    // York" becoming "New%20York".
    const QString q = mapSearchText_.trimmed();
    if (q.isEmpty())
        return;
    // The query is percent-encoded: it is one argument of the address, never part of a script.
    const QString url = QString::fromLatin1(kMapSearchBase) + QStringLiteral("/maps?f=q&hl=en&geocode=&q=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(q));
    emit openInBrowser(url, isZodaziv_);
}

}  // namespace handkit
