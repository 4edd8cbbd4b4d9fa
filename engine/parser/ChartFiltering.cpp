// Which dictionary entries stay in the chart, and what technical-dictionary entries inherit
// from the system dictionary's nouns.
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/MissingWordServices.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// The category whose system entries can give semantics away: FindSDParaphraseWithSameJapanese and
// the unions in MakeTDEntriesForAllSDParaphrases pass over others, and AddSemanticsToTD edits
// feature text for this category alone.
constexpr POS_E_Source kNounPOS{22};

// Takes the text in place when the entry has it at hand, and asks the entry to produce it when the
// peek gives null.
std::string SourceText(const Entry_EX& entry) {
    if (const char* text = entry.PeekSrcText()) return text;
    return entry.GetSrcText();
}

// This ID is what the priority map, GetDictType and the aliasing dictionaries are keyed by, so a
// fine POS is judged by the dictionary that owns its entry.
std::uint16_t DictionaryID(const FinePOS_EX& finePOS) { return finePOS.GetOwningEntry().GetDictionary().GetID(); }

// A lower-case first letter is the whole test. An empty slot starts with the terminating zero and
// so names no particle; "to_ones_advantage" does, a text beginning with a capital or a digit does
// not.
bool NamesParticle(const char* text) { return text[0] >= 'a' && text[0] <= 'z'; }

FeatureSets_E_Source FeatureSetsOf(const FinePOS_EX& finePOS) {
    if (const FeatureSets_E_Source* sets = finePOS.PeekFeatureSets()) return *sets;
    return finePOS.GetFeatureSets();
}

// Null when the fine POS has no paraphrases; callers have to test for that before they use the
// result.
CanBeNull<Paraphrase_EX> FirstParaphrase(const FinePOS_EX& finePOS) {
    auto it = finePOS.GetParaphraseIterator();
    if (it.IsAtEnd()) return {};
    return CanBeNull<Paraphrase_EX>(*it);
}

// A copy of the fine POS in another entry; its paraphrases are not copied.
FinePOS_EX CloneFinePOSInto(const FinePOS_EX& source, const Entry_EX& entry) {
    // The copy is created by the target entry, so the settings below go to the target's dictionary
    // and leave the source as it was.
    FinePOS_EX copy = entry.CreateNewFinePOS();
    copy.SetFinePOS(source.GetFinePOS());
    copy.SetPrimed(source.GetPrimed());
    copy.SetQuoted(source.GetQuoted());
    copy.SetIdiomType(source.GetIdiomType());
    copy.SetAltOnly(source.GetAltOnly());
    copy.SetHidden(source.GetHidden());
    copy.SetCannotBeginSentenceFlag(source.GetCannotBeginSentenceFlag());
    copy.SetCannotEndSentenceFlag(source.GetCannotEndSentenceFlag());
    copy.SetPValue(source.GetPValue());
    copy.SetFeatureSets(source.GetFeatureSets());
    // Weights are set only where the source has some, so a copy of an unweighted fine POS is not
    // given an empty list.
    if (source.PeekDomainWeightsListSize()) copy.SetDomainWeights(source.GetDomainWeights());
    return copy;
}

// Creates the copy under the target fine POS and hands it back, so that the caller can still
// change it: AddSemanticsToTD replaces the semantics copied here.
Paraphrase_EX CloneParaphraseInto(const Paraphrase_EX& source, const FinePOS_EX& target) {
    Paraphrase_EX copy = target.CreateNewParaphrase();
    copy.SetRawTranslation(source.GetRawTranslation());
    copy.SetCookedTranslation(source.GetCookedTranslation());
    copy.SetTransPOS(source.GetTransPOS());
    copy.SetPValue(source.GetPValue());
    copy.SetParaID(source.GetParaID());
    copy.SetSemantics(source.GetSemantics());
    copy.SetAltOnly(source.GetAltOnly());
    copy.SetDomainIDSet(source.GetDomainIDSet());
    copy.SetTransplant(source.GetTransplant());
    copy.SetTheyTransType(source.GetTheyTransType());
    return copy;
}

// Particles the grammar creates, so that no entry needing one is ever dropped for its lack.
const char* const kGrammarCreatedParticles[] = {
    "around_timehr", "around_year", "as_clause", "at_beck_and_call", "at_mercy", "at_someones_feet",
    "beginning_concluding", "by_year", "during_year", "east", "face_to_face", "feet_foremost", "for_sake",
    "from_into", "from_through", "from_till", "from_to", "golfnum_down", "in_age", "in_behalf", "in_month_year",
    "in_ones_hair", "in_ones_way", "in_since", "in_someones_place", "in_time", "in_year", "into_trouble", "like_x",
    "long", "nine_to_two", "of_the_way_through", "of_year", "off_ones_chest", "on_behalf", "on_day_mo_year",
    "on_day_month_year", "one_ft_from_hole", "over_dead_body", "over_ones_head", "past_years_old", "than_vp",
    "thanks_to", "through_month_year", "through_year", "tied", "time_mo_year", "to", "to_ones_advantage",
    "to_ones_attention", "two_and_two", "under_someones_feet", "upto", "when", "wherever", "with", "with_to_come",
    "with_to_play", "x_times",
};

// The atoms of a reading's first semantic slot, added to the set.
void InsertFirstSlotAtoms(const Dict_Semantics_E_Source& semantics, std::set<std::uint16_t>* codes) {
    // Blank semantics add nothing, so a caller can tell "no codes found" by the set staying empty.
    if (semantics.IsBlank()) return;
    for (const std::uint16_t atom : semantics.slots[0].atoms) {
        // The first zero ends the list of atoms; a slot that is completely filled has no zero and
        // ends with the array.
        if (!atom) break;
        codes->insert(atom);
    }
}

// The semantic codes the entry's first paraphrase names itself, added to the set.
void AddOwnClass(const FinePOS_EX& finePOS, std::set<std::uint16_t>* codes) {
    // Later paraphrases are left out here, unlike in UnionOfSemanticFeatures, which takes the
    // codes of all of them.
    const CanBeNull<Paraphrase_EX> first = FirstParaphrase(finePOS);
    if (!first.IsNull()) InsertFirstSlotAtoms(first->GetSemantics(), codes);
}

}  // namespace

bool IsGrammarCreatedParticle(const std::string& particle) {
    // Built on the first call and kept, so later calls cost one lookup. The match is on the full
    // name: "in_time" is found, "in" is not.
    static const std::set<std::string> registry(std::begin(kGrammarCreatedParticles),
                                                std::end(kGrammarCreatedParticles));
    return registry.count(particle) != 0;
}

// Positive when a is the stronger, negative when b is. An absent reading loses to a present one
// and two absent ones tie, so the caller can start from an empty holder.
int AlwaysUseStrengthCmp(const CanBeNull<FinePOS_EX>& a, const CanBeNull<FinePOS_EX>& b, const Sentence& sentence) {
    if (b.IsNull()) return a.IsNull() ? 0 : 1;
    if (a.IsNull()) return -1;
    IdiomType typeA = GatedIdiomType(*a, sentence);
    IdiomType typeB = GatedIdiomType(*b, sentence);
    // "Always" beats "preferred POS" whatever the dictionaries' priorities are. Priorities decide
    // when both are "always", or when a is "preferred POS" and b is not "always".
    if (typeA == eIdiomPreferredPOS) {
        if (typeB == eIdiomPreferredAlways) return -1;
    } else if (typeA == eIdiomPreferredAlways) {
        if (typeB != eIdiomPreferredAlways) return 1;
    } else {
        // A reading of neither preferred type loses before b's type is looked at, so two such
        // readings do not tie. FindAUFinePOSForEachCell filters them out before calling.
        return -1;
    }
    // The smaller priority number wins: with 3 for a and 5 for b the difference is 2 and a is
    // stronger.
    double difference =
        sentence.fPriorityMap.Get(DictionaryID(*b)) - sentence.fPriorityMap.Get(DictionaryID(*a));
    // The cast drops the fraction, so priorities less than 1 apart come out as a tie.
    return static_cast<int>(difference);
}

// An alternate-only paraphrase is released by either of two things: it matches an active domain,
// or learning holds a value for it. One without the flag is never held back here.
bool IsParaAltOnly(const ActiveDomains& domains, const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase) {
    if (!paraphrase.GetAltOnly()) return false;
    if (domains.AnyMatch(paraphrase)) return false;
    auto* learning = LearningInterfaceOf(finePOS);
    float value = 0;
    // Only whether a learning value exists matters; the value itself is not read. Without a
    // learning interface the paraphrase stays alternate-only.
    return !(learning && learning->GetLearningValue(finePOS, paraphrase, &value));
}

// Three independent vetoes, where the first that applies decides: disabled by learning, still
// alternate-only, or a "they" type that the sentence does not allow at present.
bool ParaDisabledForAnyReason(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const Sentence& sentence) {
    if (auto* learning = LearningInterfaceOf(finePOS); learning && IsDisabled(*learning, finePOS, paraphrase))
        return true;
    if (IsParaAltOnly(sentence.fActiveDomains, finePOS, paraphrase)) return true;
    switch (paraphrase.GetTheyTransType()) {
    case eTheyAny: return false;
    case eTheyHuman: return !sentence.fTheyTrans.HumanAllowed();
    case eTheyNonHuman: return !sentence.fTheyTrans.NonHumanAllowed();
    case eTheyCombined: return !sentence.fTheyTrans.CombinedAllowed();
    // A type not listed above counts as disabled, so a new enumerator needs its own case before
    // its paraphrases can be used.
    default: return true;
    }
}

// The counterpart, for a whole fine POS, of the learning test in IsParaAltOnly: one paraphrase
// with a learning value is enough, whatever that value is.
bool WasAOFinePOSBoostedByLearning(const FinePOS_EX& finePOS) {
    auto* learning = LearningInterfaceOf(finePOS);
    if (!learning) return false;
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        float value = 0;
        if (learning->GetLearningValue(finePOS, *it, &value)) return true;
    }
    return false;
}

// Builds a stand-alone copy of a technical reading with other semantics. The copy lives in the
// temporary dictionary that the sentence keeps for the source's dictionary ID, under the same
// source text, so the technical dictionary is not changed.
FinePOS_EX AddSemanticsToTD(const FinePOS_EX& finePOS, const Dict_Semantics_E_Source& semantics, Sentence* sentence) {
    // A copy of the texts, because the letter changed below must not reach the source reading.
    FeatureSets_E_Source sets = finePOS.GetFeatureSets();
    // The length test comes before the access to index 11: a text of 11 characters has its
    // terminating zero there and is left alone.
    if (finePOS.GetFinePOS() == kNounPOS && std::strlen(sets.fSets[0]) >= 12) {
        char& c = sets.fSets[0][11];
        // The two replacements exclude each other and any other letter stays.
        if (c == 'M') c = 'N';
        else if (c == 'U') c = '9';
    }
    Dictionary_EX_Temporary aliases = sentence->fAliasing.GetTempDict(DictionaryID(finePOS));
    Entry_EX entry = MakeOrCreateEntry(aliases, SourceText(finePOS.GetOwningEntry()));
    FinePOS_EX copy = CloneFinePOSInto(finePOS, entry);
    copy.SetFeatureSets(sets);
    // Just the first paraphrase goes over, and its semantics are replaced as a whole, not merged.
    // A source without paraphrases gives a copy without any.
    if (CanBeNull<Paraphrase_EX> first = FirstParaphrase(finePOS); !first.IsNull()) {
        Paraphrase_EX paraphrase = CloneParaphraseInto(*first, copy);
        paraphrase.SetSemantics(semantics);
    }
    return copy;
}

// The first slot is where an entry offers a particle to others; names in later slots are needs,
// which ParticlesForThisEntryAppearInSentence checks.
void ParticleRegistry::MaybeRegisterParticle(const FinePOS_EX& finePOS) {
    FeatureSets_E_Source sets = FeatureSetsOf(finePOS);
    if (NamesParticle(sets.fSets[0])) fParticles.insert(sets.fSets[0]);
}

// Every particle named in any slot must be registered or created by the grammar; one that is
// neither decides against the entry. An entry that names no particle passes.
bool ParticleRegistry::ParticlesForThisEntryAppearInSentence(const FinePOS_EX& finePOS) const {
    FeatureSets_E_Source sets = FeatureSetsOf(finePOS);
    for (const char* text : sets.fSets) {
        if (!NamesParticle(text)) continue;
        if (!fParticles.count(text) && !IsGrammarCreatedParticle(text)) return false;
    }
    return true;
}

// Reads finePOSIndex as an index into the fine POS table, which holds for dictionary entries.
// Parser stores child positions in that field, so this has to run before the chart is parsed.
void SWordRegistry::RegisterAllSWord(Sentence* sentence) {
    const std::size_t n = sentence->fNumWords;
    for (std::size_t i = 0, cells = ChartCellCount(n); i < cells; ++i) {
        const PCHART_CELL& cell = sentence->fChart[i];
        for (std::uint16_t k = 0; k < cell.count; ++k)
            MaybeRegisterSWord(sentence->fFinePOSTable.at(cell.entries[k].finePOSIndex));
    }
}

void SWordRegistry::MaybeRegisterSWord(const FinePOS_EX& finePOS) {
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        Paraphrase_EX paraphrase = *it;
        // Read in place where the dictionary has the semantics at hand: only one flag is wanted.
        const Dict_Semantics_E_Source* semantics = paraphrase.PeekSemantics();
        // Declared outside the branch because the pointer may refer to it for the rest of this
        // pass of the loop.
        Dict_Semantics_E_Source made;
        if (!semantics) {
            made = paraphrase.GetSemantics();
            semantics = &made;
        }
        // One noun-like paraphrase is enough to register the word; further ones insert the same
        // text, which the set absorbs.
        if (!(semantics->slots[0].flags & SemanticSlot::kNounLike)) continue;
        // The base form's text is used, so inflected readings of one word register the same
        // string.
        std::string text = SourceText(finePOS.GetBaseForm().GetOwningEntry());
        // Keeps what follows the last blank, so "running shoe" registers "shoe".
        if (auto blank = text.rfind(' '); blank != std::string::npos) text.erase(0, blank + 1);
        // Words are cut to ten characters, not counting a leading "!": "international" becomes
        // "internatio" and "!international" becomes "!internatio". Lookups have to cut in the same
        // way to match.
        text = text.substr(0, !text.empty() && text[0] == '!' ? 11 : 10);
        fWords.insert(text);
    }
}

// Leaves in each cell the strongest reading that is to be preferred, as ranked by
// AlwaysUseStrengthCmp. A reading the cell already holds takes part in the contest.
void ParseChartCreator::FindAUFinePOSForEachCell() {
    for (std::size_t i = 0, cells = ChartCellCount(fSentence->fNumWords); i < cells; ++i) {
        PCHART_CELL& cell = fSentence->fChart[i];
        for (int k = cell.count - 1; k >= 0; --k) {
            const FinePOS_EX& finePOS = EntryFinePOS(cell.entries[k]);
            IdiomType type = GatedIdiomType(finePOS, *fSentence);
            // Without this test an ordinary reading would win against an empty holder, since any
            // present reading beats an absent one.
            if (type != eIdiomPreferredPOS && type != eIdiomPreferredAlways) continue;
            CanBeNull<FinePOS_EX> candidate(finePOS);
            // The comparison is strict and the walk runs backwards, so of two equally strong
            // readings the one later in the cell stays.
            if (AlwaysUseStrengthCmp(candidate, cell.alwaysUseFinePOS, *fSentence) > 0) cell.alwaysUseFinePOS = candidate;
        }
    }
}

// Two passes, because a particle may stand in a cell after the entry that needs it: all are
// registered before anything is removed. As an entry registers its own first slot too, it can fail
// only by a later one.
void ParseChartCreator::EliminateEntriesWithAbsentParticles() {
    const std::size_t cells = ChartCellCount(fSentence->fNumWords);
    ParticleRegistry particles;
    for (std::size_t i = 0; i < cells; ++i) {
        const PCHART_CELL& cell = fSentence->fChart[i];
        for (std::uint16_t k = 0; k < cell.count; ++k) particles.MaybeRegisterParticle(EntryFinePOS(cell.entries[k]));
    }
    for (std::size_t i = 0; i < cells; ++i) {
        PCHART_CELL& cell = fSentence->fChart[i];
        // From the back, so that a removal does not disturb the positions still to be visited.
        for (int k = cell.count - 1; k >= 0; --k)
            if (!particles.ParticlesForThisEntryAppearInSentence(EntryFinePOS(cell.entries[k])))
                cell.RemoveEntry(static_cast<std::uint16_t>(k));
    }
}

// Drops entries whose paraphrases are all ruled out by ParaDisabledForAnyReason. An entry with no
// paraphrases at all never gets enabled and goes as well.
void ParseChartCreator::EliminateEntriesWithNoEnabledParaphrases() {
    for (std::size_t i = 0, cells = ChartCellCount(fSentence->fNumWords); i < cells; ++i) {
        PCHART_CELL& cell = fSentence->fChart[i];
        for (int k = cell.count - 1; k >= 0; --k) {
            const FinePOS_EX& finePOS = EntryFinePOS(cell.entries[k]);
            // Entries from a dictionary without a learning interface are kept, even if their
            // paraphrases would count as disabled for another reason.
            if (!LearningInterfaceOf(finePOS)) continue;
            bool enabled = false;
            for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd() && !enabled; ++it)
                enabled = !ParaDisabledForAnyReason(finePOS, *it, *fSentence);
            if (!enabled) cell.RemoveEntry(static_cast<std::uint16_t>(k));
        }
    }
}

// A word the user wrote in a user dictionary is the user's translation of those words: the system
// and technical entries of the same span and part of speech go, whatever domains or learning
// speak for them, so that no bonus of theirs can outweigh the user's choice; other parts of speech
// stay for the grammar to choose among. A user's entry of several words ("abdominal pain") is
// read as one: the system and technical entries of the words inside it go too.
void ParseChartCreator::EliminateEntriesOutrankedByUserEntries() {
    const std::uint16_t n = fSentence->fNumWords;
    // The kind is tested first: finePOSIndex refers to the fine POS table only for dictionary
    // entries.
    auto isUser = [this](const ParseChartEntry& entry) {
        return entry.kind == kDictionaryEntry && GetDictType(DictionaryID(EntryFinePOS(entry))) == kUserDict;
    };
    auto outranked = [this](const ParseChartEntry& entry) {
        if (entry.kind != kDictionaryEntry) return false;
        const DictType type = GetDictType(DictionaryID(EntryFinePOS(entry)));
        return type == kSystemDict || type == kTechnicalDict;
    };
    std::vector<std::pair<std::uint16_t, std::uint16_t>> units;  // (first word, last word) of user entries
    for (std::uint16_t L = 0; L < n; ++L)
        for (std::uint16_t e = L; e < n; ++e) {
            PCHART_CELL& cell = fSentence->Cell(L, e);
            // The parts of speech for which the user has an entry on exactly this span. A user
            // noun removes system and technical nouns here and leaves their verbs.
            std::set<POS_E_Source> users;
            for (std::uint16_t k = 0; k < cell.count; ++k)
                if (isUser(cell.entries[k])) users.insert(EntryFinePOS(cell.entries[k]).GetFinePOS());
            if (users.empty()) continue;
            // L is the number of words less one, so this takes entries of two words or more. A
            // user entry with L = 1 that ends at word 3 is noted as (2, 3).
            if (L > 0) units.emplace_back(static_cast<std::uint16_t>(e - L), e);
            for (int k = cell.count - 1; k >= 0; --k)
                if (outranked(cell.entries[k]) && users.count(EntryFinePOS(cell.entries[k]).GetFinePOS()))
                    cell.RemoveEntry(static_cast<std::uint16_t>(k));
        }
    // Visits the spans lying wholly inside a unit. For (2, 4) these are words 2, 3 and 4 alone,
    // 2-3 and 3-4; the span 2-4 was settled above by part of speech.
    for (auto [first, last] : units)
        for (std::uint16_t e = first; e <= last; ++e)
            for (std::uint16_t L = 0; L < e - first + 1 && e - L >= first; ++L) {
                if (L == last - first) continue;  // the unit's own span
                PCHART_CELL& cell = fSentence->Cell(L, e);
                // No part of speech is compared here: inside a unit system and technical entries
                // go whatever they are, while the user's own shorter entries stay.
                for (int k = cell.count - 1; k >= 0; --k)
                    if (outranked(cell.entries[k])) cell.RemoveEntry(static_cast<std::uint16_t>(k));
            }
}

// Gives technical entries the semantics of system nouns. An obsolete entry is removed; one whose
// Japanese equals a system noun's takes over that noun's semantics; otherwise codes are gathered
// from the system nouns of the cell, or of the last word.
void ParseChartCreator::InheritFromSD() {
    const std::uint16_t n = fSentence->fNumWords;
    for (std::uint16_t L = 0; L < n; ++L) {
        for (std::uint16_t e = L; e < n; ++e) {
            PCHART_CELL* cell = &fSentence->Cell(L, e);
            // Taken before the walk, so the entries that MakeTDEntriesForAllSDParaphrases appends
            // are not treated a second time.
            std::uint16_t count = cell->count;
            for (std::uint16_t k = 0; k < count;) {
                if (EntryIsObsolete(cell, &cell->entries[k])) {
                    cell->RemoveEntry(k);
                    // k stays where it is, since another entry now stands at this position.
                    --count;
                    continue;
                }
                // Held by value: the table grows further down, which can move its elements and
                // would leave a reference dangling.
                const FinePOS_EX finePOS = EntryFinePOS(cell->entries[k]);
                // A technical entry without paraphrases has nothing to match or carry semantics.
                if (GetDictType(DictionaryID(finePOS)) == kTechnicalDict && !FirstParaphrase(finePOS).IsNull()) {
                    CanBeNull<Paraphrase_EX> same = FindSDParaphraseWithSameJapanese(cell, &cell->entries[k]);
                    // A system noun of the same Japanese without semantic codes has none to give:
                    // the technical entry keeps its own class rather than losing it.
                    if (!same.IsNull() && same->GetSemantics().IsBlank()) same = CanBeNull<Paraphrase_EX>();
                    if (!same.IsNull()) {
                        FinePOS_EX inherited = AddSemanticsToTD(finePOS, same->GetSemantics(), fSentence);
                        // Indexes have 16 bits, and the parse is given up before the table
                        // outgrows them; the last index handed out is 65534.
                        if (fSentence->fFinePOSTable.size() >= 0xFFFF) throw HitLimitException();
                        // The size before the push is the index of the new element, so these two
                        // steps must keep their order.
                        cell->entries[k].finePOSIndex = static_cast<std::uint16_t>(fSentence->fFinePOSTable.size());
                        fSentence->fFinePOSTable.push_back(inherited);
                    } else {
                        MakeTDEntriesForAllSDParaphrases(cell, e, L, k);
                    }
                }
                ++k;
            }
        }
    }
}

// A technical entry is obsolete when a system entry of the same cell has weights for exactly the
// domains of the technical dictionary. With domains {4, 9}, weights for 4 and 9 make it obsolete,
// while weights for 4 alone, or for 4, 9 and 12, do not.
bool ParseChartCreator::EntryIsObsolete(const PCHART_CELL* cell, const ParseChartEntry* entry) const {
    const FinePOS_EX& finePOS = EntryFinePOS(*entry);
    Dictionary<Entry_EX> dictionary = finePOS.GetOwningEntry().GetDictionary();
    if (GetDictType(dictionary.GetID()) != kTechnicalDict) return false;
    DomainIDSet domains = dictionary.GetDomainIDSet();
    if (!domains.Any() || !cell->count) return false;
    for (std::uint16_t k = 0; k < cell->count; ++k) {
        const FinePOS_EX& other = EntryFinePOS(cell->entries[k]);
        if (GetDictType(DictionaryID(other)) != kSystemDict || other.PeekDomainWeightsListSize() == 0) continue;
        DomainIDSet weighted;
        for (const auto& record : other.GetDomainWeights()) weighted.Set(record.domain);
        if (weighted == domains) return true;
    }
    return false;
}

// Compares the technical entry's first cooked translation with every paraphrase of the system
// nouns in the cell and returns the first that is equal, or null.
CanBeNull<Paraphrase_EX> ParseChartCreator::FindSDParaphraseWithSameJapanese(PCHART_CELL* cell,
                                                                             ParseChartEntry* entry) const {
    CanBeNull<Paraphrase_EX> first = FirstParaphrase(EntryFinePOS(*entry));
    if (first.IsNull()) return {};
    const std::string japanese = first->GetCookedTranslation();
    for (std::uint16_t k = 0; k < cell->count; ++k) {
        // Compares addresses, so the entry passed in must lie in this cell's own array.
        if (&cell->entries[k] == entry) continue;
        const FinePOS_EX& other = EntryFinePOS(cell->entries[k]);
        if (other.GetFinePOS() != kNounPOS || GetDictType(DictionaryID(other)) != kSystemDict) continue;
        for (auto it = other.GetParaphraseIterator(); !it.IsAtEnd(); ++it)
            if ((*it).GetCookedTranslation() == japanese) return CanBeNull<Paraphrase_EX>(*it);
    }
    return {};
}

// Being a set, the result has no duplicates and comes in ascending order, which makes the chunks
// cut from it the same on each run.
std::set<std::uint16_t> ParseChartCreator::UnionOfSemanticFeatures(const PCHART_CELL* cell, POS_E_Source pos,
                                                                   DictType type) const {
    std::set<std::uint16_t> codes;
    for (std::uint16_t k = 0; k < cell->count; ++k) {
        if (cell->entries[k].kind != kDictionaryEntry) continue;
        const FinePOS_EX& finePOS = EntryFinePOS(cell->entries[k]);
        if (finePOS.GetFinePOS() != pos || GetDictType(DictionaryID(finePOS)) != type) continue;
        for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it)
            InsertFirstSlotAtoms((*it).GetSemantics(), &codes);
    }
    return codes;
}

void ParseChartCreator::MakeTDEntriesForAllSDParaphrases(PCHART_CELL* cell, std::uint16_t last, std::uint16_t L,
                                                         std::uint16_t k) {
    // A copy, because the fine POS table grows inside the loop below while each chunk is still
    // made from this original reading.
    const FinePOS_EX technical = EntryFinePOS(cell->entries[k]);
    std::set<std::uint16_t> codes = UnionOfSemanticFeatures(cell, kNounPOS, kSystemDict);
    // A unit read as its last word keeps the class it names besides: a runny nose is a symptom as
    // well as what "nose" is, a healthy diet what a diet is (food, eaten).
    if (codes.empty() && L != 0) {
        // Row 0 is the last word by itself. The entry's own class is added only if that word
        // yields codes; otherwise the entry stays as it is.
        codes = UnionOfSemanticFeatures(&fSentence->Cell(0, last), kNounPOS, kSystemDict);
        if (!codes.empty()) AddOwnClass(technical, &codes);
    }
    if (codes.empty()) return;
    std::vector<std::uint16_t> ordered(codes.begin(), codes.end());
    // A slot holds at most kAtoms codes, so a longer set is spread over several readings: one code
    // more than kAtoms gives two, the second with a single atom.
    for (std::size_t chunk = 0; chunk < ordered.size(); chunk += SemanticSlot::kAtoms) {
        Dict_Semantics_E_Source semantics;
        semantics.slots[0].flags = 3;
        for (std::size_t i = 0; i < SemanticSlot::kAtoms && chunk + i < ordered.size(); ++i)
            semantics.slots[0].atoms[i] = ordered[chunk + i];
        FinePOS_EX inherited = AddSemanticsToTD(technical, semantics, fSentence);
        // The cell's array may have grown since the last chunk.
        ParseChartEntry& entry = cell->entries[k];
        // True for the first chunk, which is put into the existing entry. From then on the entry
        // points to the inherited copy, and later chunks are added to the cell as entries of their
        // own.
        if (EntryFinePOS(entry) == technical) {
            if (fSentence->fFinePOSTable.size() >= 0xFFFF) throw HitLimitException();
            entry.finePOSIndex = static_cast<std::uint16_t>(fSentence->fFinePOSTable.size());
            fSentence->fFinePOSTable.push_back(inherited);
        } else {
            DuplicateEntry(cell, last, L, nullptr, inherited);
        }
    }
}

// Relies on FillChartEntry placing the new entry last in this cell. It takes the first word: last
// 5 and L 2 give word 3. The pointer returned holds until the cell's array grows again.
ParseChartEntry* ParseChartCreator::DuplicateEntry(PCHART_CELL* cell, std::uint16_t last, std::uint16_t L,
                                                   const ParseChartEntry*, const FinePOS_EX& finePOS) {
    FillChartEntry(finePOS, static_cast<short>(last - L), L, false);
    return &cell->entries[cell->count - 1];
}

// Applies to a whole fine POS what IsParaAltOnly applies to one paraphrase: without an active
// domain or a learning value behind it, an alternate-only entry leaves the chart.
void ParseChartCreator::EliminateAlternateOnlyEntries() {
    for (std::size_t i = 0, cells = ChartCellCount(fSentence->fNumWords); i < cells; ++i) {
        PCHART_CELL& cell = fSentence->fChart[i];
        for (int k = cell.count - 1; k >= 0; --k) {
            const FinePOS_EX& finePOS = EntryFinePOS(cell.entries[k]);
            if (!finePOS.GetAltOnly()) continue;
            if (fSentence->fActiveDomains.AnyMatch(finePOS) || WasAOFinePOSBoostedByLearning(finePOS)) continue;
            cell.RemoveEntry(static_cast<std::uint16_t>(k));
        }
    }
}
