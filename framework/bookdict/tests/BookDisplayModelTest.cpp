// The display side of the book engine: special-character tables, hit records, the browser's
// preferences and cipher, the book manager over the sample books, and the entry body model.
#include "framework/bookdict/EngineDictionary.h"
#include "framework/bookdict/EntryRenderer.h"
#include "framework/bookdict/Gai2Uni.h"
#include "framework/bookdict/QkedModule.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/bookdict/tests/TestBooks.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace bookdict;
using bookdict::test::TempDir;
using bookdict::test::units;

namespace {

std::filesystem::path samplePreferences() {
    return platform::resolveInstallPath(
        "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist");
}

std::string u8(const std::u16string& s) { return platform::utf16ToUtf8(s); }

}  // namespace

// A record holds the code, its character and an alternate. Narrow and wide codes are looked up
// apart, and a code listed twice answers from its first record: 0xA122 gives 0x2665, not 0x1234,
// though both records are counted.
TEST(GaijiTable, BothRecordFormsAnswerAlikeAndTheFirstRecordWins) {
    TempDir dir;
    std::vector<unitable::Record> narrow{{0xA121, 0x0041, 0}}, wide{{0xA122, 0x2665, 0x2661}, {0xA122, 0x1234, 0}};
    for (bool v2 : {false, true}) {
        auto file = dir.path() / (v2 ? "v2.UNI" : "v1.UNI");
        writeUniFile(file, narrow, wide, v2);
        Gai2Uni t;
        t.initUniPath(file);
        EXPECT_EQ(t.narrowCount(), 1);
        EXPECT_EQ(t.wideCount(), 2);
        EXPECT_EQ(t.map2Uni(0xA122, true), 0x2665u);
        EXPECT_EQ(t.map2AltUni(0xA122, true), 0x2661u);
        EXPECT_EQ(t.map2Uni(0xA121, false), 0x41u);
        EXPECT_EQ(t.map2Uni(0xA121, true), 0u);
    }
    // A table whose file does not exist can still be asked, and answers 0 just as for an unlisted
    // code.
    Gai2Uni missing;
    missing.initUniPath(dir.path() / "none.UNI");
    EXPECT_EQ(missing.map2Uni(0xA121, true), 0u);
}

// An escape is a run of hex digits between 0x1F0B and 0x1F0C. The digits may be two-byte JIS
// characters (0x2333 is "3") or plain values (0x0032 is "2"). A code point past 0xFFFF comes back
// as a surrogate pair in one word: 20B9F - 10000 = 10B9F, whose top ten bits 0x42 give D842 and
// low ten bits 0x39F give DF9F.
TEST(GaijiTable, InlineEscapes) {
    Gai2Uni t;
    struct Case { std::string bytes; uint32_t value; uint32_t endPos; };
    const Case cases[] = {
        {units({0x1F0B, 0x2333, 0x2330, 0x2334, 0x2332, 0x1F0C}), 0x3042, 10},
        {units({0x1F0B, 0x0032, 0x0030, 0x0042, 0x0039, 0x0046, 0x1F0C}), 0xD842DF9F, 12},
        {units({0x2330, 0x1F0C}), 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t pos = 0;
        EXPECT_EQ(t.makeUnicode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), pos), c.value);
        // On success the position is left on the closing 0x1F0C, not after it: six units take 12
        // bytes and the closing one starts at 10. Without an opening code the position does not
        // move.
        EXPECT_EQ(pos, c.endPos);
    }
    EXPECT_EQ(allocUni2Str(0xD842DF9F).size(), 2u);
    EXPECT_TRUE(allocUni2Str(0).empty());
    EXPECT_EQ(t.makeUnicodeTelmisco5("20B9F"), 0xD842DF9Fu);
}

TEST(EntryRecords, HitArchiveEqualityAndMenus) {
    WordData w;
    platform::PlistDict info{{"Name", platform::PlistValue("MEDICAL")}};
    w.setData(units({0x2422}), info, {3, 40}, {});
    w.setScrollY("120");
    WordData back = WordData::decode(platform::parsePlist(platform::toXmlPlist(w.encode())));
    // The scroll position is not carried through the archive: the decoded record answers "0" after
    // "120" was set, and the two records still compare equal.
    EXPECT_TRUE(back == w);
    EXPECT_EQ(back.scrollY(), "0");
    EXPECT_EQ(back.dicInfo(), info);
    WordData other;
    other.setData(units({0x2422}), info, {3, 42}, {});
    // Same word and book, but offset 42 instead of 40: the position is part of equality.
    EXPECT_FALSE(other == w);
    platform::PlistValue wrongVersion = w.encode();
    wrongVersion["WordDataVersion"] = 9;
    // A version the decoder does not accept raises an exception, so code that decodes stored
    // records has to be ready for one.
    EXPECT_THROW(WordData::decode(wrongVersion), std::runtime_error);

    struct Case { platform::PlistArray menu; bool menuData, drumel; };
    // In these cases an entry other than the QKDrumelHyakka marker makes the record a menu; the
    // marker alone sets only its own flag, and an empty array sets neither.
    const Case cases[] = {
        {{}, false, false},
        {{platform::PlistValue(QKDrumelHyakka)}, false, true},
        {{platform::PlistValue(QKDrumelHyakka), platform::PlistValue(1)}, true, true},
        {{platform::PlistValue(7)}, true, false},
    };
    for (const auto& c : cases) {
        WordData m;
        m.setData("", {}, {}, c.menu);
        EXPECT_EQ(m.isMenuData(), c.menuData);
        EXPECT_EQ(m.isDrumelHyakka(), c.drumel);
    }
}

TEST(EntryRecords, HeadwordText) {
    WordData w;
    w.setData(units({0x2422, 0xA121, 0x1F04, 0x2341, 0xA121, 0x1F05, 0x2126}), {}, {}, {});
    // Without a table the gaiji 0xA121 becomes a number sign, wide outside and narrow between
    // 0x1F04 and 0x1F05, and 0x2126 stays a middle dot.
    EXPECT_EQ(u8(w.allocStringOnly()), "あ＃A#・");
    Gai2Uni t;
    int count = 0;
    WordData esc;
    esc.setData(units({0x2422, 0x1F0B, 0x0032, 0x0030, 0x0042, 0x0039, 0x0046, 0x1F0C, 0x2126, 0x2424}), {}, {}, {});
    // With a table passed, 0x2126 turns into a space and the escape into its character. The count
    // is in UTF-16 units: 1 + 2 for the surrogate pair + 1 + 1 = 5.
    EXPECT_EQ(u8(esc.allocStringOnly(&t, &count)), "あ\xF0\xA0\xAE\x9F い");
    EXPECT_EQ(count, 5);
    WordData empty;
    EXPECT_TRUE(empty.allocStringOnly(&t, &count).empty());
    WordData longWord;
    std::string many;
    for (int i = 0; i < 600; ++i) many += units({0x2422});
    longWord.setData(many, {}, {}, {});
    // The text is cut at 512 units, so 600 characters lose the last 88.
    EXPECT_EQ(longWord.allocStringOnly().size(), 512u);
}

TEST(EntryRecords, RunsAndFitting) {
    FontData f;
    f.setFont(FontData::Emphasis, 10, 4);
    // Only the start of the run is known at this point: its length is still 0, and the third
    // argument, 4, is not a length.
    EXPECT_EQ(f.getRange(), (std::pair<uint32_t, uint32_t>{10, 0}));
    f.setParagraph(3, 0, 5);
    EXPECT_EQ(f.getIndent(), 20.0f);
    // Images shrink to fit with their proportions kept, but are not enlarged: 200x100 scales by
    // 0.25 to 50x25, while 40x30 already fits and stays as it is.
    EXPECT_EQ(ThumbnailRect::thumbnailRect({200, 100}, {50, 50}), (SizeF{50, 25}));
    EXPECT_EQ(ThumbnailRect::thumbnailRect({40, 30}, {50, 50}), (SizeF{40, 30}));
    EXPECT_EQ(ThumbnailRect::thumbnailRect({50, 100}, {50, 50}), (SizeF{25, 50}));
    // Scaled by 0.5 to 100x50 and centred in the square: (100 - 50) / 2 = 25 from the top.
    EXPECT_EQ(ThumbnailRect::area({200, 100}, {0, 0, 100, 100}), (RectF{0, 25, 100, 50}));
}

TEST(BrowserPreferences, ListColoursAndLimit) {
    EXPECT_EQ(QkedModule::stringToColor("1 0 0 1"), (RGBA{1, 0, 0, 1}));
    // A colour needs all four components; with three there is no result rather than an assumed
    // alpha.
    EXPECT_FALSE(QkedModule::stringToColor("1 0 0"));
    QkedModule sample(samplePreferences());
    auto list = sample.loadDictListWithPlist();
    ASSERT_TRUE(list);
    EXPECT_GE(list->size(), 4u);
    EXPECT_EQ(sample.referenceMaxCount(), 200);
    EXPECT_EQ(sample.headColor(), (RGBA{0, 0, 0.6, 1}));

    // A file with nothing but an empty list brings out the defaults: a limit of 400 and a pure
    // blue heading, where the sample file gives 200 and a darker blue.
    TempDir dir;
    auto bare = dir.path() / "bare.plist";
    platform::PlistValue v;
    v["DictList"] = platform::PlistArray{};
    platform::writePlistFile(bare, v);
    QkedModule plain(bare);
    ASSERT_TRUE(plain.loadDictListWithPlist());
    EXPECT_EQ(plain.referenceMaxCount(), 400);
    EXPECT_EQ(plain.headColor(), (RGBA{0, 0, 1, 1}));

    // An empty list counts as loaded, but a missing DictList key or a missing file does not.
    platform::writePlistFile(dir.path() / "nolist.plist", platform::PlistValue(platform::PlistDict{}));
    EXPECT_FALSE(QkedModule(dir.path() / "nolist.plist").loadDictListWithPlist());
    EXPECT_FALSE(QkedModule(dir.path() / "absent.plist").loadDictListWithPlist());
}

TEST(BrowserPreferences, MissingPluginGivesNoConverter) {
    TempDir dir;
    ZelkoQkedPlugin plugins(dir.path());
    // Starts as true so that the check below proves the call cleared it.
    bool already = true;
    EXPECT_EQ(plugins.pluginWithDictName("MEDICAL", 0x1102, &already), nullptr);
    EXPECT_FALSE(already);
    EXPECT_EQ(plugins.pluginWithDictID(0x1102), nullptr);
}

TEST(BrowserPreferences, PluginLoadsOnceAndAnswersByID) {
    ZelkoQkedPlugin plugins(BOOKDICT_TEST_PLUGINS);
    // Asking by ID loads nothing: the answer is null until a lookup by name has loaded the plug-in
    // under that ID, after which both lookups return the same object.
    EXPECT_EQ(plugins.pluginWithDictID(0x1102), nullptr);
    bool already = true;
    QkedConverter* first = plugins.pluginWithDictName("MEDICAL", 0x1102, &already);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(already);
    EXPECT_EQ(plugins.pluginWithDictName("MEDICAL", 0x1102, &already), first);
    EXPECT_TRUE(already);
    EXPECT_EQ(plugins.pluginWithDictID(0x1102), first);
    uint32_t block = 0, offset = 0;
    plugins.findHonbunDicID(0x1102, "abc", block, offset);
    EXPECT_EQ(block, 3u);
    EXPECT_EQ(offset, 7u);
}

TEST(Cipher, RoundTripAndWrongKey) {
    QKEDCipher c;
    c.setCipherKey("orvantide");
    auto sealed = c.encrypt("secret body text");
    ASSERT_TRUE(sealed);
    EXPECT_NE(*sealed, "secret body text");
    EXPECT_EQ(c.decrypt(*sealed), std::optional<std::string>("secret body text"));
    QKEDCipher other;
    other.setCipherKey("another");
    auto wrong = other.decrypt(*sealed);
    // Decrypting with another key may fail or may give other bytes; either outcome is accepted, as
    // long as the original text does not come back.
    EXPECT_TRUE(!wrong || *wrong != "secret body text");
    EXPECT_FALSE(c.decrypt("short"));
    auto stored = QKEDCipher::encryptSKey("KEY123");
    // The stored form is longer than the key, 15 bytes for 6 characters, and is read back without
    // a cipher object or a key set on one.
    EXPECT_EQ(stored.size(), 15u);
    EXPECT_EQ(QKEDCipher::decryptSKey(stored), "KEY123");
}

TEST(BookManager, OpensSampleBooksByNameOnce) {
    TempDir dir;
    auto s = ZelkoQkedEngine::defaultSettings(dir.path() / "QKED", dir.path() / "Caches");
    s.browserPreferences = samplePreferences();
    ZelkoQkedEngine manager(s);
    SDICHANDLE h = manager.loadEngine("MEDICAL");
    ASSERT_NE(h, nullptr);
    // A book already open is not opened again: the same handle comes back, and the engine
    // dictionary finds it by the ID read from that handle.
    EXPECT_EQ(manager.loadEngine("MEDICAL"), h);
    EXPECT_EQ(manager.engineDictionary().engineWithDicID(SDicGetDicID(h)), h);
    EXPECT_EQ(manager.engineDictionary().dictName(SDicGetDicID(h)), "MEDICAL");
    Gai2Uni* table = manager.loadGai2Uni(h);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->map2Uni(0xA122, true), 0x2665u);
    EXPECT_EQ(manager.loadEngine("NO SUCH BOOK"), nullptr);
    EXPECT_TRUE(manager.isGroup("EXAMPLES"));
    EXPECT_FALSE(manager.isGroup("MEDICAL"));
    EXPECT_FALSE(manager.existTavmed20());

    auto body = manager.lookupQKED("心筋梗塞", false, "MEDICAL");
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->body.empty());
    auto head = manager.lookupQKED("心筋梗塞", true, "MEDICAL");
    ASSERT_TRUE(head);
    // A word the book does not have gives an empty result, not an entry with an empty body.
    EXPECT_FALSE(manager.lookupQKED("存在しない語", false, "MEDICAL"));
}

TEST(BookManager, KeywordQueries) {
    std::string q;
    EXPECT_FALSE(ZelkoQkedEngine::makeKeywordQuery("", q, 0));
    ASSERT_TRUE(ZelkoQkedEngine::makeKeywordQuery("ab", q, 5));
    // The query is a two-byte prefix, then each letter as a two-byte JIS character ("a" is 0x23
    // 0x61), then a single zero byte. The prefix depends on the last argument: its second byte is
    // 0x21 for 5 here and 0x23 for 1 below.
    EXPECT_EQ(q, std::string("\x22\x21\x23\x61\x23\x62", 6) + '\0');
    ASSERT_TRUE(ZelkoQkedEngine::makeKeywordQuery(std::string(60, 'a'), q, 1));
    // Letters are cut at 100 bytes, so 50 of the 60 remain between the prefix and the closing
    // zero.
    EXPECT_EQ(q.size(), 2u + 100u + 1u);
    EXPECT_EQ(q[1], '\x23');
}

TEST(EntryBodyModel, RunsLinksAndText) {
    RenderColors colours;
    RenderMetrics metrics;
    struct Case { const char* what; std::string body; const char* text; };
    // Reference: arrow in the body is dropped; heading with a subscript; three menu items;
    // a URL with visible text; markup characters stay text.
    std::string ref = units({0x1F42, 0x222A, 0x2422, 0x1F62}) + std::string("\x00\x00\x00\x12\x00\x34", 6);
    RenderedEntry r = renderEntryBody(nullptr, reinterpret_cast<const uint8_t*>(ref.data()), ref.size(), {}, nullptr,
                                      colours, metrics);
    // The arrow shown is the renderer's own, and it belongs to the link: range 0 to 2 covers it
    // and the one letter.
    EXPECT_EQ(u8(r.text), "→あ");
    ASSERT_EQ(r.links.size(), 1u);
    EXPECT_TRUE(r.links[0].isHonbun());
    EXPECT_EQ(r.links[0].range(), (std::pair<uint32_t, uint32_t>{0, 2}));
    // The target follows the closing 0x1F62 as six bytes of packed decimal, four for the block and
    // two for the offset, so 0x12 reads as 12 and 0x34 as 34.
    EXPECT_EQ(r.links[0].block(), 12u);
    EXPECT_EQ(r.links[0].offset(), 34u);

    std::string head = units({0x1F41, 0x0000, 0x2422, 0x1F06, 0x2331, 0x1F07, 0x2424, 0x1F61});
    r = renderEntryBody(nullptr, reinterpret_cast<const uint8_t*>(head.data()), head.size(), {}, nullptr, colours,
                        metrics);
    // The subscript splits the heading: one character before it, the subscript itself, and a new
    // heading run that starts at 2 with length 1.
    ASSERT_EQ(r.styleRuns.size(), 3u);
    EXPECT_EQ(r.styleRuns[0].getType(), FontData::Head);
    EXPECT_EQ(r.styleRuns[1].getType(), FontData::SubHead);
    EXPECT_EQ(r.styleRuns[2].getType(), FontData::Head);
    EXPECT_EQ(r.styleRuns[2].getRange(), (std::pair<uint32_t, uint32_t>{2, 1}));

    // The three items share one address, so the numbers 1 to 3 can only come from their order in
    // the body.
    std::string addr("\x00\x00\x00\x01\x00\x00", 6);
    std::string menu;
    for (int i = 0; i < 3; ++i) menu += units({0x1F43, 0x2422, 0x1F63}) + addr;
    r = renderEntryBody(nullptr, reinterpret_cast<const uint8_t*>(menu.data()), menu.size(), {}, nullptr, colours,
                        metrics);
    ASSERT_EQ(r.links.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.links[std::size_t(i)].number(), i + 1);

    // Text before 0x1F0A is what the reader sees; the narrow characters after it, up to 0x1F5B,
    // become the link's address and stay out of the text.
    std::string url = units({0x1F3B, 0x2422, 0x1F0A, 0x1F04, 0x2378, 0x213F, 0x2379, 0x1F05, 0x1F5B});
    r = renderEntryBody(nullptr, reinterpret_cast<const uint8_t*>(url.data()), url.size(), {}, nullptr, colours,
                        metrics);
    EXPECT_EQ(u8(r.text), "あ");
    ASSERT_EQ(r.links.size(), 1u);
    EXPECT_TRUE(r.links[0].isURL());
    EXPECT_EQ(r.links[0].url(), "x/y");

    std::string markup = units({0x1F04, 0x2163, 0x2362, 0x2164, 0x1F05});  // "<b>" in narrow letters
    r = renderEntryBody(nullptr, reinterpret_cast<const uint8_t*>(markup.data()), markup.size(), {}, nullptr, colours,
                        metrics);
    EXPECT_EQ(u8(r.text), "<b>");

    std::string open = units({0x1F41, 0x0000, 0x2422});
    r = renderEntryBody(nullptr, reinterpret_cast<const uint8_t*>(open.data()), open.size(), {}, nullptr, colours,
                        metrics);
    // A heading run is recorded only when its closing 0x1F61 arrives, so a body that ends early
    // leaves no run behind.
    EXPECT_TRUE(r.styleRuns.empty());
}
