/*
 * Carries a user's pick, an on/off switch or a set value from an alternative-word set to the
 * dictionary that owns the reading. Every operation goes through Resolve, which finds the mapped
 * pair and the learning interface to call. The set, reset and switch operations run a one-choice
 * helper under WithPiggybacked, which repeats it for the hidden readings, while counting a pick
 * and reading a value touch just the choice itself. A null choice or a missing learning interface
 * leaves the learning data as it is, and the queries then answer 0 or false.
 */
#include "engine/transfer/AltWordLearning.h"

#include "engine/linguistics/DictionaryInterfaces.h"

namespace {

using Learning = DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>;

// The dictionary's own pair behind the choice and its learning interface (null when the
// dictionary does not learn, or when there is no choice).
Learning* Resolve(const AW_SET& set, const CanBeNull<POSAndParaphrase>& choice, CanBeNull<POSAndParaphrase>* mapped) {
    // On this path mapped stays unset, so a caller may dereference it only after seeing that the
    // returned interface is not null.
    if (choice.IsNull()) return nullptr;
    mapped->Set(MapToOriginalEntryIfNecessary(*choice, set));
    return Dictionary_EX((*mapped)->finePOS.GetOwningEntry().GetDictionary()).GetDictionaryLearningInterface(true);
}

bool SameChoice(const POSAndParaphrase& a, const POSAndParaphrase& b) {
    return a.finePOS == b.finePOS && a.paraphrase == b.paraphrase;
}

// Runs the one-choice operation for the choice, then for the readings the set hid behind it.
template <class Operation>
void WithPiggybacked(const AW_SET& set, const CanBeNull<POSAndParaphrase>& choice, Operation operation) {
    // The choice itself comes first, even when it is null; the helpers treat null as nothing to
    // do.
    operation(choice);
    if (choice.IsNull()) return;
    for (const ALTWORD_ENTRY& entry : set.entries) {
        // Hidden readings hang on the entry whose visible choice equals this one, and the first
        // match ends the search. Choosing B, with b1 and b2 behind it, runs the operation on B,
        // b1, b2. A choice that the set does not list gets the single call above and no more.
        if (!SameChoice(entry.choice, *choice)) continue;
        for (const POSAndParaphrase& hidden : entry.piggybacked) operation(CanBeNull<POSAndParaphrase>(hidden));
        return;
    }
}

}  // namespace

void IncStatistics(const AW_SET& set, CanBeNull<POSAndParaphrase> choice) {
    // A failed lock ends here and the pick goes uncounted, while other exceptions still pass
    // through. The setters and getters below have no such handler, so a LockAttemptFailed raised
    // under them reaches their caller.
    try {
        CanBeNull<POSAndParaphrase> mapped;
        if (Learning* learning = Resolve(set, choice, &mapped)) learning->BumpUpLearning(mapped->finePOS, mapped->paraphrase);
    } catch (const LockAttemptFailed&) {
    }
}

void SetAltWordEntryEnabledStateHelper(const AW_SET& set, CanBeNull<POSAndParaphrase> choice,
                                       ParaphraseEnabledState state) {
    CanBeNull<POSAndParaphrase> mapped;
    Learning* learning = Resolve(set, choice, &mapped);
    if (!learning) return;
    // Any state other than kParaphraseDisabled counts as on and clears the stored value. Switching
    // off overwrites the learned weight with -1, so switching off and on again does not bring the
    // old weight back.
    if (state != kParaphraseDisabled)
        learning->ClearLearningValue(mapped->finePOS, mapped->paraphrase);
    else
        learning->SetLearningValue(mapped->finePOS, mapped->paraphrase, -1.0f);
}

void SetAltWordEntryEnabledState(const AW_SET& set, CanBeNull<POSAndParaphrase> choice, ParaphraseEnabledState state) {
    WithPiggybacked(set, choice, [&](const CanBeNull<POSAndParaphrase>& one) {
        SetAltWordEntryEnabledStateHelper(set, one, state);
    });
}

float GetAltWordEntryLearningValue(const AW_SET& set, CanBeNull<POSAndParaphrase> choice) {
    CanBeNull<POSAndParaphrase> mapped;
    Learning* learning = Resolve(set, choice, &mapped);
    // The outcome of GetLearningValue is not looked at, so the preset 0 is what the caller gets if
    // nothing is written.
    float value = 0;
    if (learning) learning->GetLearningValue(mapped->finePOS, mapped->paraphrase, &value);
    return value;
}

void SetAltWordEntryLearningValueHelper(const AW_SET& set, CanBeNull<POSAndParaphrase> choice, float value) {
    CanBeNull<POSAndParaphrase> mapped;
    if (Learning* learning = Resolve(set, choice, &mapped))
        learning->SetLearningValue(mapped->finePOS, mapped->paraphrase, value);
}

void SetAltWordEntryLearningValue(const AW_SET& set, CanBeNull<POSAndParaphrase> choice, float value) {
    WithPiggybacked(set, choice, [&](const CanBeNull<POSAndParaphrase>& one) {
        SetAltWordEntryLearningValueHelper(set, one, value);
    });
}

void ResetAltWordEntryLearningValueHelper(const AW_SET& set, CanBeNull<POSAndParaphrase> choice) {
    CanBeNull<POSAndParaphrase> mapped;
    if (Learning* learning = Resolve(set, choice, &mapped))
        learning->ClearLearningValue(mapped->finePOS, mapped->paraphrase);
}

void ResetAltWordEntryLearningValue(const AW_SET& set, CanBeNull<POSAndParaphrase> choice) {
    WithPiggybacked(set, choice, [&](const CanBeNull<POSAndParaphrase>& one) {
        ResetAltWordEntryLearningValueHelper(set, one);
    });
}

bool IsLearningIntarfaceAvailable(const AW_SET& set, CanBeNull<POSAndParaphrase> choice) {
    CanBeNull<POSAndParaphrase> mapped;
    Learning* learning = Resolve(set, choice, &mapped);
    // A read-only interface counts as unavailable here, although GetAltWordEntryLearningValue
    // would still read through it.
    return learning && !learning->IsReadOnly();
}
