/*
 * Checks how dictionary names are sorted into numeric types, turned into display names and
 * rewritten for the service, and how dictionary calls report success and failure. The server tests
 * queue a canned envelope in FakeService, make one client call, then compare its return value or
 * read the body that was sent. Replies must therefore be queued before the call that uses them.
 * The account value is shared between living dictionary objects, so the order in which objects are
 * built and destroyed matters to the last test.
 */
#include "TestSupport.h"

#include "translate/client/QKTDictionary.h"
#include "translate/client/QKTStyle.h"

#include <gtest/gtest.h>

using namespace translate;
using namespace translate::testing;

namespace {

// Cuts out the text between the first opening and closing udName tags. The 8 is the length of the
// opening tag. Neither search is checked, so the body must hold both tags.
std::string udNameOf(const std::string& body) {
    auto begin = body.find("<udName>") + 8;
    return body.substr(begin, body.find("</udName>") - begin);
}

}  // namespace

TEST(DictionaryClasses, EnglishToJapaneseIdentifiers) {
    // The rows sit on the edges of the ranges: 997 is still type 2 and 998 is 0, and 30000 is 3
    // while 30001 is 5. 352 lies between 100 and 997 yet counts as type 1, so it has to be matched
    // apart from that range.
    const struct {
        int id;
        int type;
    } cases[] = {{352, 1}, {99, 1},    {1, 1},     {0, 0},     {-5, 0},    {100, 2},  {997, 2},
                 {998, 0}, {999, 0},   {1000, 4},  {4999, 4},  {5000, 0},  {9999, 0}, {10000, 3},
                 {30000, 3}, {30001, 5}, {30002, 5}, {30003, 0}, {dtMissWord, 0}};
    for (const auto& c : cases) EXPECT_EQ(QKTStyle::ejDictType(c.id), c.type) << c.id;
    EXPECT_EQ(dtMissWord, 99999);
}

TEST(DictionaryClasses, JapaneseToEnglishUrls) {
    EXPECT_EQ(QKTStyle::jeDictType("builtin://Orvantide J to E Dictionary.sdje"), 6);
    EXPECT_EQ(QKTStyle::jeDictType("builtin://x_user1.lpuje"), 6);
    EXPECT_EQ(QKTStyle::jeDictType("file:///ABC_user1.lpuje"), 8);
    EXPECT_EQ(QKTStyle::jeDictType("file:///LSjat01.lptje"), 7);
}

TEST(DictionaryNames, DisplayNamesOfJapaneseToEnglishDictionaries) {
    FakeService service;
    QKTStyle general(kAccount);
    const struct {
        const char* name;
        std::optional<std::string> display;
    } generalCases[] = {
        {"builtin://Orvantide J to E Dictionary.sdje", "System dictionary (J to E)"},
        {"file:///AB12CD34EF56_user1.lpuje", "User dictionary (J to E)"},
        {"file:///phjat10.lptje", "Pharmacology"},  // other case, second entry
        {"file:///+PharmNames.dic", "Pharmacology"},
        {"MBjat01", "Medical Basic Terms"},
        {"file:///nothing.lptje", std::nullopt},
    };
    for (const auto& c : generalCases) EXPECT_EQ(general.localDictName(c.name), c.display) << c.name;

    // With true as the second argument the MBjat01 file is shown as Medical Dictionary I, while
    // the general style above gives Medical Basic Terms for the bare name.
    QKTStyle medical(kAccount, true);
    EXPECT_EQ(medical.localDictName("file:///MBjat01.lptje"), "Medical Dictionary I");
    EXPECT_EQ(medical.localDictName("file:///MAjau01.lptje"), "Medical Dictionary II");
    EXPECT_EQ(medical.localDictName("file:///LSjat01.lptje"), "Life Science");
}

TEST(ServerDictionaries, NamesCarryTheAccountWithoutDashes) {
    FakeService service;
    QKTDictionary dictionary(kAccount);
    QKTStyle style(kAccount, true);
    const std::string update = FakeService::envelope("QKOUpdateUsrDicEntry",
                                                     {{"QKOUpdateUsrDicEntryResult", "0"}, {"lastUpdate", "1700"}});
    service.reply(update);
    EXPECT_EQ(dictionary.addEntry("<DictEntryExportData/>", "M_0001.jud2"), "1700");
    // Entry calls send the name with the account stripped of dashes in front and .jud2 turned into
    // .lpuje. createUsrDic below keeps .jud2.
    EXPECT_EQ(udNameOf(service.lastBody()), "file://AB12CD34EF56_M_0001.lpuje");
    // Only the name loses the dashes; the serial number is sent with them.
    EXPECT_NE(service.lastBody().find("<strSerialNo>AB12-CD34-EF56</strSerialNo>"), std::string::npos);
    EXPECT_NE(service.lastBody().find("<orgUdXml></orgUdXml><newUdXml>&lt;DictEntryExportData/&gt;</newUdXml>"),
              std::string::npos);
    service.reply(update);
    // Adding leaves the old entry empty and fills the new one; deleting does the reverse.
    dictionary.delEntry("<E/>", "M_0001.jud2");
    EXPECT_NE(service.lastBody().find("<orgUdXml>&lt;E/&gt;</orgUdXml><newUdXml></newUdXml>"), std::string::npos);

    service.reply(FakeService::envelope("QKOCreateUsrDic", {{"QKOCreateUsrDicResult", "0"}, {"lastUpdate", "1800"}}));
    EXPECT_EQ(style.createUsrDic("M_0001.jud2"), "1800");
    EXPECT_EQ(udNameOf(service.lastBody()), "file://AB12CD34EF56_M_0001.jud2");
    service.reply(FakeService::envelope("QKODeleteUsrDic", {{"QKODeleteUsrDicResult", "0"}, {"rtnMsg", "deleted"}}));
    EXPECT_EQ(style.deleteUsrDic("M_0001.jud2"), "deleted");
}

TEST(ServerDictionaries, FailuresCarryTheMarker) {
    FakeService service;
    QKTDictionary dictionary(kAccount);
    // A non-zero code gives the message followed by the code in the marker, so "gone" with 2 reads
    // gone**(2), and an empty or absent message leaves the marker alone. Code 0 without a payload
    // gives nothing, as does no reply.
    const struct {
        std::optional<std::string> reply;
        std::optional<std::string> result;
    } cases[] = {
        {FakeService::envelope("QKOExportUsrDic", {{"QKOExportUsrDicResult", "5"}, {"udXml", ""}}), "**(5)"},
        {FakeService::envelope("QKOExportUsrDic", {{"QKOExportUsrDicResult", "2"}, {"udXml", "gone"}}), "gone**(2)"},
        {FakeService::envelope("QKOExportUsrDic", {{"QKOExportUsrDicResult", "2"}}), "**(2)"},
        {FakeService::envelope("QKOExportUsrDic", {{"QKOExportUsrDicResult", "0"}}), std::nullopt},
        {FakeService::envelope("QKOExportUsrDic", {{"QKOExportUsrDicResult", "0"}, {"udXml", "&lt;D/&gt;"}}), "<D/>"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Queued as an optional, so that the last row can stand for no reply at all.
        service.transport().replies.push_back(c.reply);
        EXPECT_EQ(dictionary.exportUsrDic("M_0003.jud2"), c.result);
    }
    service.reply(FakeService::envelope("QKOImportUsrDic", {{"QKOImportUsrDicResult", "3"}, {"errXml", "bad"}}));
    EXPECT_EQ(dictionary.importUsrDic("<D/>", "M_0003.jud2"), "bad**(3)");
    service.reply(FakeService::envelope("QKOGetUsrDicLastUpdate", {{"QKOGetUsrDicLastUpdateResult", "0"}, {"lastUpdate", "0x10"}}));
    // The time comes back as the text received, not converted to a number.
    EXPECT_EQ(dictionary.getUsrDicLastUpdate("M_0003.jud2"), "0x10");
}

TEST(ServerDictionaries, AccountValuesLiveAsLongAsTheirInstances) {
    FakeService service;
    {
        QKTDictionary first("aa-11");
        QKTDictionary second("bb-22");
        // The first living instance settles the account: second was given bb-22 but reports the
        // value of first. Once both are gone at the end of the block, third brings in its own.
        EXPECT_EQ(second.accountValue(), "AA-11");
    }
    QKTDictionary third("cc-33");
    EXPECT_EQ(third.accountValue(), "CC-33");
    EXPECT_EQ(third.serverName("Local.jud2"), "file://CC33_Local.lpuje");
}
