/*
 * Copies a dictionary of the engine's model into the compilers' plain source form and back. Both
 * directions take two passes, because a base form is named by entry index and fine-POS index and
 * may stand in a later entry than its inflected form. Going out, the entries are collected and
 * indexed first and their contents read second; coming back, the fine POSes are created first and
 * linked to their base forms second. An inflected form carries neither paraphrases nor domain
 * weights of its own in either direction, since it shares those of its base.
 */
#include "engine/dictfiles/DictionaryModelSource.h"

#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <map>

namespace dictfile {

SourceDictionary SourceFromDictionary(const Dictionary_EX& dictionary) {
    SourceDictionary source;
    source.id = dictionary.GetID();
    source.domains = dictionary.GetDomainIDSet();
    std::vector<Entry_EX> entries;
    // Two ways from an entry back to its position: the sorted map for a direct hit, and the
    // headword multimap to narrow the slower comparison to entries of the same spelling.
    std::map<Entry_EX, std::uint32_t, Entry_EX_MapSorter> index;
    std::multimap<std::string, std::uint32_t> byHeadword;
    for (auto it = dictionary.GetEntryIterator_start(); !it.IsAtEnd(); ++it) {
        Entry_EX entry = *it;
        std::uint32_t at = std::uint32_t(entries.size());
        entries.push_back(entry);
        index.emplace(entry, at);
        byHeadword.emplace(entry.GetSrcText(), at);
    }
    // Representations may be made anew on every access: fall back on comparing entries.
    auto find = [&](const Entry_EX& entry) -> std::optional<std::uint32_t> {
        if (auto it = index.find(entry); it != index.end()) return it->second;
        auto [first, last] = byHeadword.equal_range(entry.GetSrcText());
        for (auto it = first; it != last; ++it)
            if (entries[it->second] == entry) return it->second;
        // No position means the base form lies outside this dictionary; the caller then leaves
        // baseForm empty and copies the paraphrases instead.
        return std::nullopt;
    };
    for (const Entry_EX& entry : entries) {
        SourceEntry out;
        out.headword = entry.GetSrcText();
        for (auto f = entry.GetFinePOSIterator(); !f.IsAtEnd(); ++f) {
            FinePOS_EX fp = *f;
            SourceFinePOS sf;
            sf.pos = fp.GetFinePOS();
            sf.idiomType = std::uint8_t(fp.GetIdiomType());
            sf.primed = fp.GetPrimed();
            sf.quoted = fp.GetQuoted();
            sf.hidden = fp.GetHidden();
            sf.altOnly = fp.GetAltOnly();
            sf.cannotBegin = fp.GetCannotBeginSentenceFlag();
            sf.cannotEnd = fp.GetCannotEndSentenceFlag();
            sf.cannotBeginAndEnd = fp.GetCannotBeginAndEndSentenceFlag();
            sf.pValue = fp.GetPValue();
            sf.features = fp.GetFeatureSets();
            sf.weights = fp.GetDomainWeights();
            FinePOS_EX base = fp.GetBaseForm();
            // A fine POS that answers itself as its base form is not inflected and gets no
            // reference.
            if (!(base == fp)) {
                if (auto e = find(base.GetOwningEntry())) {
                    // Counts along the base entry's fine POSes to find the position. If none
                    // compares equal, baseForm stays empty, just as when the entry itself is not
                    // found.
                    std::uint32_t i = 0;
                    for (auto g = entries[*e].GetFinePOSIterator(); !g.IsAtEnd(); ++g, ++i)
                        if (*g == base) {
                            sf.baseForm = FinePOSRef{*e, i};
                            break;
                        }
                }
            }
            if (!sf.baseForm) {
                for (auto p = fp.GetParaphraseIterator(); !p.IsAtEnd(); ++p) {
                    Paraphrase_EX pp = *p;
                    SourceParaphrase sp;
                    sp.cooked = pp.GetCookedTranslation();
                    sp.transPOS = pp.GetTransPOS();
                    sp.pValue = pp.GetPValue();
                    sp.paraID = pp.GetParaID();
                    sp.theyTransType = std::uint8_t(pp.GetTheyTransType());
                    sp.altOnly = pp.GetAltOnly();
                    sp.semantics = pp.GetSemantics();
                    sp.transplant = pp.GetTransplant();
                    sp.domains = pp.GetDomainIDSet();
                    sf.paraphrases.push_back(sp);
                }
            } else {
                // The weights were read above before it was known whether the base can be named;
                // an inflected form shares those of its base, so its copy is dropped.
                sf.weights.clear();
            }
            out.finePOSes.push_back(std::move(sf));
        }
        // Pushed in the order of the collected entries, so the indices already stored in baseForm
        // references name the right source entries.
        source.entries.push_back(std::move(out));
    }
    return source;
}

Dictionary_EX MakeTemporaryDictionary(const SourceDictionary& source) {
    Dictionary_EX_Temporary dictionary;
    dictionary.SetID(source.id);
    dictionary.SetDomainIDSet(source.domains);
    // Mirrors the source by position: made[e][f] is the fine POS created for fine POS f of entry
    // e, so that a FinePOSRef can be looked up directly.
    std::vector<std::vector<FinePOS_EX>> made;
    for (const SourceEntry& entry : source.entries) {
        Entry_EX e = dictionary.CreateNewEntry(entry.headword);
        made.emplace_back();
        for (const SourceFinePOS& sf : entry.finePOSes) {
            FinePOS_EX fp = e.CreateNewFinePOS();
            fp.SetFinePOS(sf.pos);
            fp.SetIdiomType(IdiomType(sf.idiomType));
            fp.SetPrimed(sf.primed);
            fp.SetQuoted(sf.quoted);
            fp.SetHidden(sf.hidden);
            fp.SetAltOnly(sf.altOnly);
            fp.SetCannotBeginSentenceFlag(sf.cannotBegin);
            fp.SetCannotEndSentenceFlag(sf.cannotEnd);
            fp.SetCannotBeginAndEndSentenceFlag(sf.cannotBeginAndEnd);
            fp.SetPValue(sf.pValue);
            fp.SetFeatureSets(sf.features);
            if (!sf.baseForm) {
                fp.SetDomainWeights(sf.weights);
                for (const SourceParaphrase& sp : sf.paraphrases) {
                    Paraphrase_EX pp = fp.CreateNewParaphrase();
                    pp.SetCookedTranslation(sp.cooked);
                    pp.SetTransPOS(sp.transPOS);
                    pp.SetPValue(sp.pValue);
                    pp.SetParaID(sp.paraID);
                    pp.SetTheyTransType(TheyTransType(sp.theyTransType));
                    pp.SetAltOnly(sp.altOnly);
                    pp.SetSemantics(sp.semantics);
                    pp.SetTransplant(sp.transplant);
                    pp.SetDomainIDSet(sp.domains);
                }
            }
            made.back().push_back(fp);
        }
    }
    // Linking waits until the last fine POS exists, as a base may follow its inflected form. The
    // at() calls throw std::out_of_range for a reference that names no entry or fine POS.
    for (std::size_t e = 0; e < source.entries.size(); ++e)
        for (std::size_t f = 0; f < source.entries[e].finePOSes.size(); ++f)
            if (auto base = source.entries[e].finePOSes[f].baseForm)
                made[e][f].SetBaseForm(made.at(base->entry).at(base->finePOS));
    return dictionary;
}

}  // namespace dictfile
