// What the fuzz target does with one input; the regression fixtures the fuzzer found run
// through the same code in the normal tests.
#pragma once

#include "engine/dictfiles/CompiledDictInterfaces.h"
#include "engine/dictfiles/CompiledDictionaryRep.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace dictfile::testing {

// Ignores what a look-up reports and answers itself, so the same object serves all the look-ups of
// ReadDictionary.
struct NoCallback : MaybeAnyLongerCallback {
    MaybeAnyLongerCallback& FoundOne() override { return *this; }
    int GetCoreSpeed() const override { return 0; }
};

// Results are thrown away: on damaged bytes a getter has to return something or throw
// CorruptDictionary, and what it returns does not matter here.
inline void ReadEntry(const Entry_EX& entry) {
    (void)entry.GetSrcText();
    int finePOSes = 0;
    // This cap and the two of 100 below bound the work when damaged data describes a list that is
    // very long or runs in a circle.
    for (auto f = entry.GetFinePOSIterator(); !f.IsAtEnd() && finePOSes < 2000; ++f, ++finePOSes) {
        FinePOS_EX fp = *f;
        (void)fp.GetFinePOS(), (void)fp.GetPValue(), (void)fp.GetIdiomType(), (void)fp.GetHidden();
        (void)fp.GetCannotBeginAndEndSentenceFlag(), (void)fp.GetFeatureSets(), (void)fp.PeekFeatureSets();
        (void)fp.GetDomainWeights(), (void)fp.PeekDomainWeightsListSize();
        (void)fp.GetBaseForm().GetOwningEntry().GetSrcText();
        int cf = 0;
        for (auto c = fp.GetCFIterator_start(); !c.IsAtEnd() && cf < 100; ++c, ++cf) (void)(*c).GetFinePOS();
        int paraphrases = 0;
        for (auto p = fp.GetParaphraseIterator(); !p.IsAtEnd() && paraphrases < 100; ++p, ++paraphrases) {
            Paraphrase_EX pp = *p;
            (void)pp.GetCookedTranslation(), (void)pp.GetRawTranslation(), (void)pp.GetTransPOS();
            (void)pp.GetSemantics(), (void)pp.PeekSemantics(), (void)pp.GetDomainIDSet(), (void)pp.GetTransplant();
            (void)pp.GetTheyTransType(), (void)pp.GetParaID(), (void)pp.GetFinePOS().GetFinePOS();
        }
    }
}

inline void ReadDictionary(const Dictionary_EX& d) {
    NoCallback callback;
    for (const char* key : {"a", "the", "take", "patient", "heart attack", "", "zzz"}) {
        for (auto it = d.Lookup(key, &callback); !it.IsAtEnd(); ++it) ReadEntry(*it);
    }
    int n = 0;
    // The empty prefix and the plain entry iterator reach entries by two different routes, and
    // each is followed for at most 500 entries.
    for (auto it = d.LookupPrefix(""); !it.IsAtEnd() && n < 500; ++it, ++n) ReadEntry(*it);
    n = 0;
    for (auto it = d.GetEntryIterator_start(); !it.IsAtEnd() && n < 500; ++it, ++n) ReadEntry(*it);
    (void)d.GetDomainIDSet();
    // The three interfaces below are optional, so a null pointer just means that there is nothing
    // to read.
    if (auto* almighty = d.GetAlmightyIdiomInterface())
        for (int tag = 0; tag < 8; ++tag) (void)almighty->GetIdiomList(AlmightyIdiomInterface_::AlmightyIdiomListTag(tag));
    if (auto* forms = d.GetGrammaticalFormWordsInterface()) (void)forms->IsWordThere("The");
    if (auto* words = d.GetCannotBeginSentInterface()) (void)words->IsInInitialStringTable("took");
}

template <class Handle>
void ReadAs(const std::uint8_t* data, std::size_t size) {
    // An anonymous memory file gives the reader a real descriptor without touching the disk.
    int fd = ::memfd_create("fuzz", 0);
    if (fd < 0) return;
    // With no data the write is skipped and the reader meets an empty file. After a short or
    // failed write no Handle exists yet, so the descriptor is closed here.
    if (size && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return;
    }
    try {
        Handle d(fd);
        // A refusal while reading is caught with `d` still alive, a refusal by the constructor in
        // the outer block. Other exceptions pass through to the caller, so they count as findings.
        try {
            ReadDictionary(d);
        } catch (const CorruptDictionary&) {
        }
    } catch (const CorruptDictionary&) {
    }
}

// Both readers get the same bytes, whichever format the input imitates, so each must also cope
// with files of the other one.
inline void ReadEverything(const std::uint8_t* data, std::size_t size) {
    ReadAs<Dictionary_EX_50Compiled>(data, size);
    ReadAs<Dictionary_EX_40Compiled>(data, size);
}

}  // namespace dictfile::testing
