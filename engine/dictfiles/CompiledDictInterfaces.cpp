#include "engine/dictfiles/CompiledDictInterfaces.h"

#include <cstring>

namespace dictfile {

template <class Format>
const std::vector<AlmightyIdiomEntry>* CompiledAlmightyIdiomInterface<Format>::GetIdiomList(AlmightyIdiomListTag tag) const {
    if (tag < 0 || tag > 7) return &fEmpty;
    std::lock_guard lock(fLock);
    if (!fLoaded[tag]) {
        fLists[tag] = fFile.AlmightyIdiomList(tag);
        fLoaded[tag] = true;
    }
    return &fLists[tag];
}

template class CompiledAlmightyIdiomInterface<Format50>;
template class CompiledAlmightyIdiomInterface<Format40>;

bool WordListTest::Holds(const char* word) const {
    std::size_t length = std::strlen(word);
    if (length > kMaxLookupKeyLength) return false;
    for (auto it = dictionary->Lookup(word, length, nullptr); !it.IsAtEnd(); ++it)
        if (test(*it)) return true;
    return false;
}

namespace {

bool AnyFinePOS(const Entry_EX& entry, bool (FinePOS_EX::*flag)() const) {
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if (((*it).*flag)()) return true;
    return false;
}

bool LowerCaseInitial(const Entry_EX& entry) {
    std::string text = entry.GetSrcText();
    return !text.empty() && text[0] >= 'a' && text[0] <= 'z';
}
bool CannotBegin(const Entry_EX& e) { return AnyFinePOS(e, &FinePOS_EX::GetCannotBeginSentenceFlag); }
bool CannotEnd(const Entry_EX& e) { return AnyFinePOS(e, &FinePOS_EX::GetCannotEndSentenceFlag); }
bool CannotBeginAndEnd(const Entry_EX& e) { return AnyFinePOS(e, &FinePOS_EX::GetCannotBeginAndEndSentenceFlag); }
bool EndsInPeriod(const Entry_EX& e) {
    std::string text = e.GetSrcText();
    return text.size() > 1 && text.back() == '.';
}
bool SingleWordWithPeriods(const Entry_EX& e) {
    std::string text = e.GetSrcText();
    std::size_t period = text.find('.');
    return period != std::string::npos && period + 1 < text.size() && text.find(' ') == std::string::npos;
}

}  // namespace

LowerCaseWordsInterface_Lookup::LowerCaseWordsInterface_Lookup(DictionaryRep_<Entry_EX>* d) : fList{d, LowerCaseInitial} {}
CannotBeginSentInterface_Lookup::CannotBeginSentInterface_Lookup(DictionaryRep_<Entry_EX>* d) : LookupWordList(d, CannotBegin) {}
CannotEndSentInterface_Lookup::CannotEndSentInterface_Lookup(DictionaryRep_<Entry_EX>* d) : LookupWordList(d, CannotEnd) {}
CannotBeginAndEndSentInterface_Lookup::CannotBeginAndEndSentInterface_Lookup(DictionaryRep_<Entry_EX>* d)
    : LookupWordList(d, CannotBeginAndEnd) {}
CanUseUpPeriodInterface_Lookup::CanUseUpPeriodInterface_Lookup(DictionaryRep_<Entry_EX>* d) : LookupWordList(d, EndsInPeriod) {}
SingleWordsWithPeriodsInterface_Lookup::SingleWordsWithPeriodsInterface_Lookup(DictionaryRep_<Entry_EX>* d)
    : LookupWordList(d, SingleWordWithPeriods) {}

}  // namespace dictfile
