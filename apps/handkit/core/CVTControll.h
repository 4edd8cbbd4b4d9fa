// The unit and currency converter: a number in one unit of a category, shown in every unit of
// that category. Length, area, capacity and weight each have a metric, a yard-pound and a
// traditional Japanese system; a value is brought to its system's base unit and the bases are
// converted into each other. Currencies go through yen with editable rates (six foreign
// currencies and one of the user's own); temperature is Celsius and Fahrenheit.
//
// Widget-free: the view shows the unit names, results and rate drawer from here. Rates come
// from six web pages (the view's loader hands each page's text back) or from the GetRate
// program's lines.
//
// Settings: "CVTData", "CVTSetupData", "CVTURLData".
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>

namespace handkit {

enum ConverterCategory { kLength, kArea, kCapacity, kWeight, kCurrency, kTemperature, kCategoryCount };

inline constexpr int kResultFieldCount = 10;
inline constexpr int kRateFieldCount = 7;
inline constexpr int kRatePageCount = 6;
// Tags of the drawer's text fields, as `userTextDidEndEditing` receives them.
inline constexpr int kUserCountryTag = 7;
inline constexpr int kUserUnitTag = 8;
inline constexpr int kURLTag = 9;

// The rate drawer's fields and buttons.
struct RateDrawer {
    bool open = false;
    std::array<QString, kRateFieldCount> rateFields;  // rateField1 ... rateField7
    bool userRateCheck = false;
    QString userUnitField;
    QString userCountryField;
    QString urlField;
    bool userFieldsEnabled = false;  // rateField7, userCountryField and userUnitField
    bool okEnabled = false;
};

class CVTControll : public QObject {
    Q_OBJECT
public:
    // `unitData` is the "CVTData" property list of the bundle's resources.
    CVTControll(DefaultsStore& defaults, Localizer localize, const std::filesystem::path& unitData,
                QObject* parent = nullptr);
    // Stores "CVTData" and "CVTURLData".
    ~CVTControll() override;

    // Start-up: the unit names, the start rates, the stored settings, the currency table.
    void awake();

    // False when the unit data could not be read (the unit menu stays empty).
    bool unitsLoaded() const { return unitsLoaded_; }

    // The input, the category and unit menus and the results.
    QString inputText() const { return inputText_; }
    void setInputText(const QString& text) { inputText_ = text; }
    int categoryIndex() const { return categoryIndex_; }
    int unitIndex() const { return unitIndex_; }
    QStringList unitNames() const;  // of the current category
    bool isUseIndex() const { return useIndex_; }
    const std::array<QString, kResultFieldCount>& results() const { return results_; }
    const std::array<double, kResultFieldCount>& unitValues() const { return unitValue_; }
    QString userField() const { return userField_; }  // the user currency's label

    void changeCategory(int category);
    void changeUnit(int unit);
    void checkIndexBox(bool useIndex);
    void doConvert();
    // "AEDoConvert": the text, read as a number, becomes the input and is converted.
    void doConvertFromAE(const QString& text);

    static double string2double(const QString& text);
    // A measured amount as the results show it: rounded to twelve significant digits, without
    // trailing zeros ("2.54", "40468564.224").
    static QString formatAmount(double value);
    // An amount of money: to `minorDigits` decimals (three significant digits at least).
    static QString formatMoney(double value, int minorDigits);
    // The decimals of currency `index` of the currency menu.
    static int minorDigits(int index);
    static double normalizeLength(double value, int index);
    static double normalizeArea(double value, int index);
    static double normalizeCapacity(double value, int index);
    static double normalizeWeight(double value, int index);

    // The rate drawer.
    const RateDrawer& drawer() const { return drawer_; }
    void openDrawer();
    void doCloseDrawer(int toolTag);
    void setRateField(int index, const QString& text) { drawer_.rateFields.at(static_cast<std::size_t>(index)) = text; }
    void setUserUnitField(const QString& text) { drawer_.userUnitField = text; }
    void setUserCountryField(const QString& text) { drawer_.userCountryField = text; }
    void setURLField(const QString& text) { drawer_.urlField = text; }
    void userTextDidEndEditing(int tag);
    void checkUserBox(bool on);
    void OKAction();
    const QStringList& rateStrings() const { return rateStrings_; }
    const std::array<double, 8>& currencyTable() const { return currencyTable_; }

    // Fetching the rates from the six pages: getRate asks for the first page; each loaded
    // page's text goes to getRateByText, which asks for the next one; a page that fails to
    // load ends the chain with its alert.
    QStringList rateQueryURLs() const;
    void getRate();
    void getRateByText(const QString& pageText);
    void rateFetchFailed(bool noConnection);
    int rateCount() const { return rateCount_; }
    // The GetRate program's output lines (rates in currency order).
    void getRate2(const QStringList& items);
    // The user's rate site: asks for it to be opened, or alerts.
    void goURL();

    void writeCVTData();
    void writeURLData();

signals:
    void changed();
    void drawerChanged();
    void rateRequested(const QString& url);
    void openURLRequested(const QString& url);
    void alertRequested(const QString& headerKey, const QString& messageKey, const QString& buttonKey);

private:
    void loadPlist(const std::filesystem::path& unitData);
    void readCVTData();
    void setupCurrency2();
    void setValue2TextField(int category);
    void convertSystems(int category, double value, int unit);
    int resultCount(int category) const;
    void alert(const char* header, const char* message);

    DefaultsStore& defaults_;
    Localizer localize_;

    std::array<QStringList, kCategoryCount> units_;  // the unit names per category
    bool unitsLoaded_ = false;
    int categoryIndex_ = 0;
    int unitIndex_ = 0;
    QString inputText_;
    bool useIndex_ = false;
    std::array<double, kResultFieldCount> unitValue_{};
    std::array<QString, kResultFieldCount> results_;
    std::array<double, 8> currencyTable_{};
    std::array<int, kCategoryCount> lastSelectUnit_{};
    QString userField_;

    QStringList rateStrings_;
    bool userCurrency_ = false;
    QString userUnit_;
    QString userCountry_;
    RateDrawer drawer_;
    int rateCount_ = 0;
};

}  // namespace handkit
