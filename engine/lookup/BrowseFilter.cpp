/*
 * Decides which senses of a system dictionary entry a person browsing gets to see. Each fine POS
 * is judged by its hidden flag, by its category name in a sorted table and by the length of the
 * headword. FilterEntryIfNecessary then returns nothing, the stored entry itself, or a partial
 * copy built in the scratch dictionary together with copies of the inflected forms. Those copies
 * belong to the scratch dictionary, which Reset replaces, so results must be used before that
 * call.
 */
#include "engine/lookup/BrowseFilter.h"

#include "engine/lookup/EntryHeadword.h"
#include "engine/linguistics/DictionaryIDs.h"
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/tokens/ModuleInit.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <vector>

// Some names here are no category of the part-of-speech table; they never match and stay so
// that the list reads as the lexicographers keep it.
constexpr const wchar_t* kViewablePOSs[] = {
    L"ABOUT", L"ADJ", L"ADJ01", L"ADJ01b", L"ADJ01c", L"ADJ02", L"ADJ03", L"ADJ04", L"ADJ05", L"ADJ06",
    L"ADJ07", L"ADJ08", L"ADJ09", L"ADJ10", L"ADJ11", L"ADJ12", L"ADJONLY", L"ADJONLY2", L"ADJb", L"ADV",
    L"ADV01", L"ADV02", L"ADV03", L"ADV04", L"ALBEIT", L"ALL", L"ART", L"AUX", L"AUXCAN", L"AUXMAY",
    L"AUXMUST", L"AUXXCAN", L"AUXXMAY", L"AUXXMUST", L"AUXYCAN", L"AUXYMAY", L"AUXYMUST", L"AUXZCAN", L"Ago",
    L"AnnoDomini", L"BE", L"BE1", L"BOTH", L"BOTH2", L"BUT", L"CONJ", L"CONJ2", L"CONJWHETHER", L"CONJafter",
    L"CONJas", L"CONJbefore", L"CONJfin", L"CONJini", L"CONJinitial", L"CONJso", L"CONJthat", L"CONJwhen",
    L"CONJwherefrom", L"CONJwhereto", L"EARLY", L"EITHER", L"ENDTITLE", L"ENDTITLE3", L"ENDTITLEHuman",
    L"ENDTITLEInc", L"ENOUGH", L"ETC", L"EVENIF", L"EVERY", L"EVERYfew", L"FIRST", L"FRACTION", L"FRACTIONS",
    L"FRACTIONShundred", L"FRACTIONSmillion", L"FRACTIONSthousand", L"FRACTIONhalf", L"FRACTIONhundred",
    L"FRACTIONmillion", L"FRACTIONthousand", L"GOINGTO", L"HADBETTER", L"HAVETO", L"HELLO", L"HERE", L"HERE2",
    L"HOW", L"HOW2much", L"HOWABOUT1", L"HOWTO", L"IF", L"IFONLY", L"INTERJ", L"INTERJ2", L"INTERJ3",
    L"INTERJhey", L"In_Order", L"LAST", L"LEGALWHEREAS", L"LOC", L"LOC1", L"LetUs", L"MATHSYMBOL",
    L"MATHSYMBOL2", L"MEASUREUNIT", L"MEASUREUNITnoun", L"MORE", L"Much", L"Much2", L"N", L"N'", L"N1", L"N2",
    L"N2'", L"NAMELY", L"NCOMP", L"NEG-ADV", L"NEG-DET", L"NEG-DET-ALL", L"NEG-PRN", L"NEG-PRN-ALL",
    L"NEITHER", L"NP", L"NP'", L"NPPOS1", L"NTIMES3", L"NUMBER", L"NUMBER1", L"NUMBER20_90",
    L"NUMBER20_90/1_9", L"NUMBER2_9", L"NUMBER_MILLION", L"NUMBER_QUADRILLION", L"NUMBERapprox",
    L"NUMBERzero", L"N_number", L"Next", L"Not", L"Nwhen", L"Nwhere", L"OR", L"ORDINAL", L"OVER", L"PLEASE",
    L"POSTSCRIPT", L"PP", L"PREP", L"PREP2", L"PREP3", L"PREP4", L"PREP5", L"PREP6", L"PREPcum", L"PRN",
    L"PRN2", L"QSwh", L"QUADJ", L"RATHER", L"RATHERTHAN", L"RCOMP1Human", L"RCOMP1Nonhuman", L"RCOMP2Human",
    L"RCOMP2Nonhuman", L"RCOMP4", L"RCOMP4when", L"RCOMP4where", L"RCOMP4whereof", L"RCOMP5", L"RCOMP5C",
    L"RCOMP5CHuman", L"RCOMP5Humanacc", L"RCOMP6how", L"RCOMP6when", L"RCOMP6where", L"RCOMP6why", L"RCOMP7",
    L"RESPECTIVELY", L"SAE", L"SAKE", L"SALUTE", L"SCONJ", L"SEASON", L"SECOND", L"STREET", L"SUCH", L"THAN",
    L"THEN", L"THERE", L"THEREFORE", L"THEREFORE2", L"THIS", L"THOUGH", L"TIME", L"TIMES1", L"TIMES2",
    L"TIMES3", L"TIMEadv", L"TITLE2Human", L"TITLE2Place", L"TITLE2b", L"TITLEHumanpl", L"TITLEInc",
    L"TITLENumber", L"TITLEPlace", L"TITLEyearpl", L"TITLEyearsg", L"TO", L"Too", L"VERSUS", L"VI01", L"VI03",
    L"VI03a", L"VI03b", L"VI03come", L"VI04", L"VI04a", L"VI04b", L"VI04c", L"VI05", L"VI06", L"VI06b",
    L"VI07", L"VI08", L"VI08used", L"VI10", L"VI10b", L"VI12a", L"VI12b", L"VI13", L"VI14", L"VI15", L"VI15b",
    L"VI16", L"VI17", L"VI18", L"VI19", L"VI20", L"VI21", L"VICEVERSA", L"VP", L"VP2", L"VT01", L"VT01d",
    L"VT01e", L"VT01mean", L"VT02", L"VT02b", L"VT02c", L"VT02d", L"VT03", L"VT03b", L"VT03d", L"VT03e",
    L"VT03f", L"VT04b", L"VT04c", L"VT04d", L"VT04e", L"VT05", L"VT05b", L"VT05c", L"VT05d", L"VT05e",
    L"VT06", L"VT06b", L"VT07", L"VT07a", L"VT07b", L"VT07c", L"VT07d", L"VT07f", L"VT07g", L"VT08a",
    L"VT08b", L"VT08c", L"VT09", L"VT10", L"VT11", L"VT12", L"VT13", L"VT14", L"VT14b", L"VT15", L"VT16",
    L"VT16a", L"VT16b", L"VT16c", L"VT16e", L"VT17a", L"VT17b", L"VT17c", L"VT18", L"VT19", L"VT20", L"VT21",
    L"VT21a", L"VT21b", L"VT22", L"VT25", L"VT25b", L"VT26", L"VT28", L"VT29", L"VT30", L"VT30b", L"VT31",
    L"VT31b", L"VT32", L"VT33", L"VT34", L"Very", L"WANTED", L"WELCOMETO", L"WHAT", L"WHENEVER",
    L"WHENEVERwhere", L"WHEREAS", L"WHICHEVERAdj", L"WHOEVERAcc", L"WHOEVERNom", L"WHOSE", L"WHQ", L"WHQADJ",
    L"WHQADJwhere", L"WHQADV", L"WHQADV2", L"WHQADVP", L"WHQADVwhy", L"WHQART", L"WHQPOSS", L"WOULDRATHER",
    L"WOULDRATHER2", L"XCO", L"XCONJ", L"YES", L"YET",
    nullptr,
};

namespace {
// The closing null pointer is left out of the count: it marks the end for readers of the bare
// array and must never be compared as a name.
constexpr std::size_t kViewableCount = std::size(kViewablePOSs) - 1;
// SortedNameSet searches by halves, so a name out of place could be missed without any error. The
// strict comparison rejects repeats too. The order is by character code, not alphabetical:
// "ADJONLY2" comes before "ADJb" and "N_number" before "Next", because capitals and the underscore
// precede small letters.
constexpr bool sortedWithoutRepeats() {
    for (std::size_t i = 1; i < kViewableCount; ++i)
        if (!(std::wstring_view(kViewablePOSs[i - 1]) < std::wstring_view(kViewablePOSs[i]))) return false;
    return true;
}
static_assert(sortedWithoutRepeats(), "the viewable names are kept sorted, each once");
}  // namespace

// constinit makes the compiler refuse any initialisation at run time, so the set can be used from
// other static initialisers in whatever order they run.
constinit const SortedNameSet kViewablePOSSet(kViewablePOSs, kViewableCount);

namespace {

// A headword of three or more words is a phrase: shown only as a noun or a pronoun.
// Built on first use: the part-of-speech table belongs to another module's initialisation.
const std::set<POS_E_Source>& NoWordLimitPOSSet() {
    static const std::set<POS_E_Source> set{FindPOS_E_Source("N"), FindPOS_E_Source("PRN")};
    return set;
}

bool ShowableFinePOS(const FinePOS_EX& finePOS, std::uint32_t wordCount) {
    // A hidden fine POS is refused whatever its category or headword.
    if (finePOS.GetHidden()) return false;
    POS_E_Source pos = finePOS.GetFinePOS();
    const char* name = gSourcePOSDatabase.Name(pos);
    // A category without a name is refused before the conversion, which would otherwise be handed
    // a null pointer. Names are converted because the table holds wide strings.
    if (!name || !kViewablePOSSet.count(SJISToWide(name))) return false;
    // The set holds exactly N and PRN, not their relatives: under a headword of three words N
    // passes, while N1 and NP are refused although both are in the table. With two words all three
    // pass.
    return wordCount < 3 || NoWordLimitPOSSet().count(pos) != 0;
}

}  // namespace

// An empty text counts as one word, and a blank at either end adds one: "go " gives 2.
int CountWords(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), ' ')); }

// A copied base form keeps its inflected forms, as copies of their own beside it: look-up
// prints them in the headline, and a sense hidden elsewhere in the entry must not take them.
void BrowseFilter::CopyConjugatedForms(const FinePOS_EX& base, const FinePOS_EX& target) {
    // Only a fine POS that is its own base form brings inflected forms along; for an inflected one
    // there is nothing to do.
    if (!(base.GetBaseForm() == base)) return;
    std::vector<FinePOS_EX> forms;
    for (auto it = base.GetCFIterator_start(); !it.IsAtEnd(); ++it)
        if (!(*it == base)) forms.push_back(*it);
    // Each form joins the chain right after its base: from the back, the chain keeps its order.
    for (auto form = forms.rbegin(); form != forms.rend(); ++form) {
        // With forms f1 and f2, f2 is attached first and gives base, f2; attaching f1 then gives
        // base, f1, f2. Each copy gets a scratch entry under the form's own headword, not the
        // base's.
        Entry_EX entry = fScratch.CreateNewEntry(EntryHeadword(form->GetOwningEntry()));
        // The copy is tied to the copied base, so the chain in the stored dictionary stays as it
        // is.
        ShallowCloneFinePOS(*form, entry).SetBaseForm(target);
    }
}

BrowseFilter::BrowseFilter() : fScratch(Dictionary_EX_Temporary()) {}

BrowseFilter::~BrowseFilter() = default;

// Replacing the whole dictionary drops the filtered entries and the entries made for their
// inflected forms in one step.
void BrowseFilter::Reset() { fScratch = Dictionary_EX_Temporary(); }

CanBeNull<Entry_EX> BrowseFilter::FilterEntryIfNecessary(const Entry_EX& entry) {
    std::uint16_t id = entry.GetDictionary().GetID();
    // Both ends of the range count as system dictionaries. Entries from elsewhere leave here
    // before any sense is looked at, so even their hidden ones stay.
    if (id < kMinSystemDictionaryID || id > kMaxSystemDictionaryID) return CanBeNull<Entry_EX>(entry);

    std::string headword = EntryHeadword(entry);
    auto words = static_cast<std::uint32_t>(CountWords(headword));
    bool anyShown = false, anyHidden = false;
    // This pass only finds out whether a copy is needed, so entries that are wholly shown or
    // wholly hidden cost no scratch space.
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
        if (ShowableFinePOS(*it, words))
            anyShown = true;
        else
            anyHidden = true;
    }
    // This test must come before the next one: an entry without any fine POS leaves both flags
    // false, and the other order would return it as fully showable.
    if (!anyShown) return {};
    if (!anyHidden) return CanBeNull<Entry_EX>(entry);

    // The scratch dictionary puts what is created first in its lists, so the copy is built
    // from the back to keep the stored order of senses and translations.
    std::vector<FinePOS_EX> shown;
    // The same test with the same word count picks the senses, so the list is never empty here and
    // always lacks at least one.
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if (ShowableFinePOS(*it, words)) shown.push_back(*it);
    Entry_EX copy = fScratch.CreateNewEntry(headword);
    // With senses s1, s2 and s3 and s2 hidden, s3 is created first and s1 after it, so the copy
    // lists s1, s3.
    for (auto source = shown.rbegin(); source != shown.rend(); ++source) {
        FinePOS_EX target = ShallowCloneFinePOS(*source, copy);
        CopyConjugatedForms(*source, target);
        std::vector<Paraphrase_EX> paraphrases;
        // An inflected source without paraphrases of its own yields those of its base form, and
        // they are cloned into the target all the same.
        for (auto p = source->GetParaphraseIterator(); !p.IsAtEnd(); ++p) paraphrases.push_back(*p);
        for (auto p = paraphrases.rbegin(); p != paraphrases.rend(); ++p) ShallowCloneParaphrase(*source, *p, target);
    }
    return CanBeNull<Entry_EX>(copy);
}
