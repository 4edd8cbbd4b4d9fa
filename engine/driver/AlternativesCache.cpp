#include "engine/driver/AlternativesCache.h"

#include <cstring>

namespace {

void AppendNumber(std::string& text, std::uint32_t value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    text.append(bytes, sizeof bytes);
}

}  // namespace

std::string AlternativesCache::Flatten(const Key& key) {
    std::string text;
    text.reserve(key.source.size() + key.target.size() + 4 * sizeof(std::uint32_t));
    // The lengths first: no two keys flatten alike.
    AppendNumber(text, static_cast<std::uint32_t>(key.source.size()));
    text.append(key.source);
    text.append(key.target);
    AppendNumber(text, key.eposn);
    AppendNumber(text, key.jposID);
    AppendNumber(text, key.dictionaryWordLength);
    return text;
}

void AlternativesCache::Follow(const BasicTranslationOptions& options) {
    bool same = fNumeric == options.numeric && fDictionaries.size() == options.dictionaries.size();
    for (std::size_t i = 0; same && i < fDictionaries.size(); ++i)
        same = fDictionaries[i] == options.dictionaries[i].GetRep();
    if (same) return;
    Clear();
    fNumeric = options.numeric;
    for (const DictionaryHandle& dictionary : options.dictionaries) fDictionaries.push_back(dictionary.GetRep());
}

const std::vector<AltInfo>* AlternativesCache::Find(const BasicTranslationOptions& options, const Key& key) {
    Follow(options);
    auto found = fWords.find(Flatten(key));
    return found == fWords.end() ? nullptr : &found->second;
}

const std::vector<AltInfo>& AlternativesCache::Store(const BasicTranslationOptions& options, const Key& key,
                                                     std::vector<AltInfo> alternatives) {
    Follow(options);
    if (fWords.size() >= kMostWords) fWords.clear();
    return fWords.insert_or_assign(Flatten(key), std::move(alternatives)).first->second;
}

void AlternativesCache::Clear() {
    fWords.clear();
    fDictionaries.clear();
    fNumeric = -1;
}
