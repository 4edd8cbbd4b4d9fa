// User dictionaries: creation, adding, replacing and deleting entries, listing and searching,
// and compaction, also when it is cut off at any step.
#include "framework/ejdict/UserDictionary.h"

#include "framework/ejdict/LibraryState.h"

#include "LibraryFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

using namespace ejdict;
using namespace ejdict::test;

namespace {

// The user dictionaries are opened on top of a basic library, so a small one is needed. Its apple
// also shows that a user search does not return basic entries.
const char* kBasic = R"(
[english]
@ apple
pos -[名]
tr りんご
[japanese]
@ かき | 柿
tr persimmon
)";

// One decoded entry of either language. English entries fill type, hinsi, phrase and one list of
// examples; Japanese ones fill kanji, both example lists and kanjiId. What a language does not use
// keeps its default.
struct Hit {
    std::string headword, kanji, translation, phrase;
    int type = 0, hinsi = 0;
    std::vector<std::pair<std::string, std::string>> pairs, pairs2;
    sikibetu_data id{}, kanjiId{};
};

// The numbers stand directly behind strings of varying length, so they may be unaligned. Copying
// the bytes avoids reading through a misaligned pointer.
std::uint32_t u32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t u16(const char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The table has one row of 8 bytes per pair, holding two 32-bit offsets counted from the start of
// the entry. For row 1 the first offset is at table + 8 and the second at table + 12.
std::vector<std::pair<std::string, std::string>> pairsAt(const char* entry, std::uint32_t table, std::uint16_t n) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::uint16_t i = 0; i < n; ++i)
        out.emplace_back(entry + u32(entry + table + 8 * i), entry + u32(entry + table + 8 * i + 4));
    return out;
}

// Decodes the flat result entries of a user search.
std::vector<Hit> searchE(std::string headword, const char* exact = nullptr, int* status = nullptr) {
    unsigned short count = 0;
    Handle h = nullptr;
    // The search takes writable buffers, so the exact headword is copied into a string that lives
    // until the call is over. Without one, a null pointer asks for all entries of the key.
    std::string ex = exact ? exact : "";
    int s = SerchUserDicE(headword.data(), exact ? ex.data() : nullptr, &count, &h);
    if (status) *status = s;
    std::vector<Hit> hits;
    if (!h) return hits;
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::size_t size = GetHandleSize(h), at = 0;
    for (unsigned short k = 0; k < count && at < size; ++k) {
        const char* e = p + at;
        Hit hit;
        hit.headword = e;
        // The fixed part begins behind the NUL of the headword. For "pen" x is 4: type at 4, hinsi
        // at 5, the offsets of translation and phrase at 7 and 11, the number of pairs at 15,
        // their table at 17 and the identification at 21.
        std::size_t x = hit.headword.size() + 1;
        hit.type = static_cast<unsigned char>(e[x]);
        hit.hinsi = u16(e + x + 1);
        hit.translation = e + u32(e + x + 3);
        hit.phrase = e + u32(e + x + 7);
        std::uint16_t n = u16(e + x + 11);
        std::uint32_t table = u32(e + x + 13);
        std::memcpy(&hit.id, e + x + 17, sizeof hit.id);
        hit.pairs = pairsAt(e, table, n);
        // An entry ends with the texts of its pairs, which follow the table; the 2 counts their
        // two NULs. One pair "take up the pen" and "書き始める" adds 8 + 15 + 10 + 2 = 35 bytes to the
        // table's offset. Each next entry is found through this sum, so a change of layout has to
        // be followed here.
        std::size_t end = table + 8 * n;
        for (auto& [en, ja] : hit.pairs) end += en.size() + ja.size() + 2;
        at += end;
        hits.push_back(hit);
    }
    // Ending exactly at the block's size shows that no entry was decoded too short or too long.
    EXPECT_EQ(at, size);
    GlobalUnlock(h);
    DisposeHandle(h);
    return hits;
}

// The counterpart for Japanese entries. Reading, notation and the Japanese side of the examples
// are converted to UTF-8 for comparison; the translation keeps its bytes.
std::vector<Hit> searchJ(const std::string& reading, int* status = nullptr, const char* exact = nullptr) {
    std::string r = sj(reading), ex = exact ? sj(exact) : "";
    unsigned short count = 0;
    Handle h = nullptr;
    int s = SerchUserDicJ(r.data(), exact ? ex.data() : nullptr, &count, &h);
    if (status) *status = s;
    std::vector<Hit> hits;
    if (!h) return hits;
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::size_t at = 0;
    for (unsigned short k = 0; k < count; ++k) {
        const char* e = p + at;
        Hit hit;
        hit.headword = u8(e);
        // Two strings come first here, the reading and the notation, which is empty when there is
        // none. Behind them stand the translation offset, count and table of the first examples,
        // count and table of the second, and two identifications of 28 bytes each.
        std::size_t x = std::strlen(e) + 1;
        hit.kanji = u8(e + x);
        x += std::strlen(e + x) + 1;
        hit.translation = e + u32(e + x);
        std::uint16_t a = u16(e + x + 4), b = u16(e + x + 10);
        hit.pairs = pairsAt(e, u32(e + x + 6), a);
        std::uint32_t second = u32(e + x + 12);
        hit.pairs2 = pairsAt(e, second, b);
        std::memcpy(&hit.id, e + x + 16, 28);
        std::memcpy(&hit.kanjiId, e + x + 44, 28);
        // The entry ends behind the texts of the second table, so the first table does not enter
        // the sum.
        std::size_t end = second + 8 * b;
        for (auto& [en, ja] : hit.pairs2) end += en.size() + ja.size() + 2;
        // Conversion has to wait until the sizes are summed up: 一つ目 takes 6 bytes in Shift-JIS but
        // 9 in UTF-8, and the longer size would put the next entry in the wrong place.
        for (auto& pr : hit.pairs) pr.second = u8(pr.second);
        for (auto& pr : hit.pairs2) pr.second = u8(pr.second);
        at += end;
        hits.push_back(hit);
    }
    EXPECT_EQ(at, GetHandleSize(h));
    GlobalUnlock(h);
    DisposeHandle(h);
    return hits;
}

// The list is a row of strings, each closed by a NUL, so the walk is bounded by the size and the
// separate count serves as a check on it.
std::vector<std::string> listing(bool english = true) {
    unsigned short count = 0;
    Handle h = nullptr;
    unsigned long size = 0;
    int s = english ? GetListUserDicE(&count, &h, &size) : GetListUserDicJ(&count, &h, &size);
    EXPECT_EQ(s, kOk);
    std::vector<std::string> out;
    if (!h) return out;
    const char* p = static_cast<const char*>(GlobalLock(h));
    for (std::size_t at = 0; at < size; at += std::strlen(p + at) + 1) out.push_back(english ? p + at : u8(p + at));
    GlobalUnlock(h);
    DisposeHandle(h);
    EXPECT_EQ(out.size(), count);
    return out;
}

// Builds the C structure from ordinary strings. A replace identification turns the add into a
// replacement, and the wide int parameters let tests pass codes and types the library has to
// refuse.
int addE(const std::string& headword, const std::string& translation, int hinsi = 1, sikibetu_data* replace = nullptr,
         std::vector<std::pair<std::string, std::string>> examples = {}, int type = 1, const char* phrase = nullptr) {
    std::string h = headword, t = sj(translation);
    std::vector<yourei> pairs;
    std::vector<std::string> texts;
    for (auto& [en, ja] : examples) {
        texts.push_back(en);
        texts.push_back(sj(ja));
    }
    // Pointers into texts are taken once all strings are in it. A push_back may move the strings,
    // and a short string usually keeps its characters inside the object, so earlier pointers would
    // dangle. The same holds for the addresses of pairs below.
    for (std::size_t i = 0; i < examples.size(); ++i) pairs.push_back({texts[2 * i].data(), texts[2 * i + 1].data()});
    std::vector<yourei*> ptrs;
    for (auto& p : pairs) ptrs.push_back(&p);
    std::string ph = phrase ? phrase : "";
    // The structure points into locals of this function, so it is good for this one call.
    add_dic_e e{h.data(), static_cast<std::uint8_t>(type), static_cast<std::uint16_t>(hinsi), t.data(),
                phrase ? ph.data() : nullptr, static_cast<std::uint16_t>(pairs.size()), ptrs.data(), replace};
    return AddUserDicE(&e);
}

// Each entry gets the same examples: two of the first kind, which are one pair listed twice, and
// one of the second. Tests compare them with pairs and pairs2 of the hit.
int addJ(const std::string& reading, const char* kanji, const std::string& translation,
         sikibetu_data* kana = nullptr, sikibetu_data* kanjiId = nullptr) {
    std::string r = sj(reading), k = kanji ? sj(kanji) : "", t = translation;
    std::string sp1 = sj("一つ目"), sp1e = "first", se1 = sj("例文です。"), se1e = "An example.";
    yourei a{sp1e.data(), sp1.data()}, b{se1e.data(), se1.data()};
    yourei* kurei[] = {&a, &a};
    yourei* bunrei[] = {&b};
    add_dic_j e{r.data(), kanji ? k.data() : nullptr, t.data(), 2, kurei, 1, bunrei, kana, kanjiId};
    return AddUserDicJ(&e);
}

// Builds the folder and chooses the user files but opens nothing, so a test can fork first and let
// each process open the library for itself. The prefix is the start of a file name, not a folder:
// "my" leads to myej.dic.
struct UserLibrary {
    std::string folder, prefix;
    explicit UserLibrary(const std::string& name) {
        folder = buildLibrary(name, kBasic);
        prefix = scratch(name + "-user").string() + "/my";
    }
    int open() { return InitAPI(folder.c_str(), prefix.c_str(), prefix.c_str()); }
};

std::vector<std::string> headwords(const std::vector<Hit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.headword);
    return out;
}

}  // namespace

TEST(UserDictionary, AddSearchDeleteListAndCompact) {
    UserLibrary lib("user-english");
    ASSERT_EQ(lib.open(), kOk);
    // A new dictionary holds no entry.
    EXPECT_TRUE(listing().empty());
    EXPECT_TRUE(searchE("apple").empty());

    ASSERT_EQ(addE("rock & roll", "ロックンロール", 1, nullptr, {{"I like rock & roll.", "ロックが好きだ。"}}), kOk);
    auto rock = searchE("Rock and Roll");  // the same key
    ASSERT_EQ(rock.size(), 1u);
    EXPECT_EQ(rock[0].headword, "rock & roll");
    EXPECT_EQ(u8(rock[0].translation), "ロックンロール");
    EXPECT_EQ(rock[0].hinsi, 1);
    EXPECT_EQ(rock[0].pairs.size(), 1u);
    // The meaning search of the library finds it in the user dictionary as well.
    EXPECT_EQ(imiE("rock & roll", nullptr, 0, 2).items.size(), 1u);

    // A delete with an identification taken before a later add of the same key is refused.
    sikibetu_data stale = rock[0].id;
    // The new headword falls under the key of the first, which changes what is stored for that key
    // and makes the identification taken before out of date.
    ASSERT_EQ(addE("Rock and Roll", "ロック", 1), kOk);
    EXPECT_EQ(DelUserDicE(&stale), kBadArgument);
    auto both = searchE("rock & roll");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(headwords(both), (std::vector<std::string>{"rock & roll", "Rock and Roll"}));  // newest after
    // The exact headword is compared with the index label, which carries the translation.
    EXPECT_EQ(headwords(searchE("rock & roll", sj("Rock and Roll [ロック]").c_str())),
              std::vector<std::string>{"Rock and Roll"});
    // Without the translation in brackets the text is no full label, so nothing matches.
    EXPECT_TRUE(searchE("rock & roll", "Rock and Roll").empty());

    // Three adds and a delete: the listing is sorted without regard to case.
    ASSERT_EQ(addE("cat", "ネコ", 1), kOk);
    ASSERT_EQ(addE("Bee", "ハチ", 1), kOk);
    ASSERT_EQ(addE("ant", "アリ", 1), kOk);
    auto cat = searchE("cat");
    ASSERT_EQ(cat.size(), 1u);
    EXPECT_EQ(DelUserDicE(&cat[0].id), kOk);
    EXPECT_TRUE(searchE("cat").empty());
    EXPECT_EQ(DelUserDicE(&cat[0].id), kBadArgument);  // the key lost its block
    // Headwords of one key are listed each, in byte order.
    EXPECT_EQ(listing(), (std::vector<std::string>{"ant", "Bee", "Rock and Roll", "rock & roll"}));

    // Replace: the same key takes the new record; another key is refused.
    auto bee = searchE("bee");
    ASSERT_EQ(bee.size(), 1u);
    // The identification is copied because bee is assigned anew further down. The refused attempt
    // with ant must leave it usable for the replacement that follows.
    sikibetu_data id = bee[0].id;
    EXPECT_EQ(addE("ant", "アリ", 1, &id), kBadArgument);
    EXPECT_EQ(addE("BEE", "ミツバチ", 1, &id), kOk);
    bee = searchE("bee");
    ASSERT_EQ(bee.size(), 1u);
    EXPECT_EQ(u8(bee[0].translation), "ミツバチ");

    // Compaction keeps exactly the live records and leaves no backup behind.
    auto dicBefore = std::filesystem::file_size(lib.prefix + "ej.dic");
    ASSERT_EQ(ArrangeUserDicE(), kOk);
    auto dic = readFile(lib.prefix + "ej.dic");
    EXPECT_LT(dic.size(), dicBefore);
    std::size_t records = 0;
    for (std::size_t p = dic.find("\xF5\xD1"); p != std::string::npos; p = dic.find("\xF5\xD1", p + 2)) ++records;
    // Six records were added in all. The deleted cat and the replaced Bee are dead, which leaves
    // ant, BEE and the two of rock & roll.
    EXPECT_EQ(records, 4u);
    for (const char* f : {"ej.dic.arrbkp", "ej.ix3.arrbkp", "ej.idx.arrbkp", "ej.arrange"})
        EXPECT_FALSE(std::filesystem::exists(lib.prefix + f)) << f;
    auto dir = std::filesystem::path(lib.prefix).parent_path();
    // Counting the files also catches leftovers whose names the loop above does not list.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 8);  // no temporary left
    EXPECT_EQ(listing(), (std::vector<std::string>{"ant", "BEE", "Rock and Roll", "rock & roll"}));
    EXPECT_EQ(searchE("rock & roll").size(), 2u);

    // Everything survives the end of the library.
    EXPECT_EQ(EndAPI(), kOk);
    ASSERT_EQ(lib.open(), kOk);
    EXPECT_EQ(listing(), (std::vector<std::string>{"ant", "BEE", "Rock and Roll", "rock & roll"}));
    EXPECT_EQ(u8(searchE("bee")[0].translation), "ミツバチ");
    EXPECT_EQ(EndAPI(), kOk);
}

TEST(UserDictionary, RecordsAndRefusals) {
    UserLibrary lib("user-refusals");
    ASSERT_EQ(lib.open(), kOk);
    ASSERT_EQ(addE("pen", "ペン", 1), kOk);
    // Kind 1 with code 1 and no examples: 18 bytes and the two texts.
    std::string dic = readFile(lib.prefix + "ej.dic");
    // Everything behind the header is this one record, as the dictionary was new.
    std::string record = dic.substr(kUserHeaderSize);
    EXPECT_EQ(record, "\xF5\xD1\xF5\xB1pen\xF5\xC1\n\xF5\xD3-" + sj("[名]") + "\n\xF5\xD4" + sj("ペン") + "\n");
    // The marks F5D1, F5B1, F5C1, F5D3 and F5D4 take 10 bytes, the three newlines 3, the hyphen 1
    // and [名] 4, together 18. "pen" adds 3 and ペン 4 in Shift-JIS, so the record has 25 bytes.
    EXPECT_EQ(record.size(), 18u + 3 + 4);

    struct Case {
        const char* what;
        std::string headword, translation;
        int hinsi, type;
    } cases[] = {
        {"code 0", "dog", "イヌ", 0, 1},     {"code 10", "dog", "イヌ", 10, 1},    {"type 3", "dog", "イヌ", 1, 3},
        {"digit", "r2d2", "ロボット", 1, 1}, {"control", "dog", "イ\x01ヌ", 1, 1}, {"empty", "", "イヌ", 1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(addE(c.headword, c.translation, c.hinsi, nullptr, {}, c.type), kBadArgument) << c.what;
    // The file is compared byte for byte, so a refusal that had already written part of a record
    // would show.
    EXPECT_EQ(readFile(lib.prefix + "ej.dic"), dic);  // nothing written

    // A phrase entry and a record too long for the dictionary.
    ASSERT_EQ(addE("pen", "ペンを執る", 0, nullptr, {{"take up the pen", "書き始める"}}, 2, "take up the pen"), kOk);
    auto pens = searchE("pen");
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[1].type, 2);
    EXPECT_EQ(pens[1].phrase, "take up the pen");
    // The translation and the example together hold over 70,000 letters.
    EXPECT_EQ(addE("pen", std::string(40000, 'a'), 1, nullptr, {{std::string(30000, 'b'), "c"}}), kRecordTooLarge);
    EXPECT_EQ(EndAPI(), kOk);
}

TEST(UserDictionary, JapaneseEntriesByReadingAndNotation) {
    UserLibrary lib("user-japanese");
    ASSERT_EQ(lib.open(), kOk);
    ASSERT_EQ(addJ("なし", "梨", "pear"), kOk);
    ASSERT_EQ(addJ("ナシ", nullptr, "nothing"), kOk);
    ASSERT_EQ(addJ("かきごおり", "かき氷", "shaved ice"), kOk);
    // Both readings share a key, since katakana are searched as hiragana, and the entries come
    // back in the order they were added.
    auto nashi = searchJ("なし");
    ASSERT_EQ(nashi.size(), 2u);
    EXPECT_EQ(nashi[0].kanji, "梨");
    EXPECT_EQ(nashi[0].translation, "pear");
    // The exact reading is compared with the index label: "reading [notation]" when the
    // entry has a notation, the reading alone otherwise.
    const struct {
        const char* exact;
        std::vector<std::string> translations;
    } exacts[] = {{"なし [梨]", {"pear"}}, {"ナシ", {"nothing"}}, {"なし", {}}, {"梨", {}}};
    for (const auto& c : exacts) {
        std::vector<std::string> found;
        for (const Hit& hit : searchJ("なし", nullptr, c.exact)) found.push_back(hit.translation);
        EXPECT_EQ(found, c.translations) << c.exact;
    }
    EXPECT_EQ(nashi[0].pairs, (std::vector<std::pair<std::string, std::string>>{{"first", "一つ目"}, {"first", "一つ目"}}));
    EXPECT_EQ(nashi[0].pairs2, (std::vector<std::pair<std::string, std::string>>{{"An example.", "例文です。"}}));
    // An entry with a notation is indexed twice and has an identification for each side. 0xFFFF in
    // idx_a marks the side that does not exist.
    EXPECT_NE(nashi[0].kanjiId.idx_a, 0xFFFF);
    EXPECT_EQ(nashi[1].kanji, "");
    EXPECT_EQ(nashi[1].kanjiId.idx_a, 0xFFFF);
    // Found by notation through the library's searches.
    EXPECT_EQ(midasiJ("梨", 2).utf8(), std::vector<std::string>{"梨 [なし]"});
    EXPECT_EQ(listing(false), (std::vector<std::string>{"かきごおり", "なし", "ナシ"}));

    // Only a kana identification: refused. Deleting the entry with a notation clears both sides.
    EXPECT_EQ(addJ("なし", "梨", "pear tree", &nashi[0].id, nullptr), kBadArgument);
    EXPECT_EQ(DelUserDicJ(&nashi[0].id, &nashi[0].kanjiId), kOk);
    EXPECT_EQ(midasiJ("梨", 2).items.size(), 0u);
    // The search is repeated because the deletion changed what is stored for this key, and the
    // remaining entry needs a current identification.
    nashi = searchJ("なし");
    ASSERT_EQ(nashi.size(), 1u);
    // The second identification is the 0xFFFF one here; for an entry without a notation it is
    // passed along as it came.
    EXPECT_EQ(DelUserDicJ(&nashi[0].id, &nashi[0].kanjiId), kOk);
    EXPECT_TRUE(searchJ("なし").empty());

    ASSERT_EQ(ArrangeUserDicJ(), kOk);
    EXPECT_EQ(listing(false), std::vector<std::string>{"かきごおり"});
    // Compaction has to renew both indexes: the entry is listed by its reading and must still be
    // found by its notation.
    EXPECT_EQ(midasiJ("かき氷", 2).utf8(), std::vector<std::string>{"かき氷 [かきごおり]"});
    EXPECT_EQ(EndAPI(), kOk);
    ASSERT_EQ(lib.open(), kOk);
    EXPECT_EQ(searchJ("かきごおり").size(), 1u);
    EXPECT_EQ(EndAPI(), kOk);
}

namespace {
// Counts down the steps of a compaction. With 3 the process ends at the third call of the hook;
// with a number greater than the steps there are, zero is not reached and the compaction finishes.
int gKillAt = 0;
void killAtStep(int) {
    // _exit runs no destructors and flushes no streams, so the files stay as a sudden end would
    // leave them.
    if (--gKillAt == 0) _exit(9);
}
}  // namespace

TEST(UserDictionary, CompactionCutOffAtAnyStepLosesNothing) {
    UserLibrary lib("user-crash");
    ASSERT_EQ(lib.open(), kOk);
    for (const char* w : {"ant", "bee", "cat", "dog"}) ASSERT_EQ(addE(w, "どうぶつ", 1), kOk);
    ASSERT_EQ(addJ("なし", "梨", "pear"), kOk);
    auto cat = searchE("cat");
    // A deleted entry gives the English compaction something to drop, and its return after a cut
    // would show up in the listing.
    ASSERT_EQ(DelUserDicE(&cat[0].id), kOk);
    ASSERT_EQ(EndAPI(), kOk);
    const std::vector<std::string> expected{"ant", "bee", "dog"};

    for (bool english : {true, false}) {
        // No upper limit is needed: cut grows until the child finishes with 0. Each round works on
        // the files the previous one left behind, after they were opened and closed again here.
        for (int cut = 1;; ++cut) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The exit code tells the parent what happened: 2 for a failed opening, 3 for a
                // failed compaction, 9 for the planned cut and 0 for a complete run.
                if (lib.open() != kOk) _exit(2);
                gKillAt = cut;
                g_arrangeStepHook = killAtStep;
                int r = english ? ArrangeUserDicE() : ArrangeUserDicJ();
                // The child must leave through _exit, or it would return into the test runner and
                // go on with the remaining tests.
                _exit(r == kOk ? 0 : 3);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == 9) << "cut " << cut << " exit " << code;
            // Opening must bring the files into a usable state wherever the cut fell. The searches
            // below then check the English entries and both index sides of the Japanese one.
            ASSERT_EQ(lib.open(), kOk) << "cut " << cut;
            EXPECT_EQ(listing(), expected) << "cut " << cut;
            EXPECT_EQ(searchE("dog").size(), 1u);
            EXPECT_EQ(searchJ("なし").size(), 1u) << "cut " << cut;
            EXPECT_EQ(midasiJ("梨", 2).items.size(), 1u) << "cut " << cut;
            EXPECT_EQ(EndAPI(), kOk);
            if (code == 0) break;  // ran to its end: every step was cut once
        }
    }
    for (const char* f : {"ej.dic.arrbkp", "je.dic.arrbkp", "ej.arrange", "je.arrange"})
        EXPECT_FALSE(std::filesystem::exists(lib.prefix + f)) << f;
}

namespace {
// A headword of letters only, numbered.
std::string letters(const char* stem, int i) { return std::string(stem) + char('a' + i / 26) + char('a' + i % 26); }
}  // namespace

// Adds answered with success are on disk before the answer: a writer killed without closing
// the library keeps them all.
TEST(UserDictionary, AcknowledgedAddsSurviveAKill) {
    UserLibrary lib("user-kill");
    // One opening and closing creates the user files, so that the child starts from finished ones.
    ASSERT_EQ(lib.open(), kOk);
    ASSERT_EQ(EndAPI(), kOk);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        if (lib.open() != kOk) _exit(2);
        for (int i = 0; i < 40; ++i) {
            if (addE(letters("word", i), "ことば") != kOk) _exit(3);
            // Odd numbers go to なし and even ones to かき, so 40 rounds leave 20 entries under each
            // reading.
            if (addJ(i % 2 ? "なし" : "かき", i % 2 ? "梨" : "柿", "fruit " + std::to_string(i)) != kOk) _exit(3);
            // The number is sent after both adds have returned success, so what the parent has
            // read counts as acknowledged.
            if (write(pipeEnds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        pause();  // killed here, before EndAPI
        _exit(0);
    }
    // The parent gives up its own writing end. Otherwise read would wait forever if the child
    // ended early, since the pipe would still have a writer.
    close(pipeEnds[1]);
    int done = -1;
    // The loop stops at 39 without waiting for the end of the pipe, because the child pauses and
    // keeps it open.
    for (int i; done < 39 && read(pipeEnds[0], &i, sizeof i) == sizeof i;) done = i;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipeEnds[0]);
    ASSERT_EQ(done, 39);
    ASSERT_EQ(lib.open(), kOk);
    EXPECT_EQ(listing().size(), 40u);
    EXPECT_EQ(searchE(letters("word", 39)).size(), 1u);
    EXPECT_EQ(searchJ("なし").size(), 20u);
    EXPECT_EQ(searchJ("かき").size(), 20u);
    // Twenty entries share the label 梨 [なし], and the headword search shows it once.
    EXPECT_EQ(midasiJ("梨", 2).items.size(), 1u);
    EXPECT_EQ(EndAPI(), kOk);
}

TEST(UserDictionary, TwoProcessesAddingAtOnceLoseNothing) {
    UserLibrary lib("user-two");
    ASSERT_EQ(lib.open(), kOk);
    // The library is closed before the fork, so each child opens its own and no open state is
    // inherited.
    ASSERT_EQ(EndAPI(), kOk);
    constexpr int kEach = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (lib.open() != kOk) _exit(2);
            for (int i = 0; i < kEach; ++i) {
                // Both writers also share keys, so that they rewrite the same blocks.
                if (addE(letters(p ? "word" : "work", i), "ことば") != kOk) _exit(3);
                if (addJ("かな", nullptr, "p" + std::to_string(p) + " " + std::to_string(i)) != kOk) _exit(3);
            }
            _exit(EndAPI() == kOk ? 0 : 5);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(lib.open(), kOk);
    EXPECT_EQ(listing().size(), 2u * kEach);
    EXPECT_EQ(searchJ("かな").size(), 2u * kEach);
    EXPECT_EQ(EndAPI(), kOk);
}

// Two processes that started at once on a library without user dictionaries both found them
// missing and both made them: the second wrote its empty files over the entries the first had
// added meanwhile, acknowledged ones included. The dictionaries are made under the writers'
// lock now, and whoever comes second finds them made.
TEST(UserDictionaryFaults, TwoProcessesMakingTheUserDictionariesAtOnceLoseNothing) {
    // The basic library is built once and shared by all rounds. Each round takes a new prefix,
    // because the user dictionaries have to be absent for both children to try to make them.
    const std::string folder = UserLibrary("user-race").folder;
    constexpr int kRounds = 30, kEach = 4;
    int lost = 0, failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string prefix = scratch("user-race-" + std::to_string(round)).string() + "/my";
        // Both children wait at the gate until both are there, then start together.
        int gate[2], ready[2];
        ASSERT_EQ(pipe(gate), 0);
        ASSERT_EQ(pipe(ready), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < 2; ++p) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // A child closes its copy of the gate's writing end. While any copy is open, the
                // read below does not see the end of the pipe, and the children would keep
                // themselves waiting.
                close(gate[1]);
                close(ready[0]);
                char c = 0;
                // One byte reports that the child is there; then read blocks until the gate is
                // closed and returns 0.
                if (write(ready[1], &c, 1) != 1 || read(gate[0], &c, 1) != 0) _exit(2);
                if (InitAPI(folder.c_str(), prefix.c_str(), prefix.c_str()) != kOk) _exit(3);
                for (int i = 0; i < kEach; ++i)
                    if (addE(letters(p ? "word" : "work", i), "ことば") != kOk) _exit(4);
                _exit(EndAPI() == kOk ? 0 : 5);
            }
            children.push_back(child);
        }
        close(gate[0]);
        // With its own writing end closed, the parent gets an end of file instead of hanging if
        // the children die before they report.
        close(ready[1]);
        char c;
        for (int p = 0; p < 2; ++p) ASSERT_EQ(read(ready[0], &c, 1), 1);
        // Closing the last writing end wakes both children at once, with no need to send each a
        // byte.
        close(gate[1]);  // both go
        close(ready[0]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            // Failures are counted rather than asserted, so that all children are waited for and
            // the remaining rounds still run. A race depends on timing, which is why there are 30
            // of them.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
        ASSERT_EQ(InitAPI(folder.c_str(), prefix.c_str(), prefix.c_str()), kOk);
        // Each round should list 2 * 4 = 8 headwords; with 5 listed, 3 would be added to the loss.
        lost += 2 * kEach - static_cast<int>(listing().size());
        ASSERT_EQ(EndAPI(), kOk);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(lost, 0);
}
