// The alternatives remembered across sentences: what is kept under which key and options, and
// that a remembered word's record is the record a fresh search gives.
#include "engine/driver/AlternativesCache.h"
#include "engine/driver/PostEdit.h"
#include "engine/driver/Translation.h"
#include "engine/driver/VadoreInterface.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/parser/SpanLookupCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

DictionaryHandle Dict(std::uint16_t id) {
    Dictionary_EX_Temporary dictionary;
    dictionary.SetID(id);
    return dictionary;
}

std::vector<AltInfo> Words(std::initializer_list<const char*> words) {
    std::vector<AltInfo> list;
    std::int16_t id = 1;
    for (const char* word : words) list.push_back({word, id++});
    return list;
}

std::string SampleDictionary(const char* name) {
    return std::string(std::getenv("ORVANTIDE_ROOT")) + "/Library/Application Support/Orvantide/Hesperon/Dictionaries/" +
           name;
}

// What a record tells: its positions, classes, dictionary and the alternatives in use (and the
// first one, which stays written when it is the word itself).
std::string Described(const PostIF& r) {
    std::string text;
    for (std::int32_t v : {r.sPtr, r.sLen, r.sPOS, r.sGPOS, r.rPtr, r.rLen, r.rPOS, r.dID, r.bLen})
        text += std::to_string(v) + ",";
    text += std::to_string(r.count) + ":";
    for (std::size_t i = 0; i < r.alternatives.size() && (i < r.count || i == 0); ++i)
        text += r.alternatives[i].word + "/" + std::to_string(r.alternatives[i].id) + ";";
    return text;
}

std::vector<std::string> Described(const std::vector<PostIF>& records) {
    std::vector<std::string> texts;
    for (const PostIF& r : records) texts.push_back(Described(r));
    return texts;
}

// The translation of `text` through a chain whose post-edit is `editing`.
std::string TranslatedThrough(CPostEdit& editing, const BasicTranslationOptions& options, const std::string& text) {
    MemoryTranslationSource source;
    MemoryTranslationSink sink;
    source.SpecifySourceText(static_cast<std::int32_t>(text.size()), text.data());
    QKEJBTranslator chain(&source, &sink, nullptr, options, &editing);
    chain.TranslateAll();
    return sink.ReferTranslatedText();
}

// The records a post-edit over the same words gives when it searches every word afresh.
std::vector<PostIF> SearchedAfresh(const BasicTranslationOptions& options, const CPostEdit& after,
                                   const std::string& text, const std::string& translation) {
    CPostEdit fresh(options);
    fresh.fShared = after.fShared;
    fresh.fSourceWords = after.fSourceWords;
    fresh.fTargetWords = after.fTargetWords;
    std::vector<PostIF> searched;
    fresh.GetPostInfo(searched, text, translation);
    return searched;
}

}  // namespace

AltWordInfo Word(std::string source, std::string target, std::uint32_t eposn, std::uint32_t jposID,
                 std::uint32_t dictionaryWordLength) {
    AltWordInfo info;
    info.sourceText = std::move(source);
    info.targetText = std::move(target);
    info.eposn = eposn;
    info.jposID = jposID;
    info.dictionaryWordLength = dictionaryWordLength;
    return info;
}

TEST(AlternativesCache, KeepsAWordUnderItsWholeKeyAndTheOptionsItWasFoundUnder) {
    BasicTranslationOptions options;
    options.dictionaries = {Dict(1), Dict(10001)};
    AlternativesCache cache;
    AltWordInfo key = Word("ran", "\x91\x96\x82\xe8", 0x1234, 7, 3);
    EXPECT_EQ(cache.Find(options, key), nullptr);
    cache.Store(options, key, Words({"a", "b"}));
    ASSERT_NE(cache.Find(options, key), nullptr);
    EXPECT_EQ(cache.Find(options, key)->at(1).word, "b");
    // The dictionary id is no part of the search.
    key.dictionaryID = 10001;
    EXPECT_NE(cache.Find(options, key), nullptr);

    // Every other part of the key counts, and a text does not run into the next.
    const AltWordInfo others[] = {
        Word("ra", "n\x91\x96\x82\xe8", 0x1234, 7, 3),
        Word("ran", "\x91\x96", 0x1234, 7, 3),
        Word("ran", "\x91\x96\x82\xe8", 0x1235, 7, 3),
        Word("ran", "\x91\x96\x82\xe8", 0x1234, 8, 3),
        Word("ran", "\x91\x96\x82\xe8", 0x1234, 7, 4),
    };
    for (const AltWordInfo& other : others)
        EXPECT_EQ(cache.Find(options, other), nullptr) << other.sourceText << "|" << other.targetText;

    // Other dictionaries, the same dictionaries in another order, or another romaji option:
    // nothing found under the old ones is offered.
    BasicTranslationOptions changed = options;
    changed.numeric = 0;
    EXPECT_EQ(cache.Find(changed, key), nullptr);
    cache.Store(options, key, Words({"a"}));
    changed = options;
    std::swap(changed.dictionaries[0], changed.dictionaries[1]);
    EXPECT_EQ(cache.Find(changed, key), nullptr);
    cache.Store(options, key, Words({"a"}));
    changed.dictionaries = {options.dictionaries[0]};
    EXPECT_EQ(cache.Find(changed, key), nullptr);
    cache.Store(options, key, Words({"a"}));
    cache.Clear();
    EXPECT_EQ(cache.Find(options, key), nullptr);
}

// A full cache lets its older words go, but not the words still in use.
TEST(AlternativesCache, KeepsTheWordsInUseWhenFull) {
    BasicTranslationOptions options;
    AlternativesCache cache;
    const std::size_t most = AlternativesCache::kMostWords;
    std::vector<AltWordInfo> words;
    for (std::size_t i = 0; i <= 2 * most; ++i) words.push_back(Word("w" + std::to_string(i), "", 0, 0, 0));
    for (std::size_t i = 0; i <= most; ++i) cache.Store(options, words[i], std::vector<AltInfo>{{"x" + std::to_string(i), 1}});
    EXPECT_EQ(cache.Size(), most + 1);
    // Word 1 is still used; the others of the first generation are not.
    const std::vector<AltInfo>* used = cache.Find(options, words[1]);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->front().word, "x1");
    for (std::size_t i = most + 1; i <= 2 * most; ++i) cache.Store(options, words[i], Words({"y"}));
    EXPECT_LE(cache.Size(), 2 * most);
    EXPECT_EQ(cache.Find(options, words[0]), nullptr);
    EXPECT_EQ(cache.Find(options, words[2]), nullptr);
    ASSERT_NE(cache.Find(options, words[1]), nullptr);
    EXPECT_EQ(cache.Find(options, words[1])->front().word, "x1");
    EXPECT_NE(cache.Find(options, words.back()), nullptr);
    // A word stored again replaces what an older generation held.
    cache.Store(options, words[most + 1], Words({"z"}));
    EXPECT_EQ(cache.Find(options, words[most + 1])->front().word, "z");
}

// On the sample dictionaries: the records of a sentence are the same searched afresh, searched
// once and remembered, and remembered under other options.
TEST(AlternativesCache, ARememberedWordGivesTheRecordAFreshSearchGives) {
    VadoreIF engine;
    ASSERT_GT(engine.AddSysDict(SampleDictionary("SystemEJ.dic")), 0);
    ASSERT_GT(engine.AddSysDict(SampleDictionary("MedicalEJ.dic")), 0);
    const std::string text = "The doctor ran the company.";
    auto cache = std::make_shared<AlternativesCache>();

    for (std::int32_t numeric : {2, 0}) {
        BasicTranslationOptions options = gOptions;
        options.numeric = numeric;
        CPostEdit remembering(options, cache);
        const std::string translation = TranslatedThrough(remembering, options, text);
        ASSERT_FALSE(translation.empty());

        const std::vector<PostIF> searched = SearchedAfresh(options, remembering, text, translation);
        std::vector<PostIF> first, again;
        remembering.GetPostInfo(first, text, translation);
        const std::size_t kept = cache->Size();
        remembering.GetPostInfo(again, text, translation);

        EXPECT_GT(kept, 0u);
        EXPECT_EQ(cache->Size(), kept);  // the second time, every word was remembered
        EXPECT_EQ(Described(first), Described(searched)) << numeric;
        EXPECT_EQ(Described(again), Described(searched)) << numeric;
        // "ran" has readings to choose from.
        EXPECT_TRUE(std::any_of(searched.begin(), searched.end(), [](const PostIF& r) { return r.count > 1; }));
    }
    engine.RemoveAllDict();
}

// The sets of alternatives keep the dictionaries' answers for their words beside those of the
// chart spans and read them back: the records are those of sets that search every word afresh.
TEST(AlternativesCache, SetsOverKeptLookUpAnswersGiveTheRecordsOfFreshSearches) {
    VadoreIF engine;
    ASSERT_GT(engine.AddSysDict(SampleDictionary("SystemEJ.dic")), 0);
    ASSERT_GT(engine.AddSysDict(SampleDictionary("MedicalEJ.dic")), 0);
    const std::string text = "The doctor ran the company, and the nurses checked the doses.";
    BasicTranslationOptions options = gOptions;
    options.speed = 0;
    ASSERT_NE(options.spanLookups, nullptr);
    BasicTranslationOptions searching = options;
    searching.spanLookups = nullptr;

    CPostEdit keeping(options);
    const std::string translation = TranslatedThrough(keeping, options, text);
    ASSERT_FALSE(translation.empty());

    const std::vector<PostIF> searched = SearchedAfresh(searching, keeping, text, translation);
    std::vector<PostIF> first, again;
    keeping.GetPostInfo(first, text, translation);
    ASSERT_NE(options.spanLookups->Find("doctor", 0), nullptr);
    keeping.GetPostInfo(again, text, translation);
    EXPECT_EQ(Described(first), Described(searched));
    EXPECT_EQ(Described(again), Described(searched));
    EXPECT_TRUE(std::any_of(searched.begin(), searched.end(), [](const PostIF& r) { return r.count > 1; }));
    engine.RemoveAllDict();
    // Forgotten with the dictionaries.
    EXPECT_EQ(options.spanLookups->Find("doctor", 0), nullptr);
}
