#include "engine/linguistics/SharedCandidates.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

// The candidate keys of a few sentences' spans.
constexpr std::size_t kCacheLimit = 2048;

struct CacheKey {
    const void* tag = nullptr;
    int speed = 0;
    std::string key;
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& k) const {
        std::size_t h = std::hash<std::string_view>()(k.key);
        h ^= std::hash<const void*>()(k.tag) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h ^ (static_cast<std::size_t>(k.speed) * 0x100000001b3ULL);
    }
};

// Without a callback the rule sets see speed 0, which cuts nothing either.
int SpeedOf(MaybeAnyLongerCallback* callback) { return callback ? callback->GetCoreSpeed() : 0; }

std::shared_ptr<const SharedCandidateList> Make(RuleSet<Entry_EX>& ruleSet, const char* key, int speed) {
    auto list = std::make_shared<SharedCandidateList>();
    list->tag = ruleSet.SharedCandidatesTag();
    list->speed = speed;
    RecordingCallback recorder(speed);
    // No acceptance is offered here, so an affix level gives every stem it has; the searches
    // end such a level themselves once its key found an accepted entry.
    ruleSet.AppendSharedCandidates(key, &recorder, *list);
    list->foundOne = recorder.Found();
    return list;
}

const SharedCandidateList& Told(const SharedCandidateList& list, MaybeAnyLongerCallback* callback) {
    if (list.foundOne && callback) callback->FoundOne();
    return list;
}

}  // namespace

namespace {

const std::shared_ptr<const SharedCandidateList>& Cached(RuleSet<Entry_EX>& ruleSet, const char* key, int speed) {
    thread_local std::unordered_map<CacheKey, std::shared_ptr<const SharedCandidateList>, CacheKeyHash> cache;
    thread_local CacheKey probe;
    probe.tag = ruleSet.SharedCandidatesTag();
    probe.speed = speed;
    probe.key.assign(key);
    auto found = cache.find(probe);
    if (found == cache.end()) {
        // What searches and the lists under others hold stays.
        if (cache.size() >= kCacheLimit) cache.clear();
        found = cache.emplace(probe, Make(ruleSet, key, speed)).first;
    }
    return found->second;
}

}  // namespace

SharedCandidateList::Candidate& SharedCandidateList::Add(std::string_view key, Acceptance acceptance,
                                                        std::optional<EntryAcceptor<Entry_EX>> acceptor) {
    Candidate& candidate = candidates.emplace_back();
    candidate.key.assign(key.substr(0, RuleApplicationResult<Entry_EX>::kMaxKeyLength));
    candidate.acceptance = acceptance;
    candidate.acceptor = std::move(acceptor);
    return candidate;
}

void RuleSet<Entry_EX>::RuleSetRep_::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                           SharedCandidateList& list) {
    using Acceptance = SharedCandidateList::Acceptance;
    for (auto it = ApplyRule(key, callback); !it.IsAtEnd(); ++it) {
        const RuleApplicationResult<Entry_EX> result = *it;
        const auto* rep = result.GetAcceptor().GetRep();
        if (dynamic_cast<const TrivialEntryAcceptor<Entry_EX>*>(rep)) list.Add(result.GetKey(), Acceptance::kTrivial);
        else if (dynamic_cast<const NotifyingEntryAcceptorRep*>(rep)) list.Add(result.GetKey(), Acceptance::kNotifying);
        else list.Add(result.GetKey(), Acceptance::kOther, result.GetAcceptor());
    }
}

std::shared_ptr<const SharedCandidateList> SharedCandidates(RuleSet<Entry_EX>& ruleSet, const char* key,
                                                            MaybeAnyLongerCallback* callback) {
    const std::shared_ptr<const SharedCandidateList>& list = Cached(ruleSet, key, SpeedOf(callback));
    Told(*list, callback);
    return list;
}

const SharedCandidateList& SharedCandidates(const SharedCandidateList& parent, std::size_t index,
                                            RuleSet<Entry_EX>& ruleSet, MaybeAnyLongerCallback* callback,
                                            std::vector<std::shared_ptr<const SharedCandidateList>>& keep) {
    const SharedCandidateList::Candidate& candidate = parent.candidates[index];
    const int speed = SpeedOf(callback);
    if (!candidate.next) candidate.next = Cached(ruleSet, candidate.key.c_str(), speed);
    const SharedCandidateList* next = candidate.next.get();
    if (next->tag != ruleSet.SharedCandidatesTag() || next->speed != speed) {
        // Another chain of levels, or another speed, than the one that found the kept list:
        // other searches may be walking that one, so this search holds the other list itself.
        keep.push_back(Cached(ruleSet, candidate.key.c_str(), speed));
        next = keep.back().get();
    }
    return Told(*next, callback);
}
