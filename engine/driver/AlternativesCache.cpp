/*
 * Keeps lists of alternatives in two maps, a newer and an older one. Find and Store both begin
 * with Follow, which empties the maps when the options differ from the recorded ones, and then
 * flatten the word to a string key. Both insert through Keep, which also turns the generations.
 * The lists they return live inside the maps, so a later call may end their life.
 */
#include "engine/driver/AlternativesCache.h"

#include "engine/driver/PostEdit.h"

#include <cstring>

namespace {

void AppendNumber(std::string& text, std::uint32_t value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    text.append(bytes, sizeof bytes);
}

}  // namespace

std::string AlternativesCache::Flatten(const AltWordInfo& word) {
    std::string text;
    text.reserve(word.sourceText.size() + word.targetText.size() + 4 * sizeof(std::uint32_t));
    // The source's length first: no two keys flatten alike.
    AppendNumber(text, static_cast<std::uint32_t>(word.sourceText.size()));
    text.append(word.sourceText);
    text.append(word.targetText);
    AppendNumber(text, word.eposn);
    AppendNumber(text, word.jposID);
    AppendNumber(text, word.dictionaryWordLength);
    return text;
}

void AlternativesCache::Follow(const BasicTranslationOptions& options) {
    bool same = fNumeric == options.numeric && fDictionaries.size() == options.dictionaries.size();
    // Dictionaries are compared by address and in order: the same ones in another order also empty
    // the cache. Equal sizes, checked first, keep the index in range.
    for (std::size_t i = 0; same && i < fDictionaries.size(); ++i)
        same = fDictionaries[i] == options.dictionaries[i].GetRep();
    if (same) return;
    // Has to come before the new values are stored, since it resets them too.
    Clear();
    fNumeric = options.numeric;
    for (const DictionaryHandle& dictionary : options.dictionaries) fDictionaries.push_back(dictionary.GetRep());
}

const std::vector<AltInfo>* AlternativesCache::Find(const BasicTranslationOptions& options, const AltWordInfo& word) {
    Follow(options);
    std::string key = Flatten(word);
    if (auto found = fWords.find(key); found != fWords.end()) return &found->second;
    auto older = fOlder.find(key);
    if (older == fOlder.end()) return nullptr;
    // Taken out before Keep runs, because Keep may replace the whole older map.
    std::vector<AltInfo> alternatives = std::move(older->second);
    fOlder.erase(older);
    return &Keep(std::move(key), std::move(alternatives));
}

std::vector<AltInfo>& AlternativesCache::Keep(std::string key, std::vector<AltInfo> alternatives) {
    if (fWords.size() >= kMostWords) {
        // At 4096 words the newer map becomes the older one, whose words are dropped, so the two
        // together hold at most 8192. The moved-from map has no specified content, hence the
        // clear.
        fOlder = std::move(fWords);
        fWords.clear();
    }
    return fWords.insert_or_assign(std::move(key), std::move(alternatives)).first->second;
}

const std::vector<AltInfo>& AlternativesCache::Store(const BasicTranslationOptions& options, const AltWordInfo& word,
                                                     std::vector<AltInfo> alternatives) {
    Follow(options);
    std::string key = Flatten(word);
    fOlder.erase(key);
    return Keep(std::move(key), std::move(alternatives));
}

void AlternativesCache::Clear() {
    fWords.clear();
    fOlder.clear();
    fDictionaries.clear();
    fNumeric = -1;
}
