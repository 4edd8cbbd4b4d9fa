// Candidate keys shared between the rewriting views of a composite. Every member dictionary has
// a view of its own, and the views pass a key through the same rule sets: the candidates one rule
// set gives one key are made once, kept in a small cache of the thread, and walked by each
// view's search with that view's own cut-offs.
#pragma once

#include "engine/linguistics/RewriteRules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Stands for a look-up's callback while a rule set makes its candidates: it answers the speed
// it is given and notes whether it was told of a reason for longer look-ups.
class RecordingCallback : public MaybeAnyLongerCallback {
public:
    explicit RecordingCallback(int speed) : fSpeed(speed) {}
    MaybeAnyLongerCallback& FoundOne() override {
        fFound = true;
        return *this;
    }
    int GetCoreSpeed() const override { return fSpeed; }
    bool Found() const { return fFound; }

private:
    int fSpeed;
    bool fFound = false;
};

struct SharedCandidateList;
struct AffixActionRule;

// A counted hold on a shared list: the list, and the lists kept under its candidates, live while
// one is held. The counts are the thread's own, as the cache is.
class SharedCandidateRef {
public:
    SharedCandidateRef() = default;
    // Takes a further hold on `list`, which may be null.
    explicit SharedCandidateRef(SharedCandidateList* list);
    SharedCandidateRef(const SharedCandidateRef& other) : SharedCandidateRef(other.fList) {}
    SharedCandidateRef(SharedCandidateRef&& other) noexcept : fList(std::exchange(other.fList, nullptr)) {}
    SharedCandidateRef& operator=(SharedCandidateRef other) noexcept {
        std::swap(fList, other.fList);
        return *this;
    }
    ~SharedCandidateRef();

    const SharedCandidateList* get() const { return fList; }
    const SharedCandidateList& operator*() const { return *fList; }
    const SharedCandidateList* operator->() const { return fList; }
    explicit operator bool() const { return fList != nullptr; }

private:
    SharedCandidateList* fList = nullptr;
};

// One rule set's candidates for one key, in one block of memory with their keys.
struct SharedCandidateList {
    // What a candidate's acceptor does with a found entry: nothing; nothing but mark its level
    // as having found an entry the whole chain accepted; what the engine's acceptors that keep
    // nothing beyond the list's own key do (see RewriteRules.h and AffixRules.h), made when an
    // entry is found; or what the kept acceptor does.
    enum class Acceptance : std::uint8_t { kTrivial, kNotifying, kPValueLowering, kCaseMatching, kAffix, kOther };

    struct Candidate {
        const char* key = "";  // NUL-terminated, cut to the longest key, kept in the list's block
        std::uint32_t length = 0;
        Acceptance acceptance = Acceptance::kTrivial;
        const AffixActionRule* action = nullptr;      // for kAffix, whose key is the list's
        EntryAcceptor<Entry_EX>* acceptor = nullptr;  // for kOther, the list's own
        // The next level's candidates for this key, found when a search first asks for them.
        mutable SharedCandidateRef next;
        // For a candidate of the last level: the dictionaries (by their fixed look-up slots) in
        // which the key is known to find nothing, and of those the ones whose look-up told its
        // callback of a reason for longer look-ups.
        mutable std::uint64_t findsNothingIn = 0;
        mutable std::uint64_t toldIn = 0;
    };

    const void* tag = nullptr;  // of the rule set that made them
    int speed = 0;
    // Making them told the look-up's callback of a reason for longer look-ups.
    bool foundOne = false;
    std::span<Candidate> candidates;

    // The key they were made for, as the cache finds them.
    std::uint64_t hash = 0;  // of the key, the tag and the speed
    const char* key = "";
    std::uint32_t keyLength = 0;
    unsigned holds = 0;
};

// Ends a list no one holds any more, with its candidates.
void DestroySharedCandidateList(SharedCandidateList* list);

inline SharedCandidateRef::SharedCandidateRef(SharedCandidateList* list) : fList(list) {
    if (fList) ++fList->holds;
}

inline SharedCandidateRef::~SharedCandidateRef() {
    if (fList && --fList->holds == 0) DestroySharedCandidateList(fList);
}

// Collects a rule set's candidates for one key; the shared list is made from it in one block.
class CandidateListBuilder {
public:
    using Acceptance = SharedCandidateList::Acceptance;

    // Adds a candidate with its key cut to the longest key: `action` for kAffix only,
    // `acceptor` for kOther only.
    void Add(std::string_view key, Acceptance acceptance, const AffixActionRule* action = nullptr,
             std::optional<EntryAcceptor<Entry_EX>> acceptor = std::nullopt);
    std::size_t Count() const { return fPending.size(); }

    // A new list holding the candidates, with one hold on it, for the key with the given
    // tag, speed and hash; the builder is left empty.
    SharedCandidateList* Finish(const void* tag, int speed, bool foundOne, std::uint64_t hash, std::string_view key);

private:
    struct Pending {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        Acceptance acceptance = Acceptance::kTrivial;
        const AffixActionRule* action = nullptr;
        std::optional<EntryAcceptor<Entry_EX>> acceptor;
    };
    std::vector<Pending> fPending;
    std::string fChars;  // the candidates' keys, each followed by a NUL
};

// The hash of a candidate key's bytes that the cache combines with a rule set's tag and speed:
// worked out once for a key, however many levels look it up.
std::uint64_t HashCandidateKey(const char* key, std::size_t length);

// The candidates of a rule set whose shared-candidates tag is not null for a key of `length`
// bytes (NUL-terminated) with the hash HashCandidateKey gives it, as ApplyRule gives them before
// any acceptance; the callback (which may be null) hears what it would have heard from ApplyRule.
// The list and the lists under it live while it is held.
SharedCandidateRef SharedCandidates(RuleSet<Entry_EX>& ruleSet, const char* key, std::size_t length,
                                    std::uint64_t keyHash, MaybeAnyLongerCallback* callback);

// The same for the key of `parent`'s candidate `index`, kept under that candidate: it lives as
// long as the parent does. When the kept list came from another rule set or speed, the list is
// added to `keep` instead.
const SharedCandidateList& SharedCandidates(const SharedCandidateList& parent, std::size_t index,
                                            RuleSet<Entry_EX>& ruleSet, MaybeAnyLongerCallback* callback,
                                            std::vector<SharedCandidateRef>& keep);
