/*
 * Exercises the unit and currency converter from typed text to result fields, stored settings,
 * exchange rates and the requests it sends out. Most tests call start(), which builds a converter
 * over the shipped unit data and the fixture's in-memory defaults, collects alert headers and
 * wakes it. Because the defaults belong to the fixture, a second start() in the same test sees
 * what the first converter stored, which is how restoring is checked. Rates typed in the drawer
 * are edits until OKAction() accepts them; the tests check both that accepted values reach the
 * defaults and that refused ones do not.
 */
#include "apps/handkit/core/CVTControll.h"

#include "apps/handkit/tests/QStringPrinter.h"

#include <gtest/gtest.h>

namespace handkit {
namespace {

const std::filesystem::path kUnitData = std::filesystem::path(HANDKIT_DATA_DIR) / "CVTData.plist";

// A converter over the shipped units, started with nothing stored unless the test stores it.
class ConverterTest : public testing::Test {
protected:
    // The alert signal is connected before awake(), so an alert raised while the settings are
    // loaded is collected too. The localizer is handed over at construction, so a test that wants
    // other texts must replace localize_ before it calls start().
    std::unique_ptr<CVTControll> start() {
        auto converter = std::make_unique<CVTControll>(defaults_, localize_, kUnitData);
        QObject::connect(converter.get(), &CVTControll::alertRequested,
                         [this](const QString& header, const QString&, const QString&) { alerts_ << header; });
        converter->awake();
        return converter;
    }
    // The category goes first because a unit index counts within its category, and changing the
    // category brings back that category's own last unit. Both must be set before the conversion.
    // The result index is the position of the target unit in the same category.
    static QString convert(CVTControll& converter, int category, int unit, const QString& input, int result) {
        converter.changeCategory(category);
        converter.changeUnit(unit);
        converter.setInputText(input);
        converter.doConvert();
        return converter.results()[static_cast<std::size_t>(result)];
    }

    MemoryDefaults defaults_;
    Localizer localize_ = unlocalized;
    QStringList alerts_;
};

TEST_F(ConverterTest, UnitsConvertByTheirDefinitions) {
    auto converter = start();
    ASSERT_EQ(converter->unitNames().size(), 9);
    // The metric factors can be checked by hand: a sun is a tenth of 10/33 m, so 1/33 m or
    // 3.0303030303 cm. The currency rows rest on the shipped rates: 100 at 103.81 yen is 10381
    // yen, and 10381 / 79.159677 is 131.14 in the next currency. One yen is 1 / 103.81, which two
    // decimals would show as nothing, so three significant digits are kept.
    const struct {
        int category, unit;
        const char* input;
        int result;
        const char* expected;
    } cases[] = {
        {kLength, 3, "1", 0, "2.54"},                 // inch → cm
        {kLength, 7, "1", 0, "3.0303030303"},         // sun → cm: 1 shaku is 10/33 m
        {kLength, 7, "1", 3, "1.1930326891"},         // sun → inch
        {kLength, 7, "1", 8, "0.1"},                  // sun → shaku
        {kLength, 0, "3.03", 7, "0.9999"},            // cm → sun, the same factor backwards
        {kLength, 2, "1", 1, "1000"},                 // km → m
        {kLength, 6, "1", 2, "1.609344"},             // mile → km
        {kArea, 7, "1", 4, "6272640"},                // acre → square inch
        {kArea, 7, "1", 0, "40468564.224"},           // acre → cm²
        {kArea, 3, "1", 1, "10000"},                  // hectare → m²
        {kArea, 8, "121", 1, "400"},                  // 121 tsubo are 400 m²
        {kCapacity, 7, "1", 4, "231"},                // US gallon → cubic inch
        {kCapacity, 7, "1", 2, "3.785411784"},        // US gallon → litre
        {kCapacity, 9, "1", 8, "10"},                 // shou → gou
        {kCapacity, 9, "1331", 2, "2401"},            // 1331 shou are 2401 l
        {kWeight, 3, "1", 2, "16"},                   // pound → ounce
        {kWeight, 3, "1", 0, "453.59237"},            // pound → g
        {kWeight, 5, "1", 0, "3750"},                 // kan → g
        {kTemperature, 0, "100", 1, "212"},
        {kTemperature, 1, "212", 0, "100"},
        {kTemperature, 1, "-40", 0, "-40"},
        {kTemperature, 1, "98.6", 0, "37"},
        {kLength, 1, "1,234.5", 0, "123450"},
        {kLength, 1, "abc", 0, "0"},
        {kLength, 0, "-0", 1, "0"},                   // nothing, without a sign
        {kLength, 0, "1", 2, "0.00001"},              // small amounts keep their digits
        {kCurrency, 1, "100", 0, "10381"},            // yen: no smaller coin
        {kCurrency, 1, "100", 2, "131.14"},           // to the cent
        {kCurrency, 0, "1", 1, "0.00963"},            // three digits where cents show nothing
        {kCurrency, 6, "1", 0, "0.0923"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(*converter, c.category, c.unit, c.input, c.result), c.expected)
            << c.category << "/" << c.unit << " " << c.input;
}

TEST_F(ConverterTest, ResultFieldsFollowTheCategoryAndNotation) {
    auto converter = start();
    convert(*converter, kLength, 3, "1", 0);
    // Switching the notation rewrites the results at once, without another doConvert().
    converter->checkIndexBox(true);
    EXPECT_EQ(converter->results()[0], "2.540000e+00");
    // Length has nine units, so field 8 is the last one filled and field 9 stays empty.
    EXPECT_FALSE(converter->results()[8].isEmpty());
    EXPECT_TRUE(converter->results()[9].isEmpty());

    converter->changeCategory(kWeight);
    // Weight has six units. The fields after them must be emptied, or results of the longer length
    // list would remain on show.
    for (int k = 6; k < kResultFieldCount; ++k)
        EXPECT_TRUE(converter->results()[static_cast<std::size_t>(k)].isEmpty()) << k;
    converter->changeCategory(kTemperature);
    EXPECT_TRUE(converter->results()[2].isEmpty());
}

TEST_F(ConverterTest, CategoryRemembersItsLastUnit) {
    auto converter = start();
    converter->changeCategory(kArea);
    converter->changeUnit(9);
    converter->changeCategory(kWeight);  // six units
    // Weight has had no unit chosen yet, so it starts at its first and does not inherit 9, which
    // would lie beyond its six units.
    EXPECT_EQ(converter->unitIndex(), 0);
    converter->changeCategory(kArea);
    EXPECT_EQ(converter->unitIndex(), 9);
}

TEST_F(ConverterTest, RequestFromAnotherApplicationConverts) {
    auto converter = start();
    converter->changeCategory(kLength);
    converter->changeUnit(3);
    // The request is converted in the category and unit already chosen. Commas are dropped
    // wherever they stand, so the text becomes 12.5, and 12.5 inches are 31.75 cm.
    converter->doConvertFromAE(QStringLiteral("1,2.5"));
    EXPECT_EQ(converter->inputText(), "12.5");
    EXPECT_EQ(converter->results()[0], "31.75");
}

TEST_F(ConverterTest, SettingsAreStoredAndRestoredWithTheCategoryClamped) {
    {
        auto converter = start();
        converter->changeCategory(kCapacity);
        converter->changeUnit(7);
        converter->setInputText(QStringLiteral("2"));
        converter->checkIndexBox(true);
        converter->setURLField(QStringLiteral("rates.example"));
    }
    const platform::PlistValue stored =
        platform::PlistDict{{"inputData", "2"}, {"CategoryIndex", 2}, {"UnitIndex", 7}, {"isUseIndex", 1}};
    // The first converter is gone by now, so this reads what it left in the defaults.
    EXPECT_EQ(*defaults_.value("CVTData"), stored);
    EXPECT_EQ(*defaults_.value("CVTURLData"), platform::PlistValue("rates.example"));

    auto converter = start();
    EXPECT_EQ(converter->categoryIndex(), kCapacity);
    EXPECT_EQ(converter->unitIndex(), 7);
    // The new converter has computed its results by the end of awake(), in the restored notation:
    // 2 US gallons are 2 x 231 = 462 cubic inches.
    EXPECT_EQ(converter->results()[4], "4.620000e+02");
    EXPECT_EQ(converter->drawer().urlField, "rates.example");

    // Category 9 lies past the last one and becomes temperature. Unit 4 does not exist there
    // either and ends as 1, the second of its two units.
    defaults_.setValue("CVTData", platform::PlistDict{{"inputData", "1"}, {"CategoryIndex", 9}, {"UnitIndex", 4}});
    auto clamped = start();
    EXPECT_EQ(clamped->categoryIndex(), kTemperature);
    EXPECT_EQ(clamped->unitIndex(), 1);
}

TEST_F(ConverterTest, AcceptedRatesAndTheUserCurrencyAreStored) {
    auto converter = start();
    EXPECT_EQ(converter->drawer().rateFields[0], "103.81");
    EXPECT_TRUE(converter->drawer().rateFields[6].isEmpty());  // user currency off
    converter->checkUserBox(true);
    EXPECT_TRUE(converter->drawer().userFieldsEnabled);
    // The comma is dropped when the rates are accepted, so 1,10.5 is read as 110.5.
    converter->setRateField(0, QStringLiteral("1,10.5"));
    converter->setRateField(6, QStringLiteral("2"));
    converter->setUserUnitField(QStringLiteral("XY"));
    converter->setUserCountryField(QStringLiteral("Atlantis"));
    converter->OKAction();
    EXPECT_TRUE(alerts_.isEmpty()) << alerts_.join(",").toStdString();
    EXPECT_EQ(converter->drawer().rateFields[0], "110.5");
    // The rate lists run one ahead of the drawer fields: field 0 is entry 1 here, and field 6, the
    // user currency, is entry 7 in the stored array.
    EXPECT_EQ(converter->rateStrings()[1], "110.5");
    EXPECT_FALSE(converter->drawer().okEnabled);
    converter->changeCategory(kCurrency);
    ASSERT_EQ(converter->unitNames().size(), 8);
    EXPECT_EQ(converter->unitNames()[7], "XY(Atlantis)");
    EXPECT_EQ(converter->userField(), " XY : Atlantis");
    converter->setInputText(QStringLiteral("1"));
    converter->changeUnit(7);
    // The user rate is the price in yen, so one XY at a rate of 2 gives 2 yen.
    EXPECT_EQ(converter->results()[0], "2");
    const platform::PlistValue* setup = defaults_.value("CVTSetupData");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->booleanAt("isUserData"), true);
    EXPECT_EQ(setup->arrayAt("CVTRateData")->at(7), platform::PlistValue("2"));

    converter->checkUserBox(false);
    // Clearing the box takes effect on the units with OKAction(), which removes the eighth
    // currency and empties its result field.
    converter->OKAction();
    EXPECT_EQ(converter->unitNames().size(), 7);
    EXPECT_TRUE(converter->results()[7].isEmpty());
}

TEST_F(ConverterTest, RefusedRatesStoreNothing) {
    auto converter = start();
    converter->setRateField(2, QStringLiteral("-1"));
    converter->OKAction();
    // Comparing the whole list also proves that a single alert was raised.
    EXPECT_EQ(alerts_, QStringList{"RateCautionHeader"});
    EXPECT_EQ(defaults_.value("CVTSetupData"), nullptr);

    alerts_.clear();
    converter->setRateField(2, QStringLiteral("5"));
    converter->checkUserBox(true);
    converter->setRateField(6, QStringLiteral("1"));
    converter->setUserUnitField(QStringLiteral("ABC"));
    converter->setUserCountryField(QStringLiteral("Land"));
    converter->OKAction();
    EXPECT_EQ(alerts_, QStringList{"UserCautionHeader"});
    // Blanks alone get an alert of their own, apart from the one for an unsuitable unit or
    // country.
    converter->setUserUnitField(QStringLiteral("  "));
    alerts_.clear();
    converter->OKAction();
    EXPECT_EQ(alerts_, QStringList{"WhiteSpaseCautionHeader"});
    EXPECT_EQ(defaults_.value("CVTSetupData"), nullptr);
}

TEST_F(ConverterTest, RatePagesAreReadAtTheQuotedMarker) {
    // The page addresses come from localized texts, so this localizer turns each key into a local
    // address that the test can recognise.
    localize_ = [](const QString& key) { return QStringLiteral("http://127.0.0.1/") + key; };
    auto converter = start();
    QStringList requested;
    QObject::connect(converter.get(), &CVTControll::rateRequested, [&](const QString& url) { requested << url; });
    // getRate() asks for the first page, and each answer, usable or not, asks for the next. Four
    // answers therefore make five requests. A page without a usable rate leaves its own field as
    // it was, so the fourth answer still goes to field 3.
    converter->getRate();
    converter->getRateByText(QStringLiteral("<td id=\"stoksPrice\" class=x>104.25</td>"));
    converter->getRateByText(QStringLiteral("<td id=stoksPrice>99.5</td>"));        // no quotes: ignored
    converter->getRateByText(QStringLiteral("<td id=\"stoksPrice\">-3</td>"));       // not positive
    // The tag around the marker does not matter; the number after the closing bracket is what is
    // read.
    converter->getRateByText(QStringLiteral("<span \"stoksPrice\">120.5</span>"));
    EXPECT_EQ(converter->drawer().rateFields[0], "104.25");
    EXPECT_EQ(converter->drawer().rateFields[1], "79.159677");
    EXPECT_EQ(converter->drawer().rateFields[2], "79.611889");
    EXPECT_EQ(converter->drawer().rateFields[3], "120.5");
    EXPECT_TRUE(converter->drawer().okEnabled);
    ASSERT_EQ(requested.size(), 5);
    EXPECT_EQ(requested[0], "http://127.0.0.1/yUSD2JPY");
    EXPECT_EQ(requested[4], "http://127.0.0.1/yGBP2JPY");
    converter->getRateByText(QString());
    converter->getRateByText(QString());
    EXPECT_EQ(requested.size(), 6);  // the chain ends after the sixth page
}

TEST_F(ConverterTest, ScriptRatesStopAtTheFirstEmptyOrZero) {
    auto converter = start();
    // The rates fill the fields in order until the zero, so field 2 keeps its shipped rate. Having
    // taken at least one rate, the call raises no alert; the empty list below does.
    converter->getRate2({QStringLiteral("101.5"), QStringLiteral("80"), QStringLiteral("0"), QStringLiteral("7")});
    EXPECT_EQ(converter->drawer().rateFields[0], "101.5");
    EXPECT_EQ(converter->drawer().rateFields[1], "80");
    EXPECT_EQ(converter->drawer().rateFields[2], "79.611889");
    EXPECT_TRUE(alerts_.isEmpty());
    converter->getRate2({});
    EXPECT_EQ(alerts_, QStringList{"getRateCautionHeader"});
}

TEST_F(ConverterTest, MissingUnitDataLeavesTheMenusEmpty) {
    // Built by hand because start() is tied to the shipped unit file.
    CVTControll converter(defaults_, unlocalized, std::filesystem::path(ORVANTIDE_TEST_DATA) / "missing.plist");
    converter.awake();
    EXPECT_FALSE(converter.unitsLoaded());
    EXPECT_TRUE(converter.unitNames().isEmpty());
}

TEST_F(ConverterTest, UserRateSiteNeedsSingleByteText) {
    auto converter = start();
    QStringList opened;
    QObject::connect(converter.get(), &CVTControll::openURLRequested, [&](const QString& url) { opened << url; });
    converter->goURL();  // empty: nothing
    converter->setURLField(QStringLiteral("rates.example/yen"));
    converter->goURL();
    converter->setURLField(QStringLiteral("為替.example"));
    converter->goURL();
    // The scheme is put in front of the typed address. The Japanese text opens nothing and raises
    // the one alert instead.
    EXPECT_EQ(opened, QStringList{"http://rates.example/yen"});
    EXPECT_EQ(alerts_, QStringList{"notGoURLHeader"});
}

}  // namespace
}  // namespace handkit
