/*
 * Exercises the world clock's rows, city search, stored settings and map search. start() builds a
 * clock over the shipped cities with a fixed time source and Tokyo as the local zone, so the
 * expected labels are exact and do not depend on the machine. A row points to its city by area and
 * city index and also keeps its place in the city menu; the tests check that these agree, whether
 * the row comes from the defaults, a search or the menu. Later clocks in a test share the
 * fixture's defaults and so read what earlier ones stored.
 */
#include "apps/handkit/core/WCLControll.h"

#include "apps/handkit/tests/QStringPrinter.h"

#include <gtest/gtest.h>

namespace handkit {
namespace {

const std::filesystem::path kCityData = std::filesystem::path(HANDKIT_DATA_DIR) / "WCLData.plist";

// A world clock over the shipped cities, in Tokyo at 09:05:03 local time on 14 July 2015.
class WorldClockTest : public testing::Test {
protected:
    // The time source answers in UTC: 00:05:03 there is 09:05:03 in Tokyo, nine hours ahead.
    std::unique_ptr<WCLControll> start() {
        auto clock = std::make_unique<WCLControll>(
            defaults_, unlocalized, kCityData, [] { return QDateTime(QDate(2015, 7, 14), QTime(0, 5, 3), QTimeZone::utc()); },
            QTimeZone("Asia/Tokyo"));
        clock->awake();
        return clock;
    }
    // An empty string stands for a row whose indexes name no city.
    static QString cityOf(const WCLControll& clock, const AppointmentData& row) {
        const CityRecord* city = clock.city(row.areaIndex, row.cityIndex);
        return city ? city->englishCityName : QString();
    }
    MemoryDefaults defaults_;
};

TEST_F(WorldClockTest, SixDefaultRowsNameTheirCities) {
    auto clock = start();
    ASSERT_TRUE(clock->isLoaded());
    // The popup index counts every menu entry, area titles and separators included, so it differs
    // from the city index within an area.
    const struct { const char* city; int popupIndex; } expected[] = {
        {"Tokyo", 157}, {"London", 27}, {"Cairo", 63}, {"New York", 118}, {"Los Angeles", 114}, {"Honolulu", 221}};
    ASSERT_EQ(clock->appointments().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cityOf(*clock, clock->appointments()[i]), expected[i].city);
        EXPECT_EQ(clock->appointments()[i].popupIndex, expected[i].popupIndex);
    }
    EXPECT_EQ(clock->selectedRow(), -1);
    EXPECT_FALSE(clock->removeEnabled());
    const std::vector<CityMenuItem> menu = clock->cityMenu();
    EXPECT_EQ(menu[157].tag, 635);
    EXPECT_EQ(menu[221].tag, 803);
    EXPECT_TRUE(menu[1].enabled);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_TRUE(menu[51].separator);
}

TEST_F(WorldClockTest, RowsShowTimeDateAndHourDifference) {
    auto clock = start();
    const auto& rows = clock->appointments();
    EXPECT_EQ(rows[0].info, "09:05 AM\n07/14 (Tue)\n0.0 timeStr");
    // New York is at UTC-4 in July, so it is still 20:05 on the 13th, and the difference to Tokyo
    // is -4 - 9 = -13 hours.
    EXPECT_EQ(rows[3].info, "08:05 PM\n07/13 (Mon)\n-13.0 timeStr");  // New York in summer time
    EXPECT_EQ(clock->compareTime(rows[5]), "-19.0");                     // Honolulu
    AppointmentData adelaide;
    adelaide.areaIndex = 6;
    adelaide.cityIndex = 29;
    // Adelaide is at UTC+9:30 in July, which shows that half hours are kept.
    EXPECT_EQ(clock->compareTime(adelaide), "0.5");
    AppointmentData nowhere;
    nowhere.areaIndex = 9;
    // An area that does not exist yields no difference instead of failing.
    EXPECT_EQ(clock->compareTime(nowhere), "0.0");
    EXPECT_EQ(clock->baseCityDate().left(10), "2015. 7.14");
    EXPECT_TRUE(clock->baseCityDate().endsWith("  09:05:03 AM"));
}

TEST_F(WorldClockTest, SearchMatchesEnglishPrefixesInAnyCaseAndLocalPrefixes) {
    auto clock = start();
    // The match is made at the start of a name, so yo does not find Tokyo. English and local names
    // are searched separately: サン also finds サンパウロ, whose English name does not begin with san.
    const struct { const char* query; QStringList items; } cases[] = {
        {"tok", {"東京"}}, {"TOK", {"東京"}}, {"東", {"東京"}}, {"yo", {}}, {"new", {"ニューヨーク"}},
        {"san", {"サンフランシスコ", "サンティアゴ"}}, {"サン", {"サンクトペテルブルク", "サンフランシスコ", "サンティアゴ", "サンパウロ"}}};
    for (const auto& c : cases) {
        clock->setSearchText(QString::fromUtf8(c.query));
        clock->csDoSearch();
        EXPECT_EQ(clock->search().items, c.items) << c.query;
        EXPECT_EQ(clock->search().resultNum, QStringLiteral("%1 findCityText").arg(c.items.size()));
        EXPECT_EQ(clock->search().addEnabled, !c.items.isEmpty());
        if (c.items.isEmpty()) {
            // A failed search puts its message in the input field, so the text must be set again
            // before the next search.
            EXPECT_EQ(clock->search().inputText, "notFoundCityText");
            EXPECT_EQ(clock->search().cityName, "");
        } else {
            EXPECT_EQ(clock->search().cityName, c.items[0]);
        }
    }
    clock->setSearchText(QStringLiteral("tok"));
    clock->csDoSearch();
    EXPECT_EQ(clock->search().cityTime, "09:05 AM  07/14 (Tue)");
    // The search action that follows a choice does not search again.
    clock->csDoSearch();
    EXPECT_EQ(clock->search().items, QStringList{"東京"});
    // Adds the city chosen in the results as a new last row.
    clock->csAddCity();
    EXPECT_EQ(clock->appointments().size(), 7u);
    EXPECT_EQ(clock->appointments().back().popupIndex, 157);
}

TEST_F(WorldClockTest, RequestFromAnotherApplicationOpensTheSearch) {
    auto clock = start();
    clock->otherAppSearch(QStringLiteral("Tokyo"));
    EXPECT_TRUE(clock->search().open);
    EXPECT_EQ(clock->search().items, QStringList{"東京"});
    // The drawer stays open for a 2 and closes for a 0.
    clock->doCloseDrawer(2);
    EXPECT_TRUE(clock->search().open);
    clock->doCloseDrawer(0);
    EXPECT_FALSE(clock->search().open);
}

TEST_F(WorldClockTest, RowsAreLimitedToAThousandAndToAtLeastOne) {
    auto clock = start();
    while (clock->appointments().size() < 999)
        clock->addAppointment();
    EXPECT_TRUE(clock->addEnabled());
    clock->addAppointment();
    EXPECT_EQ(clock->appointments().size(), 1000u);
    EXPECT_FALSE(clock->addEnabled());
    // At a thousand rows a further call changes nothing, even when it is made directly and not
    // through the disabled button.
    clock->addAppointment();
    EXPECT_EQ(clock->appointments().size(), 1000u);
    clock->selectRow(999);
    clock->removeSelectedAppointment();
    EXPECT_TRUE(clock->addEnabled());

    defaults_.setValue("WCData", platform::PlistArray{platform::PlistDict{
                                     {"areaIndex", 4}, {"cityIndex", 34}, {"popupIndex", 118}, {"isSummerTime", true}}});
    auto single = start();
    ASSERT_EQ(single->appointments().size(), 1u);
    EXPECT_TRUE(single->appointments()[0].isSummerTime);
    single->selectRow(0);
    EXPECT_FALSE(single->removeEnabled());
    // The last remaining row is kept although it is selected.
    single->removeSelectedAppointment();
    EXPECT_EQ(single->appointments().size(), 1u);
}

TEST_F(WorldClockTest, CityChosenInARowIsStored) {
    auto clock = start();
    // The second argument is a menu index. Entry 0 is the title of the first area, so entry 35 is
    // city 34 of area 0.
    clock->chooseCity(1, 35);  // Paris
    EXPECT_EQ(cityOf(*clock, clock->appointments()[1]), "Paris");
    EXPECT_EQ(clock->mapSearchText(), "パリ");
    const platform::PlistValue& row = defaults_.value("WCData")->array()[1];
    EXPECT_EQ(row.integerAt("areaIndex"), 0);
    EXPECT_EQ(row.integerAt("cityIndex"), 34);
    EXPECT_EQ(row.integerAt("popupIndex"), 35);
    clock->chooseCity(1, 0);  // an area title: nothing
    EXPECT_EQ(clock->appointments()[1].popupIndex, 35);
}

TEST_F(WorldClockTest, MissingCityDataShowsTheLocalTime) {
    WCLControll clock(defaults_, unlocalized, std::filesystem::path(ORVANTIDE_TEST_DATA) / "missing.plist",
                      [] { return QDateTime(QDate(2015, 7, 14), QTime(0, 5, 3), QTimeZone::utc()); }, QTimeZone("Asia/Tokyo"));
    clock.awake();
    EXPECT_FALSE(clock.isLoaded());
    ASSERT_EQ(clock.appointments().size(), 6u);
    // Row 3 would be New York, but with no city data it falls back to the local zone and a
    // difference of zero.
    EXPECT_EQ(clock.appointments()[3].info, "09:05 AM\n07/14 (Tue)\n0.0 timeStr");
    clock.setSearchText(QStringLiteral("tok"));
    clock.csDoSearch();
    EXPECT_TRUE(clock.search().items.isEmpty());
}

TEST_F(WorldClockTest, MapSearchIsEncodedAndGoesToTheChosenBrowser) {
    auto clock = start();
    std::vector<std::pair<QString, bool>> opened;
    QObject::connect(clock.get(), &WCLControll::openInBrowser,
                     [&](const QString& url, bool maker) { opened.emplace_back(url, maker); });
    // Outer blanks are trimmed and the rest is percent-encoded. A bare ampersand would end the q
    // parameter, so it has to become %26.
    clock->setMapSearchText(QStringLiteral("  Rue de Rivoli \"&\" Paris "));
    clock->searchMap();
    clock->setBrowser(1);
    clock->setMapSearchText(QStringLiteral("東京"));
    clock->searchMap();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "https://maps.google.com/maps?f=q&hl=en&geocode=&q=Rue%20de%20Rivoli%20%22%26%22%20Paris");
    EXPECT_TRUE(opened[0].second);
    // Each of the two characters is three bytes in UTF-8, hence six escapes.
    EXPECT_EQ(opened[1].first, "https://maps.google.com/maps?f=q&hl=en&geocode=&q=%E6%9D%B1%E4%BA%AC");
    EXPECT_FALSE(opened[1].second);
    EXPECT_EQ(*defaults_.value("WCBrowser"), platform::PlistValue(1));
    // A new clock over the same defaults picks up the stored browser choice.
    EXPECT_EQ(start()->browserTag(), 1);
}

}  // namespace
}  // namespace handkit
