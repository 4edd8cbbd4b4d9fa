/*
 * Writes small books into a temporary folder, opens them and checks which entries come back for a
 * query. The mark that starts a query picks the kind of search, such as ◆ for whole keys, □ for
 * prefixes and ■ for endings. A Book writes its entries first, because the index sections that a
 * test then adds need the entries' addresses. Only after that is the book finished, opened and
 * searched. The last test also edits finished index pages and checks the error code and the file
 * named for the damage.
 */
#include "TestBooks.h"

#include "framework/bookdict/BookLayout.h"
#include "platform/ByteCursor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace bookdict;
using namespace bookdict::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

// A book whose entries are the given headwords; `indexes` adds index sections given the
// entries' addresses.
struct Book {
    // Members are destroyed in reverse order, so the open book goes before the folder object that
    // it was opened from.
    TempDir dir;
    std::vector<_SDICADDRESS> at;
    std::unique_ptr<CSPrivateDicV2> book;

    // The body text is laid out from w.nextBlock(), so HONMON has to be the first section added; a
    // section put before it would shift the blocks and make the addresses in `at` wrong. The
    // callback therefore runs after it and before finish().
    Book(const std::vector<std::string>& heads,
         const std::function<void(writer::BookWriter&, const std::vector<_SDICADDRESS>&)>& indexes, uint32_t id = 7) {
        writer::BookWriter w(dir.path());
        w.bookID = id;
        writer::BodyText body(w.nextBlock());
        body.unit(0x1F02);
        for (const auto& h : heads) at.push_back(body.entry(writer::bookText(h), {jis("本文")}));
        body.unit(0x1F03);
        w.addSection(0x0000, "HONMON", body.bytes());
        indexes(w, at);
        book = openBook(w.finish());
    }
    // Pass rc when the test is about the error code; the returned headwords can then be ignored.
    std::vector<std::string> find(std::string_view query, uint32_t* rc = nullptr) {
        return headwords(*book, search(*book, query, rc));
    }
};

// Pairs keys[i] with at[i], so the two lists run in parallel and keys may not be longer than at.
// An empty key skips its entry, which lets several indexes of one book cover different entries.
writer::IndexSpec index(uint8_t kind, writer::PageForm form, const std::vector<std::string>& keys,
                        const std::vector<_SDICADDRESS>& at, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0) {
    writer::IndexSpec s;
    s.kind = kind;
    s.form = form;
    s.flagsA = a, s.flagsB = b, s.flagsC = c;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].empty()) s.keys.push_back({jis(keys[i]), at[i], at[i], jis(keys[i])});
    return s;
}

// Writes i as three base-15 digits, one kana each, and adds ん when i is a multiple of 7: 16 gives
// あいい, 7 gives ああくん. The three kana start over at 15 * 15 * 15 = 3375, above the 3000 and 1500
// asked for here. Below that the keys rise in kana order.
std::vector<std::string> generatedKana(std::size_t n) {
    const char* kana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ"};
    std::vector<std::string> out;
    for (std::size_t i = 0; out.size() < n; ++i)
        out.push_back(std::string(kana[i / 225 % 15]) + kana[i / 15 % 15] + kana[i % 15] + (i % 7 ? "" : "ん"));
    return out;
}

}  // namespace

TEST(IndexSearch, EveryPlainPageFormOverManyLevels) {
    auto keys = generatedKana(3000);
    for (auto form : {writer::PageForm::Fixed, writer::PageForm::OwnLength, writer::PageForm::Grouped}) {
        for (uint8_t kind : {0x30, 0x90, 0x91}) {
            Book b(keys, [&](writer::BookWriter& w, const auto& at) { w.addIndex("IDX", index(kind, form, keys, at)); });
            const char* marker = kind == 0x30 ? "◆" : "□";
            // Takes the first and last key and some between; 0 and 7 are multiples of 7 and so
            // test the longer keys ending in ん.
            for (std::size_t i : {0u, 1u, 7u, 1234u, 2999u}) {
                std::string q = marker + keys[i];
                auto found = b.find(q);
                EXPECT_THAT(found, ::testing::Contains(keys[i])) << q << " form " << int(form) << " kind " << int(kind);
                // A whole-key search must give one entry, while the prefix kinds are only required
                // to include it.
                if (kind == 0x30) {
                    EXPECT_EQ(found.size(), 1u) << q;
                }
            }
            // A prefix shared by 15 * 15 keys (and their ん forms).
            if (kind != 0x30) {
                auto found = b.find(std::string(marker) + "か");
                std::size_t expected = 0;
                // rfind with position 0 is a starts-with test. か is digit 5, so the matches are i
                // = 1125 to 1349, 225 keys.
                for (const auto& k : keys) expected += k.rfind("か", 0) == 0;
                EXPECT_EQ(found.size(), expected);
            }
        }
    }
}

TEST(IndexSearch, KeyNormalisationFollowsTheIndexFlags) {
    std::vector<std::string> heads = {"APPLE", "Apricot", "がっこう", "かつこう", "カキ", "かきごおり", "ぱん"};
    Book folded(heads, [&](writer::BookWriter& w, const auto& at) {
        // The Latin heads are only in this index, so the ◆apple query below cannot be answered by
        // the 0x30 index.
        w.addIndex("A", index(0x92, writer::PageForm::OwnLength, {"APPLE", "Apricot", "", "", "", "", ""}, at));
        w.addIndex("K", index(0x30, writer::PageForm::OwnLength, {"", "", "がっこう", "かつこう", "カキ", "かきごおり", "ぱん"}, at));
        w.addIndex("F", index(0x90, writer::PageForm::OwnLength, {"", "", "がっこう", "かつこう", "カキ", "かきごおり", "ぱん"}, at));
    });
    EXPECT_THAT(folded.find("□ap"), UnorderedElementsAre("APPLE", "Apricot"));
    EXPECT_THAT(folded.find("◆apple"), ElementsAre("APPLE"));  // exact via the forward index
    // Voicing and small kana fold away: が becomes か and っ becomes つ, so both words share one key
    // and either spelling finds both.
    EXPECT_THAT(folded.find("◆がっこう"), UnorderedElementsAre("がっこう", "かつこう"));
    EXPECT_THAT(folded.find("◆かつこう"), UnorderedElementsAre("がっこう", "かつこう"));
    // Katakana folds to hiragana, yet かきごおり stays out because the whole key must match.
    EXPECT_THAT(folded.find("◆かき"), ElementsAre("カキ"));
    EXPECT_THAT(folded.find("□かき"), UnorderedElementsAre("カキ", "かきごおり"));
    EXPECT_THAT(folded.find("◆はん"), ElementsAre("ぱん"));
    EXPECT_THAT(folded.find("◆か・き"), ElementsAre("カキ"));  // the middle dot is dropped

    // Every folding switched off: voicing, small kana and katakana stay apart.
    Book exact(heads, [&](writer::BookWriter& w, const auto& at) {
        // The heads and keys are those of the folded book and only the flag bytes differ, so the
        // different answers below come from the flags stored with the index.
        w.addIndex("K", index(0x30, writer::PageForm::OwnLength, {"", "", "がっこう", "かつこう", "カキ", "かきごおり", "ぱん"}, at,
                              0x55, 0x55, 0x55));
    });
    EXPECT_THAT(exact.find("◆がっこう"), ElementsAre("がっこう"));
    EXPECT_THAT(exact.find("◆はん"), IsEmpty());
    EXPECT_THAT(exact.find("◆カキ"), ElementsAre("カキ"));
    EXPECT_THAT(exact.find("◆かき"), IsEmpty());
}

TEST(IndexSearch, BackwardSearchRepeatsALeadingLongVowel) {
    std::vector<std::string> heads = {"カー", "キー", "クー", "ケー", "コー", "サン"};
    Book b(heads, [&](writer::BookWriter& w, const auto& at) {
        w.addIndex("B", index(0x70, writer::PageForm::Grouped, heads, at));
    });
    // The five matching heads have a different vowel each before ー, so a search that covered fewer
    // vowels would lose some of them. サン does not end in ー and stays out.
    EXPECT_THAT(b.find("■ー"), UnorderedElementsAre("カー", "キー", "クー", "ケー", "コー"));
    EXPECT_THAT(b.find("■キー"), ElementsAre("キー"));
    EXPECT_THAT(b.find("■ン"), ElementsAre("サン"));
}

TEST(IndexSearch, GroupedEntriesKeepTheirRawKeys) {
    // かき and かぎ normalise alike; their group members answer only their own raw key.
    std::vector<std::string> heads = {"かき", "かぎ", "カキ", "さけ"};
    Book b(heads, [&](writer::BookWriter& w, const auto& at) {
        w.addIndex("F", index(0x90, writer::PageForm::Grouped, heads, at));
    });
    // カキ still answers to かき, so the comparison of raw keys keeps voicing apart but not the two
    // kana scripts.
    EXPECT_THAT(b.find("□かき"), UnorderedElementsAre("かき", "カキ"));
    EXPECT_THAT(b.find("□かぎ"), ElementsAre("かぎ"));
    EXPECT_THAT(b.find("□さけ"), ElementsAre("さけ"));
}

TEST(IndexSearch, KeywordGroupsNameEachMemberByTheNextHeadingLine) {
    std::vector<std::string> heads = {"いち", "に", "さん", "し"};
    Book b(heads, [&](writer::BookWriter& w, const auto& at) {
        // The first three entries share かず and form a group of three; よん stands alone.
        auto spec = index(0x80, writer::PageForm::Grouped, {"かず", "かず", "かず", "よん"}, at);
        // keys[i] belongs to heads[i] only because no key above is empty; index() would leave out
        // an empty one and shift the rest.
        for (std::size_t i = 0; i < spec.keys.size(); ++i) spec.keys[i].headingLine = jis(heads[i] + "の行");
        w.addIndex("KW", spec);
    });
    auto hits = search(*b.book, "▲かず");
    ASSERT_EQ(hits.size(), 3u);
    std::vector<std::string> lines;
    for (const auto& h : hits) {
        lines.push_back(headword(*b.book, h.headword));
        EXPECT_NE(h.headword.dwBlock, h.body.dwBlock);  // the heading lines live apart from the bodies
    }
    EXPECT_THAT(lines, ElementsAre("いちの行", "にの行", "さんの行"));
    EXPECT_THAT(b.find("▲よん"), ElementsAre("し"));  // a keyword of one entry is a plain entry
    uint32_t rc = 0;
    // The book has no index for △, which is reported as not available and not as a search without
    // hits.
    b.find("△かず", &rc);
    EXPECT_EQ(rc, SDIC_ERR_NOT_AVAILABLE);
}

TEST(IndexSearch, MultiSearchSubIndexesAndDirectItems) {
    std::vector<std::string> heads = {"あ", "い", "う"};
    Book b(heads, [&](writer::BookWriter& w, const auto& at) {
        writer::IndexSpec sub = index(0xA1, writer::PageForm::Grouped, {"いろ", "いろ", "かたち"}, at);
        sub.normalise = false;
        // MULTI refers to the other two sections by block number, so both must be added before it.
        auto s = w.addIndex("SUB", sub);
        auto d = w.addDirect(0xB0, "DIRECT", {at[2], at[1], at[0]});
        // Both block numbers are inclusive, hence the + 1: blocks 10 to 12 would count as 3. The
        // third field is given no index at all.
        w.addMultiSearch("MULTI", {{jis("色"), {{0xA1, s.firstBlock, s.lastBlock - s.firstBlock + 1, 0}}},
                                   {jis("直接"), {{0xB0, d.firstBlock, 1, 0}}},
                                   {jis("空"), {}}});
    });
    // ▽０ picks the multi-search and ▼０ the field within it, both counted from 0; the text after
    // them is the key.
    EXPECT_THAT(b.find("▽０▼０いろ"), ElementsAre("あ", "い"));
    EXPECT_THAT(b.find("▽０▼０かたち"), ElementsAre("う"));
    // Several fields narrow the result: いろ gives あ and い, かたち gives う, and no entry is in both.
    EXPECT_THAT(b.find("▽０▼０いろ▼０かたち"), IsEmpty());
    // A key that is no number gets the first address of the list, at[2], which is う.
    auto direct = search(*b.book, "▽０▼１なに");
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(headword(*b.book, direct[0].body), "う");
    // A direct item has no heading address, so its text has to be read through the body address.
    EXPECT_EQ(direct[0].headword.dwBlock, 0u);
    // Items count from 0, so ２ picks the third address, at[0].
    direct = search(*b.book, "▽０▼１２");  // a digit key picks the address by number
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(headword(*b.book, direct[0].body), "あ");
    uint32_t rc = 0;
    // Three different refusals follow: field 2 exists but has no index, field 5 does not exist,
    // and ▽１ names a second multi-search that the book lacks.
    b.find("▽０▼２なに", &rc);
    EXPECT_EQ(rc, SDIC_ERR_NOT_AVAILABLE);
    b.find("▽０▼５なに", &rc);
    EXPECT_EQ(rc, SDIC_ERR_BAD_ARGUMENT);
    b.find("▽１▼０いろ", &rc);
    EXPECT_EQ(rc, SDIC_ERR_SYNTAX);
}

TEST(IndexSearch, KillCompareMatchesEveryEntryScanned) {
    std::vector<std::string> heads = {"あ", "い", "う"};
    Book b(heads, [&](writer::BookWriter& w, const auto& at) {
        w.addIndex("K", index(0x30, writer::PageForm::OwnLength, heads, at));
    });
    b.book->Fn_KillCompare(true);
    // No head contains ん, so all three hits come from the switch; the same query finds nothing
    // once it is off.
    EXPECT_EQ(b.find("◆ん").size(), 3u);
    b.book->Fn_KillCompare(false);
    EXPECT_THAT(b.find("◆ん"), IsEmpty());
}

TEST(IndexSearch, BadTermsAndDamagedIndexes) {
    // 1500 keys fill more than four pages, as asserted below, so the index has an upper page above
    // its bottom pages.
    std::vector<std::string> heads = generatedKana(1500);
    auto spec = [&](const auto& at) { return index(0x30, writer::PageForm::OwnLength, heads, at); };
    Book good(heads, [&](writer::BookWriter& w, const auto& at) {
        w.addIndex("K", spec(at));
        w.addIndex("O", index(0x60, writer::PageForm::OwnLength, heads, at));
    });
    uint32_t rc = 0;
    good.find("◆！", &rc);
    EXPECT_EQ(rc, SDIC_ERR_SYNTAX);
    good.find("■あ", &rc);
    EXPECT_EQ(rc, SDIC_ERR_NOT_AVAILABLE);
    HitTree hits;
    _SDICITEMADDRESS first;
    // These two bytes are the JIS code of ◆, a mark with no key behind it.
    EXPECT_EQ(good.book->Fp_SearchSingleKey("\x22\x21", &hits, &first), SDIC_ERR_SYNTAX);
    // 600 bytes of 0x24 are 300 two-byte characters, a key too long to accept.
    std::string longKey = jis("◆") + std::string(600, '\x24');
    EXPECT_EQ(good.book->Fp_SearchSingleKey(longKey.c_str(), &hits, &first), SDIC_ERR_SYNTAX);
    EXPECT_EQ(good.book->Fp_SearchSingleKey(nullptr, &hits, &first), SDIC_ERR_BAD_ARGUMENT);

    // Byte edits of the index pages: an upper page without a key length, a child outside
    // the index, a bottom page whose entry count runs past the page.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint32_t rc;
        // An upper bound, since damage may hide the entry or leave it within reach.
        std::size_t hits;
    } cases[] = {
        {"upper key length 0", [](auto& p) { p[1] = 0; }, SDIC_ERR_STRUCTURE, 0},
        {"child outside", [](auto& p) { std::fill(p.begin() + 4, p.begin() + 2048, uint8_t(0xFF)); }, SDIC_ERR_READ, 0},
        {"count past the page", [](auto& p) { p[p.size() - 2048 + 2] = 0x7F; }, 0, 1},
        {"no bottom level", [](auto& p) { for (std::size_t i = 2048; i < p.size(); i += 2048) p[i] = 0x20; },
         SDIC_ERR_STRUCTURE, 0},
    };
    // The edits count in pages of 2048 bytes: p[1] lies in the top page, p.size() - 2048 + 2 is
    // the third byte of the last page.
    for (const auto& c : cases) {
        Book b(heads, [&](writer::BookWriter& w, const auto& at) {
            // Built for the block where the section will start, so nothing may be added to the
            // writer between this and addSection.
            auto pages = writer::buildIndexPages(spec(at), w.nextBlock());
            // A failed ASSERT leaves only this lambda, not the test.
            ASSERT_GT(pages.size(), 4 * 2048u);
            c.damage(pages);
            w.addSection(0x0030, "K", pages);
        });
        // Starts at 99 so that an rc that was never written cannot pass for 0.
        uint32_t r = 99;
        // Drops the error of the case before, so the check below sees only this one.
        platform::clearFileDataError();
        // The last head is the greatest key, so its lookup heads for the last bottom page, the one
        // whose count is damaged.
        auto found = b.find("◆" + heads.back(), &r);
        EXPECT_EQ(r, c.rc) << c.what;
        EXPECT_LE(found.size(), c.hits) << c.what;
        // The damage names the file that holds the index (or the catalog, for a block that
        // lies in no section).
        EXPECT_THAT(platform::lastFileDataError(), ::testing::StartsWith(b.dir.path().string() + "/")) << c.what;
    }
}
