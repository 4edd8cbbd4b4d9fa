// Records, labels, derivations and spelling references on small libraries.
#include "framework/ejdict/DerivationLookup.h"
#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/MeaningSearch.h"

#include "LibraryFixture.h"

using namespace ejdict;
using namespace ejdict::test;

namespace {

// Several entries exist for one case each: housework begins with house for the prefix check, happy
// carries the derived form happily, and fill holds a zero byte. Each test that uses this text
// builds a folder of its own from it, so no test reads files left by another.
const char* kRecords = R"(
[english]
@ apple
pos -[名]
tr りんご, リンゴの木
@ bass{hom:2}≦beis≧
tr 低音
@ cell
tr (生物) 細胞 ;:.
@ dot
tr [略] 
tr 点{B0}.
@ echo
tr {F5B1}a 反響; {s:b} こだま
@ fill
raw zero{00}byte
tr 満たす
@ gap
tr 《注》 すき間
@ happy
der happily
@ house
tr 家
@ housework
tr 家事
[japanese]
@ りんご
tr 〈林檎〉 apple
kanji 林檎
@ かき | 柿
tr persimmon
@ カード
tr card
)";

struct Opened {
    // Being a member, the library is opened before the constructor body opens the basic files, and
    // it is destroyed after the destructor body has closed them. Both open calls have therefore
    // already run when a test checks lib.lib.status.
    OpenLibrary lib;
    explicit Opened(const std::string& folder) : lib(folder) {
        OpenFsObjsKihonE(true);
        OpenFsObjsKihonJ(true);
    }
    ~Opened() {
        CloseFsObjsKihonE();
        CloseFsObjsKihonJ();
    }
};

// Goes the way of a search: headword to key, key to index block, block to the offsets of the
// records with that key. With homographs, which picks one of them. On failure the result is 0,
// which does not differ from an offset of 0, so the recorded test failure is the real signal.
std::uint32_t recordOf(int kind, const std::string& headword, std::size_t which = 0) {
    std::string key;
    ChangeMidasi(headword.c_str(), kind, key);
    std::uint32_t block = 0;
    EXPECT_EQ(GetIdxKihon(kind, key, &block), kOk);
    std::uint16_t count = 0;
    std::vector<std::uint32_t> offsets;
    EXPECT_EQ(GetDicOffImi(kind, kBasic, key, block, &count, offsets), kOk);
    EXPECT_GT(offsets.size(), which) << headword;
    return offsets.size() > which ? offsets[which] : 0;
}

// The Japanese kinds need InformMidasiJ to bring the raw label into the form "reading [notation]";
// an English label is compared as GetIndexWord gives it. The length reported counts one more than
// the text, for the closing NUL.
std::string labelOf(int kind, const std::string& headword) {
    std::string label;
    std::uint32_t len = 0;
    EXPECT_EQ(GetIndexWord(kind, recordOf(kind, headword), kBasic, label, &len), kOk);
    EXPECT_EQ(len, label.size() + 1);
    if (kind != kKindEJ) InformMidasiJ(label, kind);
    return u8(label);
}

}  // namespace

TEST(Records, EnglishLabels) {
    Opened lib(buildLibrary("records-labels", kRecords));
    ASSERT_EQ(lib.lib.status, kOk);
    struct Case {
        std::string headword, label;
    } cases[] = {
        {"apple", "apple [りんご, リンゴの木]"},
        {"bass", "bass [低音]"},             // no homograph number, no pronunciation
        {"cell", "cell [細胞]"},             // note, leading blank and trailing punctuation go
        {"dot", "dot [点ー]"},               // the first field that yields text; a long-vowel mark stays
        {"echo", "echo [a 反響; こだま]"},    // a sense mark without its end keeps its letter
        {"fill", "fill [満たす]"},
        {"gap", "gap [すき間]"},
        {"house", "house [家]"},
    };
    for (const auto& c : cases) EXPECT_EQ(labelOf(kKindEJ, c.headword), c.label);
    // The bracketed part, blanks, "&" and "-" are dropped. A comma ends the word, which is why the
    // "a" behind it in the next case does not appear.
    EXPECT_EQ(WordFilter("Rock & Roll [ロックンロール]"), "RockRoll");
    EXPECT_EQ(WordFilter("apple-pie, a [x]"), "applepie");
}

TEST(Records, JapaneseLabels) {
    Opened lib(buildLibrary("records-jlabels", kRecords));
    ASSERT_EQ(lib.lib.status, kOk);
    EXPECT_EQ(labelOf(kKindKNA, sj("りんご")), "りんご [林檎]");
    // かき has its notation in the headword line, and the notation index shows that first. りんご has
    // it in 〈〉 within the translation, and there the same index yields the reading alone.
    EXPECT_EQ(labelOf(kKindKJI, sj("林檎")), "りんご");
    EXPECT_EQ(labelOf(kKindKNA, sj("かき")), "かき [柿]");
    EXPECT_EQ(labelOf(kKindKJI, sj("柿")), "柿 [かき]");
    EXPECT_EQ(labelOf(kKindKNA, sj("カード")), "カード");
    std::string raw = sj("りんご〈林檎〉余り");
    // The string is rewritten in place and the new length, NUL included, is returned. Text behind
    // the closing 〉 is dropped; without a 〉 the opening bracket is still converted but no "]" is
    // added.
    std::size_t length = InformMidasiJ(raw, kKindKJI);
    EXPECT_EQ(length, raw.size() + 1);
    EXPECT_EQ(u8(raw), "りんご [林檎]");
    std::string open = sj("りんご〈林檎");
    InformMidasiJ(open, kKindKNA);
    EXPECT_EQ(u8(open), "りんご [林檎");
    // A reading with ぅ (whose trail byte is 0xA5) is no reading-notation pair.
    std::string tricky = sj("ぅい");
    InformMidasiJ(tricky, kKindKNA);
    EXPECT_EQ(u8(tricky), "ぅい");
    EXPECT_EQ(InformMidasiJ(tricky, kKindEJ), 0u);
    // Katakana become hiragana and the long-vowel mark goes, so カード gives かど. ヴ stays as it is,
    // since Shift-JIS has no hiragana for it.
    EXPECT_EQ(u8(WordFilterJ(sj("カード [card]"))), "かど");
    EXPECT_EQ(u8(WordFilterJ(sj("ヴ…ァ－"))), "ヴぁ");
}

TEST(Records, RecordCopies) {
    Opened lib(buildLibrary("records-data", kRecords));
    ASSERT_EQ(lib.lib.status, kOk);
    std::vector<unsigned char> record;
    ASSERT_EQ(GetDicData(nullptr, kKindEJ, kBasic, recordOf(kKindEJ, "fill"), record), kOk);
    std::string text(record.begin(), record.end());
    EXPECT_EQ(text, "\xF5\xD1" "fill\nzero byte\n\xF5\xD4" + sj("満たす\n"));  // NUL read as a blank
    // This label is UTF-8 while the dictionary holds Shift-JIS, so the bytes differ and the record
    // is refused and emptied. The same label passed through sj() is accepted below.
    EXPECT_EQ(GetDicData("fill [満たす]", kKindEJ, kBasic, recordOf(kKindEJ, "fill"), record), kWrongLabel);
    EXPECT_TRUE(record.empty());
    ASSERT_EQ(GetDicData(sj("fill [満たす]").c_str(), kKindEJ, kBasic, recordOf(kKindEJ, "fill"), record), kOk);
    EXPECT_EQ(GetDicData(nullptr, 4, kBasic, 0, record), kBadArgument);
    EXPECT_EQ(GetDicData(nullptr, kKindEJ, 3, 0, record), kNotSetUp);
    // Past the end of the file: no bytes, no error.
    EXPECT_EQ(GetDicData(nullptr, kKindEJ, kBasic, 1u << 30, record), kOk);
    EXPECT_TRUE(record.empty());
    std::string label;
    std::uint32_t len = 0;
    // An offset past the end is reported through the length and not through the status, so a
    // caller has to compare len with kNoLabel.
    EXPECT_EQ(GetIndexWord(kKindEJ, 1u << 30, kBasic, label, &len), kOk);
    EXPECT_EQ(len, kNoLabel);
}

TEST(Records, HeadwordsAndHomographNumbers) {
    struct Case {
        std::string record;
        std::string headword;
        // One homograph digit per byte, the first in the low byte: "12" gives 1 + 2 * 256 = 513
        // and "3" gives 3. A headword without a number gives 0.
        std::uint16_t number;
    } cases[] = {
        {"\xF5\xD1" "lead\xF4\xB5" "12\xF4\xD0\n", "lead", 1 + 2 * 256},
        {"\xF5\xD1" "lead\xF4\xB5" "3\xF4\xD0\n", "lead", 3},
        {"\xF5\xD1\xF5\xB1" "rock & roll\xF5\xC1\n", "rock & roll", 0},
        {"junk\xF5\xD1" "ap\xA5ple\x81\x85" "aepl\x81\x86\n", "apple", 0},
        {"\xF5\xD1" "wait , now\n", "wait", 0},
        {"no record", "", 0},
    };
    for (const auto& c : cases) {
        // Starting from 99 proves that 0 is really written when there is no number. The cases also
        // show that bytes before the headword mark are skipped, that the A5 byte and the part
        // between 81 85 and 81 86 are left out, and that a comma ends the headword together with
        // the blank before it.
        std::uint16_t n = 99;
        std::string h;
        EXPECT_EQ(GetMidasiNo(reinterpret_cast<const unsigned char*>(c.record.data()), c.record.size(), &n, h), kOk);
        EXPECT_EQ(h, c.headword);
        EXPECT_EQ(n, c.number);
    }
}

TEST(Records, DerivationsAndSpellings) {
    Opened lib(buildLibrary("records-derivation", kRecords));
    ASSERT_EQ(lib.lib.status, kOk);
    std::vector<std::uint32_t> offsets;
    std::uint16_t count = 0;
    ASSERT_EQ(SrchHasei("happily", offsets, &count), kOk);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(offsets, std::vector<std::uint32_t>{recordOf(kKindEJ, "happy")});
    // "h" is in the first level, but no derivation is the single letter.
    EXPECT_EQ(SrchHasei("h", offsets, &count), kOk);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SrchHasei("zebra", offsets, &count), kOk);
    EXPECT_EQ(count, 0);

    std::vector<unsigned char> records;
    std::uint16_t n = 5;
    // The count is added to, not set: it enters as 5 and the one record of house makes it 6.
    ASSERT_EQ(SrchBeiei("house", records, 0, &n), kOk);
    EXPECT_EQ(n, 6);
    // Number 0 does not stand for just any homograph. Finding nothing is still kOk, so the empty
    // vector is what tells the caller.
    EXPECT_EQ(SrchBeiei("bass", records, 0, &n), kOk);
    EXPECT_TRUE(records.empty());  // bass is homograph 2
    EXPECT_EQ(SrchBeiei("bass", records, 2, &n), kOk);
    EXPECT_FALSE(records.empty());
    // A spelling that only begins a longer headword is not that headword.
    EXPECT_EQ(SrchBeiei("housew", records, 0, &n), kOk);
    EXPECT_TRUE(records.empty());
}

TEST(Records, CrossReferenceTexts) {
    struct Case {
        std::string text;
        std::vector<SpellingRef> pairs;
    } cases[] = {
        {" color", {{"color", 0}}},
        {" lead\xF4\xB5" "1,2\xF4\xD0", {{"lead", 1}, {"lead", 2}}},
        {" gray; grey 2", {{"gray", 0}, {"grey", 0}}},
        {" centre [" + sj("成句") + "]; center", {{"center", 0}}},
        {" go [" + sj("成句") + "]", {}},
        {" tumour" + sj("《まれ》"), {{"tumour", 0}}},
        {" x\xF4\xB5" "1,2,3,4,5,6,7,8,9,1,2\xF4\xD0", {{"x", 1}, {"x", 2}, {"x", 3}, {"x", 4}, {"x", 5},
                                                        {"x", 6}, {"x", 7}, {"x", 8}, {"x", 9}, {"x", 1}}},
        {" a; b; c; d; e; f; g; h; i; j; k; l", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0},
                                                 {"f", 0}, {"g", 0}, {"h", 0}, {"i", 0}, {"j", 0}}},
    };
    // A number in marks yields one pair per digit, but the plain 2 behind grey is cut off. An item
    // with a bracketed 成句 is dropped whole, and 《 ends the word. The list stops at ten pairs: of
    // the twelve words a to l, a to j remain.
    for (const auto& c : cases) EXPECT_EQ(GetBeiEiMidasi(c.text), c.pairs) << c.text;

    std::string records = "\xF5\xD1" "colour\n\xF5\xD4" + sj("《英》 = color.") + "\n\xF5\xD1" "x\n\xF5\xD5" +
                          sj("《米》 = outside") + "\n\xF5\xD5" + sj("〔米》 = not") + "\n\xF5\xD4" + sj("〔米》 = inside\n");
    // Texts come back with the blank behind "=" still in front, the same form the cases above feed
    // to GetBeiEiMidasi. In a D5 field 《米》 counts and 〔米》 does not, while the D4 field accepts 〔米》
    // too.
    EXPECT_EQ(CollectCrossReferences(records), (std::vector<std::string>{" color", " outside", " inside"}));
}
