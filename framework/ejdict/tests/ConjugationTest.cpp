// Conjugation look-ups: irregular records, the suffix rules back to a headword and the regular
// forms built from an entry.
#include "framework/ejdict/Conjugation.h"

#include "LibraryFixture.h"

using namespace ejdict;
using namespace ejdict::test;

namespace {

// The `pos` marks decide which regular forms are expected: study is a verb and a [Ｕ] noun and gets
// no plural, while stop has [Ｃ] and also gives "stops" as a noun. The `katu` lines list irregular
// forms outright; go names "went" twice to exercise the dropping of duplicates.
const char* kSource = R"(
[english]
@ **study
pos -[動][他]
tr 勉強する
pos -[名] [Ｕ]
tr 勉強
@ stop≦stap≧
pos -[動][他]
tr 止める
pos -[名] [Ｃ]
tr 停止
@ big≦big≧
pos -[形]
tr 大きい
@ large
pos -[形]
tr 大きい
@ hap･py≦haepi≧
pos -[形]
tr 幸せな
@ gray
pos -[形]
tr 灰色の
@ coy
pos -[形]
tr 内気な
@ box
pos -[名] [Ｃ]
tr 箱
@ milk
pos -[名] [Ｕ]
tr 牛乳
@ smite
pos -[動][他] 《古》
tr 打つ
@ play
pos -[動][自]
tr 遊ぶ
@ rock & roll
pos -[名] [Ｕ]
tr ロックンロール
@ go
pos -[動][自]
tr 行く
katu go:現,goes:三,went:過,gone:分,going:進,went:過
@ mouse
pos -[名] [Ｃ]
tr ねずみ
katu mouse:単,mice:複
@ set
pos -[名] [Ｃ]
tr 一組
pos -[形]
tr 決まった
pos -[動][他]
tr 置く
katu set:単,sets:複,set:原,set:現,sets:三,set:過,set:分,setting:進
)";

// Size and handle start with junk values, so a call that leaves them untouched is noticed: without
// forms, the handle must come back null and the size 0. This holds for refused words too, as the
// "r2d2" case also passes through here and a leftover handle of 1 would be read as a list.
std::vector<std::pair<int, std::string>> katuyo(const std::string& word, int* status = nullptr) {
    std::string w = word;
    unsigned long size = 1;
    Handle h = reinterpret_cast<Handle>(1);
    int s = GetKatuyo(w.data(), &size, &h);
    if (status) *status = s;
    std::vector<std::pair<int, std::string>> out;
    // The forms are copied out before the handle is disposed of; for a null handle the list has to
    // come back empty.
    for (const auto& f : readFormList(h, size)) out.emplace_back(f.code, f.text);
    if (h) DisposeHandle(h);
    else EXPECT_EQ(size, 0u);
    return out;
}

using Forms = std::vector<std::pair<int, std::string>>;

}  // namespace

TEST(Conjugation, FormsOfWordsAndTheirHeadwords) {
    std::string folder = buildLibrary("conjugation", kSource);
    OpenLibrary lib(folder);
    ASSERT_EQ(lib.status, kOk);
    // Codes 1 and 2 are singular and plural, 3 to 5 the degrees of an adjective, 6 to 10 the verb
    // forms from present to -ing. Regular forms follow the order of the entry's `pos` lines, which
    // is why study's noun form 1 stands after its verb forms; irregular records are sorted
    // instead.
    const Forms studyForms{{6, "study"}, {7, "studies"}, {8, "studied"}, {9, "studied"}, {10, "studying"}, {1, "study"}};
    struct Case {
        const char* word;
        Forms forms;
    } cases[] = {
        {"studied", studyForms},  // rule 13 back to "study"
        {"study", studyForms},
        {"stop", {{6, "stop"}, {7, "stops"}, {8, "stopped"}, {9, "stopped"}, {10, "stopping"}, {1, "stop"}, {2, "stops"}}},
        {"big", {{3, "big"}, {4, "bigger"}, {5, "biggest"}}},
        {"large", {{3, "large"}, {4, "larger"}, {5, "largest"}}},
        {"happy", {{3, "happy"}, {4, "more happy"}, {5, "most happy"}}},
        {"gray", {{3, "gray"}, {4, "grayer"}, {5, "grayest"}}},
        {"box", {{1, "box"}, {2, "boxes"}}},
        {"milk", {{1, "milk"}}},
        {"smite", {}},
        {"plays", {{6, "play"}, {7, "plays"}, {8, "played"}, {9, "played"}, {10, "playing"}}},
        {"rock & roll", {}},
        {"zebra", {}},
        // Irregular records: sorted by code and text, duplicates dropped; a word of the record
        // answers as its headword does.
        {"went", {{6, "go"}, {7, "goes"}, {8, "went"}, {9, "gone"}, {10, "going"}}},
        {"go", {{6, "go"}, {7, "goes"}, {8, "went"}, {9, "gone"}, {10, "going"}}},
        {"mice", {{1, "mouse"}, {2, "mice"}}},
        {"set", {{1, "set"}, {2, "sets"}, {3, "set"}, {6, "set"}, {7, "sets"}, {8, "set"}, {9, "set"}, {10, "setting"}}},
    };
    // The status tells whether the word was acceptable, not whether it has forms: "zebra", which
    // has no entry, gives an empty list and still kOk.
    for (const auto& c : cases) {
        int status = 0;
        EXPECT_EQ(katuyo(c.word, &status), c.forms) << c.word;
        EXPECT_EQ(status, kOk) << c.word;
    }
    int status = 0;
    katuyo("r2d2", &status);
    EXPECT_EQ(status, kBadArgument);
    unsigned long size;
    EXPECT_EQ(GetKatuyo(nullptr, &size, nullptr), kBadArgument);
}

// The third argument is the rule to start from, and the rule that matched is reported back, so
// passing that number plus one yields the next candidate. "happiest" gives "happie" by rule 11
// from 1, "happi" by rule 12 from 12, and "happy" by rule 16 from 13. Rule 0 means that nothing
// matched.
TEST(Conjugation, SuffixRules) {
    struct Case {
        const char* word;
        int first;
        const char* candidate;
        int rule;
    } cases[] = {
        {"baked", 1, "bake", 1}, {"baked", 2, "bak", 2}, {"ed", 1, "", 0}, {"cats", 1, "cat", 5},
        {"runs", 1, "run", 5},   {"cats", 6, "", 0},     {"studies", 6, "study", 14}, {"happiest", 1, "happie", 11},
        {"happiest", 12, "happi", 12}, {"happiest", 13, "happy", 16}, {"flies", 15, "fly", 17},
    };
    for (const auto& c : cases) {
        std::string candidate;
        // Starting at -1 keeps an output that was never written from passing for the "no match"
        // value 0.
        int rule = -1, bits = 0;
        GetOriginalForm(c.word, candidate, c.first, &rule, &bits);
        EXPECT_EQ(rule, c.rule) << c.word << " from " << c.first;
        if (c.rule) {
            EXPECT_EQ(candidate, c.candidate) << c.word;
        }
    }
}

TEST(Conjugation, SampleLibrary) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    EXPECT_EQ(katuyo("studied"), (Forms{{6, "study"}, {7, "studies"}, {8, "studied"}, {9, "studied"}, {10, "studying"}, {1, "study"}}));
    auto stop = katuyo("stop");
    // Stops the test before stop[4] could read past the end. The verb forms 6 to 10 come first, so
    // index 4 is the -ing form.
    ASSERT_GE(stop.size(), 5u);
    EXPECT_EQ(stop[4], (std::pair<int, std::string>{10, "stopping"}));
    EXPECT_EQ(katuyo("went"), (Forms{{6, "go"}, {7, "goes"}, {8, "went"}, {9, "gone"}, {10, "going"}}));
}
