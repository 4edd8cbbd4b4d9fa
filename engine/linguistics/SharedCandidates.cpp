#include "engine/linguistics/SharedCandidates.h"

#include <cstring>
#include <new>

namespace {

// The candidate keys of some pages of text: a list is small, and one made again costs a thousand
// times its look-up.
constexpr std::size_t kCacheLimit = 16384;
// Open addressing at most half full: a probe rarely walks past its first slot.
constexpr std::size_t kSlots = 2 * kCacheLimit;
constexpr std::size_t kFirstSlots = 4096;

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0x7fb5d329728ea185ULL;
    h ^= h >> 27;
    h *= 0x81dadef4bc2dd44dULL;
    return h ^ (h >> 33);
}

std::uint64_t CacheHash(std::uint64_t keyHash, const void* tag, int speed) {
    const auto tagBits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(tag));
    return Mix(keyHash ^ (tagBits * 0x9e3779b97f4a7c15ULL) ^ (static_cast<std::uint64_t>(static_cast<unsigned>(speed)) << 40));
}

// Without a callback the rule sets see speed 0, which cuts nothing either.
int SpeedOf(MaybeAnyLongerCallback* callback) { return callback ? callback->GetCoreSpeed() : 0; }

SharedCandidateList* Make(RuleSet<Entry_EX>& ruleSet, const void* tag, const char* key, std::size_t length,
                          std::uint64_t hash, int speed) {
    // One builder serves the thread; a rule set that searched shared lists itself while making
    // its own would get one of its own.
    thread_local CandidateListBuilder reused;
    thread_local bool inUse = false;
    std::optional<CandidateListBuilder> own;
    CandidateListBuilder& builder = inUse ? own.emplace() : reused;
    const bool outermost = !inUse;
    inUse = true;
    struct Release {
        bool outermost;
        ~Release() {
            if (outermost) inUse = false;
        }
    } release{outermost};
    RecordingCallback recorder(speed);
    // No acceptance is offered here, so an affix level gives every stem it has; the searches
    // end such a level themselves once its key found an accepted entry.
    ruleSet.AppendSharedCandidates(key, &recorder, builder);
    return builder.Finish(tag, speed, recorder.Found(), hash, std::string_view(key, length));
}

const SharedCandidateList& Told(const SharedCandidateList& list, MaybeAnyLongerCallback* callback) {
    if (list.foundOne && callback) callback->FoundOne();
    return list;
}

// The thread's lists by key, rule set and speed; emptied whole when full. What searches and the
// lists under others hold stays.
class Cache {
public:
    Cache() = default;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    ~Cache() { Clear(); }

    // The kept list, made when missing; the cache holds it.
    SharedCandidateList* Find(RuleSet<Entry_EX>& ruleSet, const void* tag, const char* key, std::size_t length,
                              std::uint64_t keyHash, int speed) {
        if (fSlots.empty()) fSlots.assign(kFirstSlots, nullptr);
        const std::uint64_t hash = CacheHash(keyHash, tag, speed);
        for (std::size_t mask = fSlots.size() - 1, slot = hash & mask;; slot = (slot + 1) & mask) {
            const SharedCandidateList* list = fSlots[slot];
            if (!list) break;
            if (list->hash == hash && list->tag == tag && list->speed == speed && list->keyLength == length &&
                std::memcmp(list->key, key, length) == 0)
                return fSlots[slot];
        }
        SharedCandidateList* made = Make(ruleSet, tag, key, length, hash, speed);
        if (fCount >= kCacheLimit) Clear();
        // The table grows with what it holds, so that a short job neither clears nor frees a
        // large one.
        else if (2 * (fCount + 1) > fSlots.size() && fSlots.size() < kSlots) Grow();
        Insert(made);
        ++fCount;
        return made;
    }

private:
    void Insert(SharedCandidateList* list) {
        const std::size_t mask = fSlots.size() - 1;
        std::size_t slot = list->hash & mask;
        while (fSlots[slot]) slot = (slot + 1) & mask;
        fSlots[slot] = list;
    }

    void Grow() {
        std::vector<SharedCandidateList*> old(2 * fSlots.size(), nullptr);
        old.swap(fSlots);
        for (SharedCandidateList* list : old)
            if (list) Insert(list);
    }

    void Clear() {
        for (SharedCandidateList*& list : fSlots) {
            if (list && --list->holds == 0) DestroySharedCandidateList(list);
            list = nullptr;
        }
        fCount = 0;
    }

    std::vector<SharedCandidateList*> fSlots;  // null: free
    std::size_t fCount = 0;
};

SharedCandidateList* Cached(RuleSet<Entry_EX>& ruleSet, const void* tag, const char* key, std::size_t length,
                            std::uint64_t keyHash, int speed) {
    thread_local Cache cache;
    return cache.Find(ruleSet, tag, key, length, keyHash, speed);
}

}  // namespace

void CandidateListBuilder::Add(std::string_view key, Acceptance acceptance, const AffixActionRule* action,
                               std::optional<EntryAcceptor<Entry_EX>> acceptor) {
    key = key.substr(0, RuleApplicationResult<Entry_EX>::kMaxKeyLength);
    Pending& pending = fPending.emplace_back();
    pending.offset = static_cast<std::uint32_t>(fChars.size());
    pending.length = static_cast<std::uint32_t>(key.size());
    pending.acceptance = acceptance;
    pending.action = action;
    pending.acceptor = std::move(acceptor);
    fChars.append(key);
    fChars.push_back('\0');
}

SharedCandidateList* CandidateListBuilder::Finish(const void* tag, int speed, bool foundOne, std::uint64_t hash,
                                                  std::string_view key) {
    using Candidate = SharedCandidateList::Candidate;
    const std::size_t count = fPending.size();
    static_assert(sizeof(SharedCandidateList) % alignof(Candidate) == 0);
    void* block = ::operator new(sizeof(SharedCandidateList) + count * sizeof(Candidate) + fChars.size() + key.size() + 1);
    auto* list = new (block) SharedCandidateList;
    auto* candidates = reinterpret_cast<Candidate*>(static_cast<char*>(block) + sizeof(SharedCandidateList));
    char* chars = reinterpret_cast<char*>(candidates + count);
    std::memcpy(chars, fChars.data(), fChars.size());
    for (std::size_t i = 0; i < count; ++i) {
        Pending& pending = fPending[i];
        Candidate* candidate = new (candidates + i) Candidate;
        candidate->key = chars + pending.offset;
        candidate->length = pending.length;
        candidate->acceptance = pending.acceptance;
        candidate->action = pending.action;
        if (pending.acceptor) candidate->acceptor = new EntryAcceptor<Entry_EX>(std::move(*pending.acceptor));
    }
    char* ownKey = chars + fChars.size();
    std::memcpy(ownKey, key.data(), key.size());
    ownKey[key.size()] = '\0';
    list->tag = tag;
    list->speed = speed;
    list->foundOne = foundOne;
    list->candidates = std::span<Candidate>(candidates, count);
    list->hash = hash;
    list->key = ownKey;
    list->keyLength = static_cast<std::uint32_t>(key.size());
    list->holds = 1;
    fPending.clear();
    fChars.clear();
    return list;
}

void DestroySharedCandidateList(SharedCandidateList* list) {
    for (SharedCandidateList::Candidate& candidate : list->candidates) {
        delete candidate.acceptor;
        candidate.~Candidate();
    }
    list->~SharedCandidateList();
    ::operator delete(static_cast<void*>(list));
}

std::uint64_t HashCandidateKey(const char* key, std::size_t length) {
    constexpr std::uint64_t kMultiplier = 0x9fb21c651e98df25ULL;
    std::uint64_t h = 0x243f6a8885a308d3ULL ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key + i, sizeof word);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    for (; i < length; ++i) tail = (tail << 8) | static_cast<unsigned char>(key[i]);
    h = (h ^ tail) * kMultiplier;
    return h ^ (h >> 29);
}

void RuleSet<Entry_EX>::RuleSetRep_::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                           CandidateListBuilder& list) {
    using Acceptance = SharedCandidateList::Acceptance;
    for (auto it = ApplyRule(key, callback); !it.IsAtEnd(); ++it) {
        const RuleApplicationResult<Entry_EX> result = *it;
        const auto* rep = result.GetAcceptor().GetRep();
        if (dynamic_cast<const TrivialEntryAcceptor<Entry_EX>*>(rep)) list.Add(result.GetKey(), Acceptance::kTrivial);
        else if (dynamic_cast<const NotifyingEntryAcceptorRep*>(rep)) list.Add(result.GetKey(), Acceptance::kNotifying);
        else list.Add(result.GetKey(), Acceptance::kOther, nullptr, result.GetAcceptor());
    }
}

SharedCandidateRef SharedCandidates(RuleSet<Entry_EX>& ruleSet, const char* key, std::size_t length,
                                    std::uint64_t keyHash, MaybeAnyLongerCallback* callback) {
    SharedCandidateRef list(Cached(ruleSet, ruleSet.SharedCandidatesTag(), key, length, keyHash, SpeedOf(callback)));
    Told(*list, callback);
    return list;
}

const SharedCandidateList& SharedCandidates(const SharedCandidateList& parent, std::size_t index,
                                            RuleSet<Entry_EX>& ruleSet, MaybeAnyLongerCallback* callback,
                                            std::vector<SharedCandidateRef>& keep) {
    const SharedCandidateList::Candidate& candidate = parent.candidates[index];
    const int speed = SpeedOf(callback);
    const void* tag = ruleSet.SharedCandidatesTag();
    auto cached = [&] {
        return Cached(ruleSet, tag, candidate.key, candidate.length, HashCandidateKey(candidate.key, candidate.length), speed);
    };
    if (!candidate.next) candidate.next = SharedCandidateRef(cached());
    const SharedCandidateList* next = candidate.next.get();
    if (next->tag != tag || next->speed != speed) {
        // Another chain of levels, or another speed, than the one that found the kept list:
        // other searches may be walking that one, so this search holds the other list itself.
        keep.emplace_back(cached());
        next = keep.back().get();
    }
    return Told(*next, callback);
}
