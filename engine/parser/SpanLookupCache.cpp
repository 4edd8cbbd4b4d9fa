/*
 * Remembers what dictionary searches found, by text and speed, so that a repeated search need not
 * run again. Prepare ties the answers to one list of dictionaries and must come before Find and
 * Keep can have an effect. A Recording collects the entries of one search, and its Finish passes
 * them to Keep if they are still fit. Two generations bound the size: answers asked for again move
 * to the newer one.
 */
#include "engine/parser/SpanLookupCache.h"

#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/RewritingDictionary_EX.h"

#include <utility>

namespace {

// System and technical dictionaries: compiled files, mapped read-only.
constexpr std::uint16_t kFirstUserID = 10000;

}  // namespace

// The same dictionaries in another order count as a change and empty the cache.
void SpanLookupCache::Prepare(const std::vector<Dictionary_EX>& dictionaries) {
    bool same = dictionaries.size() == fMembers.size();
    for (std::size_t k = 0; same && k < dictionaries.size(); ++k) same = dictionaries[k].GetRep() == fMembers[k];
    if (same) return;
    Clear();
    fMembers.clear();
    fActive = !dictionaries.empty();
    for (const Dictionary_EX& dictionary : dictionaries) {
        fMembers.push_back(dictionary.GetRep());
        // One user or modifiable dictionary switches the whole cache off, since its content may
        // change between searches.
        if (dictionary.GetID() >= kFirstUserID || dictionary.GetRep()->IsModifyable()) fActive = false;
    }
}

void SpanLookupCache::Clear() {
    fCurrent.clear();
    fOlder.clear();
    // The representations may go and others come at the same addresses.
    fMembers.clear();
    fActive = false;
}

// The speed goes in front as one byte, so one text at speeds 1 and 2 has two keys. The returned
// key is a shared buffer that the next call overwrites.
const SpanLookupCache::Key& SpanLookupCache::KeyOf(std::string_view text, int speed) {
    fKey.text.assign(1, static_cast<char>(speed));
    fKey.text.append(text);
    fKey.hash = std::hash<std::string>()(fKey.text);
    return fKey;
}

const SpanLookupCache::Answer* SpanLookupCache::Find(std::string_view text, int speed) {
    // A look-up dump tells each search as it runs.
    if (!fActive || dictlookdump) return nullptr;
    const Key& key = KeyOf(text, speed);
    if (auto found = fCurrent.find(key); found != fCurrent.end()) return &found->second;
    auto older = fOlder.find(key);
    if (older == fOlder.end()) return nullptr;
    // Taken over into the newer generation, key and all.
    auto taken = fOlder.extract(older);
    // Must follow the extraction, since it may replace the older generation and the answer with
    // it.
    MakeRoom();
    return &fCurrent.insert(std::move(taken)).position->second;
}

void SpanLookupCache::MakeRoom() {
    // A full generation becomes the older one, and the older one's keys are forgotten.
    if (fCurrent.size() < kKeysPerGeneration) return;
    fOlder = std::move(fCurrent);
    fCurrent.clear();
}

bool SpanLookupCache::Keepable(const Entry_EX& entry) const {
    const void* owner = entry.GetDictionary().GetRep();
    for (const void* member : fMembers)
        if (member == owner) return true;
    return false;
}

void SpanLookupCache::Keep(std::string_view text, int speed, Answer answer) {
    if (!fActive || dictlookdump) return;
    MakeRoom();
    fCurrent.insert_or_assign(KeyOf(text, speed), std::move(answer));
}

SpanLookupCache::Recording::Recording(SpanLookupCache* cache)
    : fCache(cache), fKeep(cache != nullptr), fWrites(RewrittenDictionaryWrites()) {}

// A single entry from a dictionary outside the prepared list spoils the whole recording.
void SpanLookupCache::Recording::Add(const Entry_EX& entry) {
    if (fKeep && fCache->Keepable(entry))
        fAnswer.entries.push_back(entry);
    else
        fKeep = false;
}

void SpanLookupCache::Recording::Finish(std::string_view text, int speed, bool foundLonger) {
    // A changed write count means that a rewritten dictionary was written to during the search, so
    // the answer is dropped.
    if (!fKeep || RewrittenDictionaryWrites() != fWrites) return;
    fAnswer.foundLonger = foundLonger;
    fCache->Keep(text, speed, std::move(fAnswer));
}
