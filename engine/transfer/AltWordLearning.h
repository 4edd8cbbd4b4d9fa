// Learning from alternative words: the user's pick gains weight, and single paraphrases can be
// switched off and on or have their value set. Each operation works on the dictionary's own
// fine POS and paraphrase behind the choice (a set may list paraphrases of rewritten entries),
// and, where it changes something, also on the same readings the set hid behind the choice.
// Dictionaries without learning switched on are left alone.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/transfer/AlternativeWords.h"

#include <exception>

// A learning file's lock could not be had. Picking a word is not worth an error then: the pick
// is simply not counted.
class LockAttemptFailed : public std::exception {
public:
    const char* what() const noexcept override { return "the learning data could not be locked"; }
};

// Raises the choice's learning value by one step.
void IncStatistics(const AW_SET& set, CanBeNull<POSAndParaphrase> choice);
// Switches the choice, and the readings hidden behind it, on (dropping any learned weight) or off.
void SetAltWordEntryEnabledState(const AW_SET& set, CanBeNull<POSAndParaphrase> choice, ParaphraseEnabledState state);
void SetAltWordEntryEnabledStateHelper(const AW_SET& set, CanBeNull<POSAndParaphrase> choice,
                                       ParaphraseEnabledState state);
// The choice's own value; 0 when none is recorded or the dictionary does not learn.
float GetAltWordEntryLearningValue(const AW_SET& set, CanBeNull<POSAndParaphrase> choice);
void SetAltWordEntryLearningValue(const AW_SET& set, CanBeNull<POSAndParaphrase> choice, float value);
void SetAltWordEntryLearningValueHelper(const AW_SET& set, CanBeNull<POSAndParaphrase> choice, float value);
void ResetAltWordEntryLearningValue(const AW_SET& set, CanBeNull<POSAndParaphrase> choice);
void ResetAltWordEntryLearningValueHelper(const AW_SET& set, CanBeNull<POSAndParaphrase> choice);
// Whether the choice's dictionary learns and may be written.
bool IsLearningIntarfaceAvailable(const AW_SET& set, CanBeNull<POSAndParaphrase> choice);
