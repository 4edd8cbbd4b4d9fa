/*
 * Opens compiled dictionaries and copies dictionary content from one place to another through
 * handles. Copying runs from the top down: an entry is found or made, a fine POS is cloned under
 * it, and paraphrases are then cloned under that new fine POS, with their learning values
 * following. Nothing is kept here between calls, because the writes go through the target's
 * handles to its representation.
 */
#include "engine/linguistics/DictionaryUtilities.h"

#include <algorithm>
#include <unistd.h>

Dictionary_EX OpenCompiledDictionaryInAppropriateFormat(int fd, const CompiledDictionaryReaders& readers,
                                                      const std::string& file) {
    // Both descriptors share one file offset, so whatever the first reader consumes also moves the
    // position at which the second one starts.
    int duplicate = ::dup(fd);
    // Without a duplicate there is nothing to fall back on: the format-50 reader decides alone.
    if (duplicate < 0) return readers.openFormat50(fd, file);
    try {
        // The spare descriptor is closed only on success. Whatever this reader throws is dropped
        // below, and the duplicate goes on to the format-40 reader instead.
        Dictionary_EX dictionary = readers.openFormat50(fd, file);
        ::close(duplicate);
        return dictionary;
    } catch (...) {
    }
    // This call stands outside the try block, so its exception reaches the caller.
    return readers.openFormat40(duplicate, file);
}

FinePOS_EX ShallowCloneFinePOS(const FinePOS_EX& source, const Entry_EX& target) {
    FinePOS_EX clone = target.CreateNewFinePOS();
    // The type of the second argument selects the overload: a fine POS is filled in, an entry gets
    // a new one.
    ShallowCloneFinePOS(source, clone);
    return clone;
}

void ShallowCloneFinePOS(const FinePOS_EX& source, const FinePOS_EX& target) {
    target.SetFinePOS(source.GetFinePOS());
    target.SetPrimed(source.GetPrimed());
    target.SetQuoted(source.GetQuoted());
    target.SetIdiomType(source.GetIdiomType());
    target.SetAltOnly(source.GetAltOnly());
    target.SetHidden(source.GetHidden());
    target.SetCannotBeginSentenceFlag(source.GetCannotBeginSentenceFlag());
    target.SetCannotEndSentenceFlag(source.GetCannotEndSentenceFlag());
    target.SetPValue(source.GetPValue());
    target.SetFeatureSets(source.GetFeatureSets());
    // No empty list is written, so a target that already has weights keeps them when the source
    // has none.
    if (source.PeekDomainWeightsListSize() != 0) target.SetDomainWeights(source.GetDomainWeights());
}

Paraphrase_EX ShallowCloneParaphrase(const FinePOS_EX& source, const Paraphrase_EX& paraphrase,
                                     const FinePOS_EX& target) {
    Paraphrase_EX clone = target.CreateNewParaphrase();
    clone.SetCookedTranslation(paraphrase.GetCookedTranslation());
    clone.SetTransPOS(paraphrase.GetTransPOS());
    clone.SetTransplant(paraphrase.GetTransplant());
    clone.SetTheyTransType(paraphrase.GetTheyTransType());
    clone.SetAltOnly(paraphrase.GetAltOnly());
    clone.SetDomainIDSet(paraphrase.GetDomainIDSet());
    clone.SetSemantics(paraphrase.GetSemantics());
    clone.SetParaID(paraphrase.GetParaID());
    clone.SetPValue(paraphrase.GetPValue());

    // The Dictionary_EX handles made here end with their statements. The interface pointers
    // therefore rely on other handles keeping both dictionaries alive.
    auto* from = Dictionary_EX(source.GetOwningEntry().GetDictionary()).GetDictionaryLearningInterface(true);
    auto* to = Dictionary_EX(target.GetOwningEntry().GetDictionary()).GetDictionaryLearningInterface(true);
    float value = 0;
    // When nothing is recorded for the source pair, the clone gets no value either. A recorded
    // value is carried over unchanged, not bumped.
    if (from && to && from->GetLearningValue(source, paraphrase, &value)) to->SetLearningValue(target, clone, value);
    return clone;
}

Entry_EX MakeOrCreateEntry(const Dictionary<Entry_EX>& dictionary, const std::string& text) {
    // The look-up ignores case; only the entry written exactly so will do.
    for (auto it = dictionary.Lookup(text, nullptr); !it.IsAtEnd(); ++it) {
        Entry_EX entry = *it;
        // With "polish" and "Polish" both found, a request for "Polish" passes over the first and
        // returns the second.
        if (entry.GetSrcText() == text) return entry;
    }
    // A text of more than 255 bytes finds nothing in Lookup, so it comes straight here.
    return dictionary.CreateNewEntry(text);
}

// Works on a bare number and stores nothing; the overload below goes through a dictionary's
// learning interface.
float NewDictLearningInterfaceHelper::BumpUpLearning(float value) { return BumpedLearningValue(value); }

void NewDictLearningInterfaceHelper::BumpUpLearning(DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning,
                                                    const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase) {
    learning.BumpUpLearning(finePOS, paraphrase);
}
