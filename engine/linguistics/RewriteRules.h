// Rule sets and entry acceptors of the rewriting look-up. A rule set turns one look-up key into
// an ordered series of candidate keys; each candidate carries an acceptor that judges, and may
// replace, every entry later found for it. Here: the two handles, the candidate record, the
// engine's acceptors, and the case-matching and English-morphology rule sets.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/Shared.h"

#include <cstdint>
#include <string>
#include <vector>

template <class Entry>
class EntryAcceptor;

template <>
class EntryAcceptor<Entry_EX> {
public:
    class EntryAcceptorRep_ {
    public:
        virtual ~EntryAcceptorRep_() = default;
        // May replace the found entry; `rewritten` is the rewriting view's dictionary of
        // rewritten entries.
        virtual bool Accept(Entry_EX* entry, const Dictionary_EX& rewritten) = 0;
        virtual EntryAcceptorRep_* Clone() const = 0;
        // Every acceptor of the search chain accepted the same entry.
        virtual void NotifyAccepted() = 0;
    };

    // Takes ownership of a new representation.
    explicit EntryAcceptor(EntryAcceptorRep_* rep) : fShared(&EntryAcceptor::Clone, rep) {}

    // Both make the representation private first: a copied result never acts on another's.
    bool Accept(Entry_EX* entry, const Dictionary_EX& rewritten) { return fShared.GetRep()->Accept(entry, rewritten); }
    void NotifyAccepted() { fShared.GetRep()->NotifyAccepted(); }
    const EntryAcceptorRep_* GetRep() const { return fShared.GetRep(); }

private:
    static EntryAcceptorRep_* Clone(const EntryAcceptorRep_& rep) { return rep.Clone(); }
    Shared<EntryAcceptorRep_> fShared;
};

template <class Entry>
class TrivialEntryAcceptor;

// Accepts every entry as it is.
template <>
class TrivialEntryAcceptor<Entry_EX> : public EntryAcceptor<Entry_EX>::EntryAcceptorRep_,
                                       public BlockAllocated<TrivialEntryAcceptor<Entry_EX>> {
public:
    bool Accept(Entry_EX*, const Dictionary_EX&) override { return true; }
    EntryAcceptorRep_* Clone() const override { return new TrivialEntryAcceptor; }
    void NotifyAccepted() override {}
};

template <class Entry>
class RuleApplicationResult;

// One candidate key and the acceptor of what is found for it. A value: copies share the
// acceptor until one of them uses it.
template <>
class RuleApplicationResult<Entry_EX> {
public:
    static constexpr std::size_t kMaxKeyLength = 255;

    // The key (cut to 255 bytes) with a trivial acceptor.
    explicit RuleApplicationResult(const char* key);
    RuleApplicationResult(const char* key, const EntryAcceptor<Entry_EX>& acceptor);

    const char* GetKey() const { return fKey; }
    EntryAcceptor<Entry_EX>& GetAcceptor() { return fAcceptor; }
    const EntryAcceptor<Entry_EX>& GetAcceptor() const { return fAcceptor; }

private:
    char fKey[kMaxKeyLength + 1];
    EntryAcceptor<Entry_EX> fAcceptor;
};

template <class Entry>
class RuleSet;

class CandidateListBuilder;

template <>
class RuleSet<Entry_EX> {
public:
    class RuleSetRep_ {
    public:
        virtual ~RuleSetRep_() = default;
        // The candidates for a NUL-terminated key of at most 255 bytes, in order; the callback
        // may be null.
        virtual ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key,
                                                                             MaybeAnyLongerCallback* callback) = 0;
        virtual RuleSetRep_* Clone() const = 0;
        // Rule sets whose candidates follow from the key and the core speed alone, whichever
        // dictionary they serve, name themselves by a tag: two rule sets with one tag give one
        // key the same candidates, so the views over several dictionaries make them once. Null:
        // made anew for every search.
        virtual const void* SharedCandidatesTag() const { return nullptr; }
        // Appends to `list` the candidates ApplyRule gives the key, before any acceptance, as a
        // shared list holds them (see SharedCandidates.h). Asked only of rule sets with a tag;
        // this one walks ApplyRule, rule sets that make many candidates append them directly.
        virtual void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                            CandidateListBuilder& list);
    };

    explicit RuleSet(RuleSetRep_* rep) : fShared(&RuleSet::Clone, rep) {}

    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) {
        return fShared.GetRep()->ApplyRule(key, callback);
    }
    const void* SharedCandidatesTag() const { return fShared.GetRep()->SharedCandidatesTag(); }
    void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback, CandidateListBuilder& list) {
        fShared.GetRep()->AppendSharedCandidates(key, callback, list);
    }

private:
    static RuleSetRep_* Clone(const RuleSetRep_& rep) { return rep.Clone(); }
    Shared<RuleSetRep_> fShared;
};

using RuleResults = std::vector<RuleApplicationResult<Entry_EX>>;
// An iteration over a private copy of the candidates.
ForwardIterator<RuleApplicationResult<Entry_EX>> RuleResultsIterator(const RuleResults& results);

// What an affix rule's candidate iterator offers its acceptors: a mark that some entry found
// through it was accepted by the whole search chain.
class AcceptanceNotified {
public:
    virtual ~AcceptanceNotified() = default;
    virtual void SetAccepted() = 0;
};

// Accepts every entry as it is and, once the whole chain accepted one, tells the iterator that
// made it.
class NotifyingEntryAcceptorRep : public EntryAcceptor<Entry_EX>::EntryAcceptorRep_,
                                  public BlockAllocated<NotifyingEntryAcceptorRep> {
public:
    explicit NotifyingEntryAcceptorRep(AcceptanceNotified* iterator) : fIterator(iterator) {}
    bool Accept(Entry_EX*, const Dictionary_EX&) override { return true; }
    EntryAcceptorRep_* Clone() const override { return new NotifyingEntryAcceptorRep(fIterator); }
    void NotifyAccepted() override { fIterator->SetAccepted(); }

private:
    AcceptanceNotified* fIterator;
};

// Copies each found entry into the rewritten dictionary with its PValues lowered by 4096, so a
// word found only through a rewrite ranks below one found as written. Entries of user
// dictionaries, and entries already in the rewritten dictionary, are refused.
class PValueLoweringEntryAcceptor : public EntryAcceptor<Entry_EX>::EntryAcceptorRep_,
                                    public BlockAllocated<PValueLoweringEntryAcceptor> {
public:
    static constexpr std::int16_t kLowering = 4096;
    // Technical dictionaries contribute at most this many fine POSes of an entry.
    static constexpr int kMaxTechnicalFinePOSes = 16;

    bool Accept(Entry_EX* entry, const Dictionary_EX& rewritten) override;
    EntryAcceptorRep_* Clone() const override { return new PValueLoweringEntryAcceptor; }
    void NotifyAccepted() override {}
};

// Accepts an entry whose headword may stand for the key as written.
class CaseMatchingAcceptor_EXRep : public EntryAcceptor<Entry_EX>::EntryAcceptorRep_,
                                   public BlockAllocated<CaseMatchingAcceptor_EXRep> {
public:
    explicit CaseMatchingAcceptor_EXRep(const char* key);
    bool Accept(Entry_EX* entry, const Dictionary_EX& rewritten) override;
    EntryAcceptorRep_* Clone() const override { return new CaseMatchingAcceptor_EXRep(*this); }
    void NotifyAccepted() override {}

private:
    std::string fKey;  // at most 255 bytes
};

// The key unchanged, with a case-matching acceptor.
class CaseMatchingAcceptor_EX_RewriterRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_,
                                                   public BlockAllocated<CaseMatchingAcceptor_EX_RewriterRuleSetRep> {
public:
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) override;
    RuleSetRep_* Clone() const override { return new CaseMatchingAcceptor_EX_RewriterRuleSetRep; }
    const void* SharedCandidatesTag() const override;
    void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback, CandidateListBuilder& list) override;
};

class CaseMatchingAcceptor_EX_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    CaseMatchingAcceptor_EX_RewriterRuleSet() : RuleSet<Entry_EX>(new CaseMatchingAcceptor_EX_RewriterRuleSetRep) {}
};

// The key unchanged, then each word of it replaced by each of its morphological rewrites in
// turn (one word per candidate), with PValue-lowering acceptors.
class Morphology_E_Source_RewriterRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_,
                                               public BlockAllocated<Morphology_E_Source_RewriterRuleSetRep> {
public:
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) override;
    RuleSetRep_* Clone() const override { return new Morphology_E_Source_RewriterRuleSetRep; }
    const void* SharedCandidatesTag() const override;
    void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback, CandidateListBuilder& list) override;
};

class Morphology_E_Source_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    Morphology_E_Source_RewriterRuleSet() : RuleSet<Entry_EX>(new Morphology_E_Source_RewriterRuleSetRep) {}
};
