// Candidate keys shared between the rewriting views of a composite. Every member dictionary has
// a view of its own, and the views pass a key through the same rule sets: the candidates one rule
// set gives one key are made once, kept in a small cache of the thread, and walked by each
// view's search with that view's own cut-offs.
#pragma once

#include "engine/linguistics/RewriteRules.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

struct SharedCandidateList {
    // What a candidate's acceptor does with a found entry: nothing, nothing but mark its level
    // as having found an entry the whole chain accepted, or what the kept acceptor does.
    enum class Acceptance : std::uint8_t { kTrivial, kNotifying, kOther };

    struct Candidate {
        std::string key;
        Acceptance acceptance = Acceptance::kTrivial;
        std::optional<EntryAcceptor<Entry_EX>> acceptor;  // for kOther only
        // The next level's candidates for this key, found when a search first asks for them.
        mutable std::shared_ptr<const SharedCandidateList> next;
    };

    const void* tag = nullptr;  // of the rule set that made them
    int speed = 0;
    std::vector<Candidate> candidates;
    // Making them told the look-up's callback of a reason for longer look-ups.
    bool foundOne = false;

    // Adds a candidate with its key cut to the longest key; `acceptor` for kOther only.
    Candidate& Add(std::string_view key, Acceptance acceptance,
                   std::optional<EntryAcceptor<Entry_EX>> acceptor = std::nullopt);
};

// The candidates of a rule set whose shared-candidates tag is not null for a NUL-terminated key,
// as ApplyRule gives them before any acceptance; the callback (which may be null) hears what it
// would have heard from ApplyRule. The list and the lists under it live while it is held.
std::shared_ptr<const SharedCandidateList> SharedCandidates(RuleSet<Entry_EX>& ruleSet, const char* key,
                                                            MaybeAnyLongerCallback* callback);

// The same for the key of `parent`'s candidate `index`, kept under that candidate: it lives as
// long as the parent does. When the kept list came from another rule set or speed, the list is
// added to `keep` instead.
const SharedCandidateList& SharedCandidates(const SharedCandidateList& parent, std::size_t index,
                                            RuleSet<Entry_EX>& ruleSet, MaybeAnyLongerCallback* callback,
                                            std::vector<std::shared_ptr<const SharedCandidateList>>& keep);
