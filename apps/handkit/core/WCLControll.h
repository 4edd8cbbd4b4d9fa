// The world clock: one row per chosen city with its analogue clock, its time, date, weekday
// and difference in hours from the local time, refreshed every second; the local date and
// time above; a search of cities by English or local name (also started by other
// applications); a map search opened in a browser.
//
// Cities come from the "WCLData" property list (areas of cities, each with a named time
// zone). Widget-free: the view shows the rows, the city menu and the search drawer.
//
// Settings: "WCData" (the rows), "WCBrowser" (0 the suite's browser, 1 the default browser),
// "WC24Hour" (the times in 24-hour form, 13:05, rather than 01:05 PM).
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <vector>

namespace handkit {

struct CityRecord {
    QString cityName;         // in the user's language
    QString englishCityName;  // what the search reads
    QString timeZone;         // an IANA zone name
};

// One clock row.
struct AppointmentData {
    QDateTime time;
    QString info;
    int areaIndex = 5;
    int cityIndex = 35;
    int popupIndex = 105;
    bool isSummerTime = false;  // kept with the row; the zone decides daylight saving time
};

// An item of the city menu: an area title (disabled), a city (tag 100 × (area + 1) + city) or
// a separator.
struct CityMenuItem {
    QString title;
    int tag = 0;
    bool enabled = false;
    bool separator = false;
};

// The search drawer.
struct CitySearch {
    bool open = false;
    QString inputText;   // the combo box's text
    QStringList items;   // the matches
    int selectedItem = -1;
    QString cityName;
    QString cityTime;
    QString resultNum;
    bool addEnabled = false;
};

class WCLControll : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 1000;
    using Now = std::function<QDateTime()>;

    // `now` answers the current instant (the system clock when empty); `localZone` is the
    // zone of the local time (the system's when invalid).
    WCLControll(DefaultsStore& defaults, Localizer localize, const std::filesystem::path& cityData, Now now = {},
                QTimeZone localZone = QTimeZone(), QObject* parent = nullptr);

    // Start-up: the stored rows or the six default rows, and the browser choice.
    void awake();
    // The two one-second timers: the local date field and the rows.
    void setUpdateTerm();
    void setUpdateClock();

    bool isLoaded() const { return !areas_.empty(); }
    const std::vector<QString>& areaNames() const { return areaNames_; }
    const std::vector<std::vector<CityRecord>>& areas() const { return areas_; }
    const CityRecord* city(int area, int index) const;
    std::vector<CityMenuItem> cityMenu() const;
    int getIndexOfTitle(const QString& name) const;

    // Times and texts.
    QDateTime getCityDate(const AppointmentData& row) const;
    QString compareTime(const AppointmentData& row) const;
    QString getTime(const AppointmentData& row) const;
    QString baseCityDate() const;
    void writeClock();

    // The rows.
    const std::vector<AppointmentData>& appointments() const { return appointments_; }
    int selectedRow() const { return selectedRow_; }
    bool addEnabled() const { return addEnabled_; }
    bool removeEnabled() const { return removeEnabled_; }
    QString mapSearchText() const { return mapSearchText_; }
    void setMapSearchText(const QString& text) { mapSearchText_ = text; }
    void addAppointment();
    void setAppointment(int area, int city, int popupIndex, bool isSummerTime);
    void removeSelectedAppointment();
    void selectRow(int row);  // −1: no row
    // A city chosen in a row's menu, by its menu position.
    void chooseCity(int row, int menuPosition);
    // A time set on a row's clock.
    void setRowTime(int row, const QDateTime& time);

    // The city search.
    const CitySearch& search() const { return search_; }
    void setSearchText(const QString& text);  // typing: the next search action searches
    void csDoSearch();
    void selectSearchItem(int item);
    void csAddCity();
    void otherAppSearch(const QString& text);
    void doCloseDrawer(int toolTag);
    void openDrawer();

    // The map search and the browser choice.
    int browserTag() const { return isZodaziv_ ? 0 : 1; }
    // The clock texts in 24-hour form (13:05) or with a marker (01:05 PM); stored at once.
    bool is24Hour() const { return use24Hour_; }
    void set24Hour(bool on);
    void setBrowser(int tag);
    void searchMap();

signals:
    void rowsChanged();
    void baseDateChanged(const QString& text);
    void searchChanged();
    void raiseWindow();
    // The map address for the suite's browser (`makerBrowser`) or the default browser.
    void openInBrowser(const QString& url, bool makerBrowser);

private:
    void loadDefaultPlist(const std::filesystem::path& cityData);
    void writeAppointments();
    void updateButtons();
    int firstCityNamed(const QString& name, int* area) const;
    QDateTime now() const;

    DefaultsStore& defaults_;
    Localizer localize_;
    Now now_;
    QTimeZone localZone_;
    std::vector<QString> areaNames_;
    std::vector<std::vector<CityRecord>> areas_;
    std::vector<AppointmentData> appointments_;
    int selectedRow_ = -1;
    bool addEnabled_ = true;
    bool removeEnabled_ = false;
    QString mapSearchText_;
    bool isSearchOK_ = true;
    bool isZodaziv_ = true;
    bool use24Hour_ = false;
    CitySearch search_;
    QTimer baseTimer_;
    QTimer clockTimer_;
};

}  // namespace handkit
