/*
 * Converts a typed number by carrying it to a common base amount (a base unit, or yen for money)
 * and dividing that by each unit's factor, then formats the quotients as text. The constructor
 * loads unit names and start rates; awake() lays the stored settings over them and ends in a first
 * conversion. Changes of category, unit or number form run through doConvert(), which ends by
 * emitting changed(). The rate drawer is a draft: edits and fetched rates reach only drawer_, and
 * OKAction() checks them, copies them into the live rates, stores them and rebuilds the currency
 * table.
 */
#include "apps/handkit/core/CVTControll.h"

#include "apps/handkit/core/TextValues.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <cmath>

namespace handkit {

namespace {

// One measured category: how much of the category's base unit (cm, cm², cm³, g) each unit is,
// by the units' definitions. Going through one base with exact factors gives the same amount
// whichever unit it was typed in (1 sun is 100/33 cm both ways), where factors rounded per pair
// of unit systems gave 0.9999 sun for 3.03 cm and slightly wrong tsubo and gallons.
struct UnitTable {
    // Number of leading entries of base in use. The remaining entries are zero, so loops that
    // divide by a factor must stop at count.
    int count;
    std::array<double, kResultFieldCount> base;
};

constexpr double kInch = 2.54;                       // cm
constexpr double kSun = 100.0 / 33;                  // cm: 1 shaku = 10/33 m
constexpr double kTsubo = 4e6 / 121;                 // cm²: 1 tsubo = 400/121 m² (6 shaku square)
constexpr double kShou = 2401e3 / 1331;              // cm³: 1 shou = 64.827 cubic sun = 2401/1331 l
constexpr double kUSGallon = 3785.411784;            // cm³: 231 cubic inches
constexpr double kPound = 453.59237;                 // g

// Indexed by ConverterCategory from kLength to kWeight. The order inside a row must match the unit
// list of the property list, because a menu position is used directly as an index here, and each
// count must agree with resultCount().
const UnitTable kUnitTables[4] = {
    // Length: cm, m, km | in, ft, yd, mile | sun, shaku.
    {9, {1, 100, 1e5, kInch, 12 * kInch, 36 * kInch, 63360 * kInch, kSun, 10 * kSun}},
    // Area: cm², m², km², ha | in², ft², yd², acre | tsubo, se (30 tsubo).
    {10,
     {1, 1e4, 1e10, 1e8, kInch * kInch, 144 * kInch * kInch, 1296 * kInch * kInch, 6272640 * kInch * kInch, kTsubo,
      30 * kTsubo}},
    // Capacity: cm³, m³, l, kl | in³, ft³, yd³, US gallon | gou, shou.
    {10,
     {1, 1e6, 1e3, 1e6, kInch * kInch * kInch, 1728 * kInch * kInch * kInch, 46656 * kInch * kInch * kInch, kUSGallon,
      kShou / 10, kShou}},
    // Weight: g, kg | oz, lb | kin, kan.
    {6, {1, 1000, kPound / 16, kPound, 600, 3750}},
};

// Amount in the category's base unit: 2 at length index 3 (inch) gives 2 * 2.54 = 5.08 cm. An
// index outside the table returns the value unchanged. The category itself is not checked and must
// be one of the four measured ones.
double normalize(int category, double value, int index) {
    const UnitTable& table = kUnitTables[category];
    if (index < 0 || index >= table.count)
        return value;
    return value * table.base[static_cast<std::size_t>(index)];
}

// Twelve significant digits: more than any of these units is measured to, and short of the
// binary noise of a double (1 acre in cm² is 40468564.224, not 40468564.223999999464).
constexpr int kSignificantDigits = 12;

// Trims zeros only behind a decimal point, so "100" stays as it is, and leaves at least
// keptDecimals places: "2.5400" becomes "2.54", while "1.500" with two kept places becomes "1.50".
QString withoutTrailingZeros(QString text, int keptDecimals = 0) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    qsizetype end = text.size();
    while (end > point + 1 + keptDecimals && text[end - 1] == QLatin1Char('0'))
        --end;
    // With no decimals left, the point itself goes too: "5.000" becomes "5", not "5.".
    if (end == point + 1)
        --end;
    text.truncate(end);
    return text;
}

// Decimals needed to show the given number of significant digits. For 40468564.224 the magnitude
// is 7, so twelve digits leave 12 - 1 - 7 = 4 decimals. Large values stop at 0 and keep all their
// integer digits; tiny ones stop at 20. Zero and non-finite values have no usable logarithm and
// are handled first.
int decimalsFor(double value, int significant) {
    if (value == 0 || !std::isfinite(value))
        return 0;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    return std::clamp(significant - 1 - magnitude, 0, 20);
}

QString fixed(double value, int decimals) {
    QString text = QString::asprintf("%.*f", decimals, value);
    // A value that rounds to nothing is nothing, without its sign.
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0)
        text.remove(0, 1);
    return text;
}

// Follows the order of ConverterCategory, since loadPlist() uses the position of a key as the
// category.
const char* const kCategoryKeys[kCategoryCount] = {"Length", "Area", "Capacity", "Weight", "Currency", "Temperature"};
const char* const kRateQueryKeys[kRatePageCount] = {"yUSD2JPY", "yCAD2JPY", "yAUD2JPY",
                                                     "yEUR2JPY", "yGBP2JPY", "yKRW2JPY"};
// Yen for one unit of each currency, in menu order. Entry 0 is yen itself and entry 7 the user's
// own currency.
const char* const kStartRates[8] = {"1.0",        "103.81",    "79.159677", "79.611889",
                                    "113.962618", "127.37487", "0.092341",  "1.00"};

constexpr int kUserCurrency = 7;

// True when every character takes one byte in Shift-JIS.
bool isSingleByteText(const QString& text) {
    // Counts code points, not UTF-16 units, so that a character stored as a surrogate pair counts
    // once when compared with the number of encoded bytes.
    const auto encoded = platform::macjapanese::fromUtf8(text.toStdString());
    return encoded.complete && static_cast<qsizetype>(encoded.bytes.size()) == text.toUcs4().size();
}

}  // namespace

CVTControll::CVTControll(DefaultsStore& defaults, Localizer localize, const std::filesystem::path& unitData,
                         QObject* parent)
    : QObject(parent), defaults_(defaults), localize_(localize ? std::move(localize) : Localizer(unlocalized)) {
    loadPlist(unitData);
    // Every slot of the currency table gets a nonzero rate before any conversion, because
    // doConvert() divides by them. Stored rates replace these later, in awake().
    for (int i = 0; i < 8; ++i)
        rateStrings_ << QString::fromLatin1(kStartRates[i]);
    for (int i = 0; i < 8; ++i)
        currencyTable_[static_cast<std::size_t>(i)] = rateStrings_[i].toDouble();
}

// The settings store is held by reference and written to here, so it must outlive this object.
CVTControll::~CVTControll() {
    writeCVTData();
    writeURLData();
}

void CVTControll::loadPlist(const std::filesystem::path& unitData) {
    // The "Length" list serves as the test for a usable file; without it no category is filled and
    // unitsLoaded_ stays false.
    const std::optional<platform::PlistValue> plist = platform::tryReadPlistFile(unitData);
    if (!plist || !plist->arrayAt("Length"))
        return;  // the view beeps; the unit menu stays empty
    for (int category = 0; category < kCategoryCount; ++category) {
        // A category missing from the file keeps an empty menu. A unit without a name still adds
        // an empty string, so the units after it keep the positions that the factor table expects.
        if (const platform::PlistArray* list = plist->arrayAt(kCategoryKeys[category]))
            for (const platform::PlistValue& unit : *list)
                units_[static_cast<std::size_t>(category)] << QString::fromStdString(unit.stringAt("unit").value_or(""));
    }
    unitsLoaded_ = true;
}

// The order matters: setupCurrency2() works from the rates, the user currency and the category
// that readCVTData() has just set, and it runs the first conversion.
void CVTControll::awake() {
    readCVTData();
    setupCurrency2();
}

void CVTControll::readCVTData() {
    // Loops run to n + 1, which gives six foreign rates, or seven when the user's currency is on.
    int n = 5;
    if (const platform::PlistValue* setup = defaults_.value("CVTSetupData"); setup && setup->isDict()) {
        if (const platform::PlistArray* rates = setup->arrayAt("CVTRateData")) {
            // The stored list replaces the start rates as a whole. An entry that is not a string
            // becomes an empty one, which keeps the later rates at their positions.
            rateStrings_.clear();
            for (const platform::PlistValue& rate : *rates)
                rateStrings_ << QString::fromStdString(rate.isString() ? rate.string() : std::string());
        }
        const platform::PlistValue* flag = setup->find("isUserData");
        userCurrency_ = flag && ((flag->isBoolean() && flag->boolean()) || (flag->isNumber() && flag->integer() == 1));
        drawer_.userRateCheck = userCurrency_;
        if (userCurrency_) {
            userUnit_ = QString::fromStdString(setup->stringAt("UserUnit").value_or(""));
            userCountry_ = QString::fromStdString(setup->stringAt("UserCountry").value_or(""));
            drawer_.userUnitField = userUnit_;
            drawer_.userCountryField = userCountry_;
            n = 6;
        }
        drawer_.userFieldsEnabled = userCurrency_;
    }
    // Rate 0 is yen and has no field in the drawer, so rate i goes to field i - 1. The size check
    // covers a stored list that is shorter than expected.
    for (int i = 1; i <= n + 1 && i < rateStrings_.size(); ++i)
        drawer_.rateFields[static_cast<std::size_t>(i - 1)] = rateStrings_[i];
    if (const platform::PlistValue* url = defaults_.value("CVTURLData"); url && url->isString())
        drawer_.urlField = QString::fromStdString(url->string());
    if (const platform::PlistValue* stored = defaults_.value("CVTData"); stored && stored->isDict()) {
        // A stored category outside the menu is clamped into it.
        categoryIndex_ = PopupCheck::popupLimitCheck(kCategoryCount, static_cast<int>(stored->integerAt("CategoryIndex").value_or(0)));
        // The unit goes into the per-category memory and not into unitIndex_, because
        // changeCategory(), reached through setupCurrency2(), takes it from there and fits it to
        // the finished menu.
        const int unit = static_cast<int>(stored->integerAt("UnitIndex").value_or(0));
        lastSelectUnit_[static_cast<std::size_t>(categoryIndex_)] = unit;
        const platform::PlistValue* useIndex = stored->find("isUseIndex");
        useIndex_ = useIndex && ((useIndex->isBoolean() && useIndex->boolean()) || (useIndex->isNumber() && useIndex->integer() != 0));
        inputText_ = QString::fromStdString(stored->stringAt("inputData").value_or(""));
    }
}

// Only the current category's unit is stored; the units remembered for the other categories last
// as long as the object.
void CVTControll::writeCVTData() {
    defaults_.setValue("CVTData", platform::PlistDict{{"inputData", inputText_.toStdString()},
                                                      {"CategoryIndex", categoryIndex_},
                                                      {"UnitIndex", unitIndex_},
                                                      {"isUseIndex", useIndex_ ? 1 : 0}});
    defaults_.synchronize();
}

void CVTControll::writeURLData() {
    defaults_.setValue("CVTURLData", drawer_.urlField.toStdString());
    defaults_.synchronize();
}

QStringList CVTControll::unitNames() const { return units_[static_cast<std::size_t>(categoryIndex_)]; }

// Brings the currency menu, the user's label and the rate table into line with the current
// settings. It runs at start-up and after each accepted OK, so it must give the same menu when
// called repeatedly.
void CVTControll::setupCurrency2() {
    QStringList& currencies = units_[kCurrency];
    int n = 5;
    if (userCurrency_) {
        userField_ = QStringLiteral(" ") + userUnit_ + localize_(QStringLiteral(" : ")) + userCountry_;
        const QString label = userUnit_ + QStringLiteral("(") + userCountry_ + QStringLiteral(")");
        // The label is appended the first time and overwritten afterwards, so repeated calls do
        // not add a second user currency.
        if (currencies.size() < 8)
            currencies << label;
        else
            currencies[kUserCurrency] = label;
        n = 6;
    } else {
        userField_.clear();
        if (currencies.size() >= 8)
            currencies.removeAt(kUserCurrency);
    }
    // Starts at 1, so the yen slot keeps the constructor's 1.0 whatever the stored list holds at
    // position 0. A slot for which the list has no entry keeps its earlier rate.
    for (int i = 1; i <= n + 1 && i <= 7 && i < rateStrings_.size(); ++i)
        currencyTable_[static_cast<std::size_t>(i)] = string2double(rateStrings_[i]);
    // Runs last, when menu and table are up to date. If the user's currency was selected at
    // position 7 and has just been removed, the unit falls back to 6, the last one left.
    changeCategory(categoryIndex_);
}

// Returns to the unit last used in this category. A remembered unit beyond the end of the menu
// becomes the last item; the memory itself is not rewritten.
void CVTControll::changeCategory(int category) {
    categoryIndex_ = PopupCheck::popupLimitCheck(kCategoryCount, category);
    const int itemCount = static_cast<int>(unitNames().size());
    int unit = lastSelectUnit_[static_cast<std::size_t>(categoryIndex_)];
    if (unit >= itemCount)
        unit = itemCount - 1;
    unitIndex_ = PopupCheck::popupLimitCheck(itemCount, unit);
    doConvert();
}

// The index is taken as given. If it lies outside the unit table, doConvert() sets a measured
// category's results to 0.
void CVTControll::changeUnit(int unit) {
    unitIndex_ = unit;
    doConvert();
    lastSelectUnit_[static_cast<std::size_t>(categoryIndex_)] = unit;
}

void CVTControll::checkIndexBox(bool useIndex) {
    useIndex_ = useIndex;
    doConvert();
}

// Drops thousands separators before reading the number, so "1,234.5" is read as 1234.5.
double CVTControll::string2double(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return doubleValue(plain);
}

double CVTControll::normalizeLength(double value, int index) { return normalize(kLength, value, index); }
double CVTControll::normalizeArea(double value, int index) { return normalize(kArea, value, index); }
double CVTControll::normalizeCapacity(double value, int index) { return normalize(kCapacity, value, index); }
double CVTControll::normalizeWeight(double value, int index) { return normalize(kWeight, value, index); }

// Fills one value per unit from a single base amount. For 1 m the base is 100 cm, which gives
// 0.001 km and 100 / (1000 / 33) = 3.3 shaku.
void CVTControll::convertSystems(int category, double value, int unit) {
    const UnitTable& table = kUnitTables[category];
    if (unit < 0 || unit >= table.count) {
        for (int i = 0; i < table.count; ++i)
            unitValue_[static_cast<std::size_t>(i)] = 0;
        return;
    }
    const double base = normalize(category, value, unit);
    for (int i = 0; i < table.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        unitValue_[k] = base / table.base[k];
    }
}

// Recomputes from the input text each time. Only the current category's slots of unitValue_ are
// written; slots beyond them may still hold another category's values, which setValue2TextField()
// keeps out of the results.
void CVTControll::doConvert() {
    const int m = categoryIndex_;
    const int u = unitIndex_;
    const double x = string2double(inputText_);
    switch (m) {
    case kLength:
    case kArea:
    case kCapacity:
    case kWeight:
        convertSystems(m, x, u);
        break;
    case kCurrency: {
        if (u < 0 || u > 7)
            break;
        // With the start rates, 100 at index 1 is 100 * 103.81 = 10381 yen, and index 2 then shows
        // 10381 / 79.159677, about 131.14.
        const double yen = x * currencyTable_[static_cast<std::size_t>(u)];
        const int last = userCurrency_ ? 7 : 6;
        for (int i = 0; i <= last; ++i)
            unitValue_[static_cast<std::size_t>(i)] = yen / currencyTable_[static_cast<std::size_t>(i)];
        break;
    }
    case kTemperature:
        // A span of 100 degrees Celsius equals 180 degrees Fahrenheit, offset by 32: 100 at index
        // 0 gives 212, and 212 at index 1 gives 100.
        if (u == 0) {
            unitValue_[0] = x;
            unitValue_[1] = x * 180 / 100 + 32;
        } else if (u == 1) {
            unitValue_[0] = (x - 32) * 100 / 180;
            unitValue_[1] = x;
        }
        break;
    default:
        break;
    }
    setValue2TextField(m);
}

// Must agree with the counts in kUnitTables and with the currency loop in doConvert(): a larger
// number would show leftover values, a smaller one would hide results.
int CVTControll::resultCount(int category) const {
    switch (category) {
    case kLength: return 9;
    case kArea: return 10;
    case kCapacity: return 10;
    case kWeight: return 6;
    case kCurrency: return userCurrency_ ? 8 : 7;
    case kTemperature: return 2;
    default: return 1;
    }
}

QString CVTControll::formatAmount(double value) {
    return withoutTrailingZeros(fixed(value, decimalsFor(value, kSignificantDigits)));
}

// An amount of 1234.5 with two minor digits stays "1234.50". Small yen amounts still get decimals
// through the three-digit rule: 5.5 is printed as "5.50" and trimmed to "5.5".
QString CVTControll::formatMoney(double value, int minorDigits) {
    // To the currency's smallest coin, and to three significant digits where that shows less
    // (one yen in dollars is 0.00963, not 0.01).
    const int decimals = std::max(minorDigits, decimalsFor(value, 3));
    return withoutTrailingZeros(fixed(value, decimals), minorDigits);
}

int CVTControll::minorDigits(int currency) {
    // Yen and won have no smaller coin; the others, and the user's own currency, have cents.
    return currency == 0 || currency == 6 ? 0 : 2;
}

// Writes all ten result fields, blanking those past the category's count. The exponent form is
// tested before the currency, so it applies to money as well.
void CVTControll::setValue2TextField(int category) {
    const int count = resultCount(category);
    for (int k = 0; k < kResultFieldCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double value = unitValue_[i];
        if (k >= count)
            results_[i].clear();
        else if (useIndex_)
            results_[i] = QString::asprintf("%e", value);
        else if (category == kCurrency)
            results_[i] = formatMoney(value, minorDigits(k));
        else
            results_[i] = formatAmount(value);
    }
    emit changed();
}

// The input is rewritten in the result format, so "1,000" becomes "1000" and is limited to twelve
// significant digits.
void CVTControll::doConvertFromAE(const QString& text) {
    inputText_ = formatAmount(string2double(text));
    doConvert();
}

void CVTControll::alert(const char* header, const char* message) {
    emit alertRequested(QString::fromLatin1(header), QString::fromLatin1(message), QStringLiteral("AlertClose"));
}

void CVTControll::openDrawer() {
    drawer_.open = true;
    emit drawerChanged();
}

void CVTControll::doCloseDrawer(int toolTag) {
    if (toolTag != 1 && drawer_.open) {
        drawer_.open = false;
        emit drawerChanged();
    }
}

// The view must hand over the field's text through its setter first, as this compares the drawer
// with the live settings. The address is stored at once and needs no OK. Rate tags 0 to 6 belong
// to rates 1 to 7. The OK button is only switched on here; typing the old value back does not
// switch it off.
void CVTControll::userTextDidEndEditing(int tag) {
    bool differs = false;
    if (tag == kURLTag) {
        writeURLData();
    } else if (tag == kUserUnitTag) {
        differs = userUnit_ != drawer_.userUnitField;
    } else if (tag == kUserCountryTag) {
        differs = userCountry_ != drawer_.userCountryField;
    } else if (tag >= 0 && tag < kRateFieldCount) {
        differs = tag + 1 >= rateStrings_.size() || rateStrings_[tag + 1] != drawer_.rateFields[static_cast<std::size_t>(tag)];
    }
    if (differs) {
        drawer_.okEnabled = true;
        emit drawerChanged();
    }
}

// Changes only the draft; userCurrency_ and the currency menu follow when OKAction() accepts it.
void CVTControll::checkUserBox(bool on) {
    drawer_.userRateCheck = on;
    drawer_.userFieldsEnabled = on;
    drawer_.okEnabled = true;
    emit drawerChanged();
}

// All checks come before the first change to the live settings, so a refused input leaves rates,
// menu and stored data as they were. The text in the drawer's rate fields may already have been
// reformatted by then.
void CVTControll::OKAction() {
    const int n = drawer_.userRateCheck ? 6 : 5;
    QStringList typed;
    for (int i = 1; i <= n + 1; ++i) {
        QString& field = drawer_.rateFields[static_cast<std::size_t>(i - 1)];
        QString plain = field;
        plain.remove(QLatin1Char(','));
        const double v = doubleValue(plain);
        // Rewritten before the check, so that after a refusal the user sees the number the text
        // was read as.
        field = formatAmount(v);
        // Rates are divisors in doConvert(), so zero and negative ones are refused. The first bad
        // field ends the action.
        if (v <= 0) {
            emit drawerChanged();
            alert("RateCautionHeader", "RateCautionMessage");
            return;
        }
        // Keeps the typed digits without commas, not the field's rounded form, so digits beyond
        // the twelfth are still stored.
        typed << plain;
    }
    if (drawer_.userRateCheck) {
        const QString& unit = drawer_.userUnitField;
        const QString& country = drawer_.userCountryField;
        // Allows up to 12 characters for the country and 2 for the unit. The return for this case
        // comes after the blank check, so one field too long and the other blank raises both
        // alerts.
        const bool tooLong = country.size() >= 13 || unit.size() >= 3;
        if (tooLong)
            alert("UserCautionHeader", "UserCautionMessage");
        if (unit.trimmed().isEmpty() || country.trimmed().isEmpty()) {
            alert("WhiteSpaseCautionHeader", "WhiteSpaseCautionMessage");
            emit drawerChanged();
            return;
        }
        if (tooLong) {
            emit drawerChanged();
            return;
        }
    }
    // A list read from the settings can be shorter than eight, and the assignments below reach
    // index 7.
    while (rateStrings_.size() < 8)
        rateStrings_ << QString();
    // typed starts at 0 while rate 0 is yen, hence the shift by one. With the user's currency off,
    // slot 7 is left alone.
    for (int i = 1; i <= n + 1; ++i)
        rateStrings_[i] = typed[i - 1];
    userCurrency_ = drawer_.userRateCheck;
    userCountry_ = drawer_.userCountryField;
    userUnit_ = drawer_.userUnitField;
    platform::PlistArray rates;
    for (const QString& rate : rateStrings_)
        rates.emplace_back(rate.toStdString());
    // Replaces the whole setup dictionary. The user's unit and country are written even when the
    // currency is off, but readCVTData() loads them only when the flag is set.
    defaults_.setValue("CVTSetupData", platform::PlistDict{{"CVTRateData", std::move(rates)},
                                                           {"UserUnit", userUnit_.toStdString()},
                                                           {"UserCountry", userCountry_.toStdString()},
                                                           {"isUserData", userCurrency_}});
    defaults_.synchronize();
    setupCurrency2();
    drawer_.okEnabled = false;
    emit drawerChanged();
}

QStringList CVTControll::rateQueryURLs() const {
    QStringList urls;
    for (const char* key : kRateQueryKeys)
        urls << localize_(QString::fromLatin1(key));
    return urls;
}

// Resetting the counter restarts the chain. rateCount_ is both the page being waited for and the
// drawer field it fills, so pages must come back in the order they were requested.
void CVTControll::getRate() {
    rateCount_ = 0;
    emit rateRequested(rateQueryURLs().at(0));
}

void CVTControll::getRateByText(const QString& pageText) {
    // Text arriving after the sixth page is ignored.
    if (rateCount_ >= kRatePageCount)
        return;
    static const QString marker = QStringLiteral("\"stoksPrice\"");
    const qsizetype at = pageText.indexOf(marker);
    if (at >= 0) {
        // The rate is the text between the first closing angle bracket after the marker and the
        // next opening one.
        const qsizetype open = pageText.indexOf(QLatin1Char('>'), at + marker.size());
        const qsizetype close = open >= 0 ? pageText.indexOf(QLatin1Char('<'), open + 1) : -1;
        if (close >= 0) {
            const QString value = pageText.mid(open + 1, close - open - 1);
            // A page without a positive number leaves the field's previous text in place, and the
            // chain goes on to the next page.
            if (doubleValue(value) > 0)
                drawer_.rateFields[static_cast<std::size_t>(rateCount_)] = value;
        }
    }
    // Advanced before the signals go out, because a directly connected slot may call back into
    // this method while the request is still being emitted.
    ++rateCount_;
    drawer_.okEnabled = true;
    emit drawerChanged();
    if (rateCount_ < kRatePageCount)
        emit rateRequested(rateQueryURLs().at(rateCount_));
}

// No new request is emitted, so the chain stops here; rates from earlier pages stay in the drawer.
void CVTControll::rateFetchFailed(bool noConnection) {
    if (noConnection)
        alert("getRateNetCautionHeader", "getRateNetCautionMessage");
    else
        alert("getRateCautionHeader", "getRateCautionMessage");
}

void CVTControll::getRate2(const QStringList& items) {
    int filled = 0;
    for (int i = 1; i <= kRateFieldCount && i <= items.size(); ++i) {
        const QString& item = items[i - 1];
        // The first empty or "0" line ends the list: "103.81", "79.2", "0", "110" fills two fields
        // and leaves the rest untouched.
        if (item.isEmpty() || item == QLatin1String("0"))
            break;
        drawer_.rateFields[static_cast<std::size_t>(i - 1)] = item;
        ++filled;
    }
    if (filled == 0) {
        alert("getRateCautionHeader", "getRateCautionMessage");
        return;
    }
    drawer_.okEnabled = true;
    emit drawerChanged();
}

// The scheme is added here, so the field holds the address without it. An empty field does nothing
// and raises no alert.
void CVTControll::goURL() {
    if (drawer_.urlField.isEmpty())
        return;
    const QString url = QStringLiteral("http://") + drawer_.urlField;
    // Full-width letters and digits take two bytes in Shift-JIS, so an address typed with them is
    // refused with an alert.
    if (!isSingleByteText(url)) {
        alert("notGoURLHeader", "notGoURLMessage");
        return;
    }
    emit openURLRequested(url);
}

}  // namespace handkit
