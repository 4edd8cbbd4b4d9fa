/*
 * Turns the fine parts of speech of an entry into sorted, indented text. GetFormattedPaperForm
 * filters them, MakePaperEntry reduces each one kept to its base form with a headline and a text
 * line, and SortAndRender orders the results and appends the translations from AddAllPaperJ.
 * Sorting has to come before rendering, because a headline or text line is left out by comparison
 * with the previous entry alone. The set of translations already shown passes from entry to entry
 * and is emptied when a new headline or text line begins. Gross part-of-speech numbers 0 to 5
 * double as label indexes.
 */
#include "engine/lookup/Dictionary_EJ_ToPaperFormatter.h"

#include "engine/lookup/EntryHeadword.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Entries must be lower case: IsParticle folds only the case of the word it is given.
const char* const kParticles[] = {"about", "across",  "after", "against",  "ahead", "along", "apart",
                                  "around", "aside",  "away",  "back",     "before", "behind", "by",
                                  "down",  "in",      "off",   "on",       "out",   "over",  "through",
                                  "to",    "together", "under", "up"};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A character of the feature letters; a position past the end is none.
char At(const std::string& text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }

std::string POSName(const FinePOS_EX& finePOS) {
    const char* name = gSourcePOSDatabase.Name(finePOS.GetFinePOS());
    return name ? name : "";
}

std::string HeadwordOf(const FinePOS_EX& finePOS) { return EntryHeadword(finePOS.GetOwningEntry()); }

// A phrasal verb's headword without its final particle ("look after" gives "look"); the
// headword itself when it has no such particle.
std::string WithoutParticle(const std::string& headword) {
    // Only the last word is tested, so "look forward to" gives "look forward".
    std::size_t space = headword.rfind(' ');
    if (space == std::string::npos) return headword;
    if (!Dictionary_EJ_ToPaperFormatter::IsParticle(headword.substr(space + 1))) return headword;
    std::size_t end = space;
    while (end > 0 && headword[end - 1] == ' ') --end;
    return headword.substr(0, end);
}

}  // namespace

// The array is indexed by LabelID, so the texts must keep the order of that enum; one left out
// would shift those after it.
Dictionary_EJ_ToPaperFormatter::Labels Dictionary_EJ_ToPaperFormatter::mkDefaultLabels() {
    return {"(n)",   "(v)",  "(adj)", "(adv)",      "(prep)",     "(special)",          "(pp)",
            "(conj)", "(vt)", "(vi)",  "(prepadj)", "(prepadv)", "(preferred always)", "(preferred POS)"};
}

const Dictionary_EJ_ToPaperFormatter::Labels Dictionary_EJ_ToPaperFormatter::kDefaultLabels =
    Dictionary_EJ_ToPaperFormatter::mkDefaultLabels();

// Numbers outside 1 to 23, zero and negatives included, end at the adverb label, so the result can
// index the labels whatever the input.
Dictionary_EJ_ToPaperFormatter::LabelID Dictionary_EJ_ToPaperFormatter::cvt(int number) {
    if (number == 1) return kLabelNoun;
    if (number == 2) return kLabelVerb;
    if (number == 3 || number == 4) return kLabelAdj;
    if (number >= 5 && number <= 19) return kLabelAdv;
    if (number == 20) return kLabelPrep;
    if (number == 21 || number == 23) return kLabelSpecial;
    if (number == 22) return kLabelPP;
    return kLabelAdv;
}

// Names that fit no case give 5. "ADJUNCT" names are kept out of the ADJ case and end there too, a
// name starting with N is a noun only at one or two characters, and a verb needs a digit in third
// place: "VT01" gives 1, plain "VT" gives 5.
std::uint16_t Dictionary_EJ_ToPaperFormatter::ConstitToGrossPOS(const std::string& name) {
    if (name == "N") return 0;
    if (StartsWith(name, "ADJ") && !StartsWith(name, "ADJUNCT")) return 2;
    if (StartsWith(name, "ADV")) return 3;
    if (name.size() == 2 && name[0] == 'N') return 0;
    if (StartsWith(name, "PREP")) return 4;
    if ((StartsWith(name, "VI") || StartsWith(name, "VT")) && std::isdigit(static_cast<unsigned char>(At(name, 2))))
        return 1;
    return 5;
}

// For a verb the first match wins: 'P' or 'S' in first place outranks 'G' in third, which outranks
// '2' in second and 'D' in fourth. So "X2XD" gives type 6 with subtype 2, "X2" gives 6 with 1 and
// "XXXD" gives 6 with 3. Short strings work because At yields a null character past the end.
std::uint16_t Dictionary_EJ_ToPaperFormatter::GetInflectType(const std::string& name, const std::string& f,
                                                             std::int32_t* subType) {
    std::int32_t sub = 0;
    std::uint16_t type = 0;
    switch (ConstitToGrossPOS(name)) {
    case 0: type = At(f, 0) == 'P' ? 4 : 3; break;
    case 1:
        if (At(f, 0) == 'P') type = 5;
        else if (At(f, 0) == 'S') type = 7;
        else if (At(f, 2) == 'G') type = 8;
        else if (At(f, 1) == '2' && At(f, 3) == 'D') type = 6, sub = 2;
        else if (At(f, 1) == '2') type = 6, sub = 1;
        else if (At(f, 3) == 'D') type = 6, sub = 3;
        else type = 5;
        break;
    case 2: type = 1; break;
    case 3: type = 2; break;
    default: type = 0; break;
    }
    if (subType) *subType = sub;
    return type;
}

bool Dictionary_EJ_ToPaperFormatter::IsParticle(const std::string& word) {
    for (const char* particle : kParticles) {
        // Equal lengths keep std::equal within the particle, since it reads as many characters as
        // word has, and stop "u" from matching "up".
        if (std::strlen(particle) != word.size()) continue;
        if (std::equal(word.begin(), word.end(), particle, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return true;
    }
    return false;
}

bool Dictionary_EJ_ToPaperFormatter::HasRealJapanese(const FinePOS_EX& finePOS) {
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it)
        if (!StripInternalStuffFromJapanese((*it).GetCookedTranslation()).empty()) return true;
    return false;
}

std::string Dictionary_EJ_ToPaperFormatter::DRealJapanese(POS_J_Target& pos, const Paraphrase_EX& paraphrase) {
    pos = paraphrase.GetTransPOS();
    return StripInternalStuffFromJapanese(paraphrase.GetCookedTranslation());
}

std::string Dictionary_EJ_ToPaperFormatter::GetFormattedPaperForm(const Entry_EX& entry) const {
    std::vector<PAPER_ENTRY> list;
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
        FinePOS_EX f = *it;
        if (!HasRealJapanese(f)) continue;
        std::string name = POSName(f);
        if (StartsWith(name, "VI16") || StartsWith(name, "VI19") || StartsWith(name, "VT31")) continue;
        if (f.GetHidden()) continue;
        list.push_back(MakePaperEntry(f));
    }
    return SortAndRender(std::move(list));
}

std::string Dictionary_EJ_ToPaperFormatter::GetFormattedPaperForm(const ForwardIterator<Entry_EX>& entries) const {
    std::string result;
    for (ForwardIterator<Entry_EX> it = entries; !it.IsAtEnd(); ++it) {
        result += GetFormattedPaperForm(*it);
        // An entry that renders nothing adds no blank line, as the result is then still empty or
        // already ends in a line feed.
        if (!result.empty() && result.back() != '\n') result += '\n';
    }
    return result;
}

Dictionary_EJ_ToPaperFormatter::PAPER_ENTRY Dictionary_EJ_ToPaperFormatter::MakePaperEntry(const FinePOS_EX& f) const {
    FinePOS_EX b = f.GetBaseForm();
    std::vector<PAPER_INFL> forms = GatherInflections(b);
    std::string name = POSName(b);
    std::string headword = HeadwordOf(b);
    // Every form of the base may be hidden; the headline still needs its word.
    if (forms.empty()) forms.push_back({0, 0, true, headword});

    // The text starts as the full headword so that the features below can extend it: "look" with
    // "forward_to" becomes "look forward to".
    PAPER_ENTRY e{ConstitToGrossPOS(name), b, name, "", headword, false};
    FeatureSets_E_Source features = b.GetFeatureSets();
    // Feature 0 holds the letters for GetInflectType; 1 and 2 count only when they start in lower
    // case.
    for (int k = 1; k <= 2; ++k) {
        std::string s = features.Get(k);
        if (s.empty() || !std::islower(static_cast<unsigned char>(s[0]))) continue;
        std::replace(s.begin(), s.end(), '_', ' ');
        e.text += " " + s;
        e.showText = true;
    }
    if (name == "VT01") {
        e.text = fLabels[kLabelVT];
        e.showText = true;
    }
    // The forms of a VI01 verb lose their particle in GatherInflections, so a headword such as
    // "look after" stays here as the text; one without a particle gets the label instead.
    if (name == "VI01") {
        if (WithoutParticle(headword).size() == headword.size()) e.text = fLabels[kLabelVI];
        e.showText = true;
    }
    // The label follows the part of speech of f, while grossPOS, by which entries are sorted,
    // follows its base.
    e.headline = MakeHeadline(std::move(forms), ConstitToGrossPOS(POSName(f)));
    return e;
}

std::vector<Dictionary_EJ_ToPaperFormatter::PAPER_INFL> Dictionary_EJ_ToPaperFormatter::GatherInflections(
    const FinePOS_EX& b) {
    FinePOS_EX r = b.GetBaseForm();
    std::string name = POSName(b);
    std::int32_t subType = 0;
    std::uint16_t type = GetInflectType(name, b.GetFeatureSets().Get(0), &subType);
    std::vector<PAPER_INFL> forms;
    // If the base itself is hidden, no form is marked as base and the headline opens with the
    // first of the others.
    for (auto it = r.GetCFIterator_start(); !it.IsAtEnd(); ++it) {
        FinePOS_EX c = *it;
        if (c.GetHidden()) continue;
        std::string form = HeadwordOf(c);
        if (name == "VI01") form = WithoutParticle(form);
        // Every form that is not hidden is named, also when it is spelled like another: the
        // past and the participle of "read" are forms of their own.
        forms.push_back({type, subType, c == r, form});
    }
    return forms;
}

std::string Dictionary_EJ_ToPaperFormatter::MakeHeadline(std::vector<PAPER_INFL> forms, std::uint16_t g) const {
    if (forms.empty()) return {};
    // The base leads and the others follow by type and subtype; stable sorting keeps the given
    // order of ties.
    std::stable_sort(forms.begin(), forms.end(), [](const PAPER_INFL& a, const PAPER_INFL& b) {
        if (a.isBase != b.isBase) return a.isBase;
        if (a.isBase) return false;
        if (a.type != b.type) return a.type < b.type;
        return a.subType < b.subType;
    });
    std::string headline = forms[0].form + " " + fLabels[std::min<std::size_t>(g, kLabelSpecial)];
    bool open = false;
    // A bracket opens only if the second form shares the type of the first, and closes when the
    // type changes or the list ends. With label (v) and types 5, 5 and 6, the forms look, looks
    // and looked give "look (v) [=looks]; looked"; with types 5 and 6, look and looked give "look
    // (v) looked".
    for (std::size_t i = 1; i < forms.size(); ++i) {
        if (forms[i].type == forms[i - 1].type) {
            if (i == 1) {
                headline += " [=";
                open = true;
            } else {
                headline += ", ";
            }
        } else {
            if (open) {
                headline += "]";
                open = false;
            }
            headline += i == 1 ? " " : "; ";
        }
        headline += forms[i].form;
    }
    if (open) headline += "]";
    return headline;
}

int Dictionary_EJ_ToPaperFormatter::CompFunc::PaperESorter(const PAPER_ENTRY& a, const PAPER_ENTRY& b,
                                                           const Labels& labels) {
    if (a.grossPOS != b.grossPOS) return a.grossPOS < b.grossPOS ? -1 : 1;
    if (int c = a.headline.compare(b.headline)) return c < 0 ? -1 : 1;
    if (a.text == b.text) return 0;
    // Ranking puts the vi label before the vt label and both before other wording, whatever
    // characters the labels hold.
    auto rank = [&](const std::string& text) {
        if (text.empty()) return 0;
        if (text == labels[kLabelVI]) return 1;
        if (text == labels[kLabelVT]) return 2;
        return 3;
    };
    int ra = rank(a.text), rb = rank(b.text);
    if (ra != rb) return ra < rb ? -1 : 1;
    return a.text < b.text ? -1 : 1;
}

std::string Dictionary_EJ_ToPaperFormatter::SortAndRender(std::vector<PAPER_ENTRY> list) const {
    if (list.empty()) return {};
    std::stable_sort(list.begin(), list.end(), [this](const PAPER_ENTRY& a, const PAPER_ENTRY& b) {
        return CompFunc::PaperESorter(a, b, fLabels) < 0;
    });
    std::set<std::string> shown;
    std::string result = list[0].headline;
    if (list[0].showText) result += "\n  " + list[0].text;
    result += AddAllPaperJ(list[0].finePOS, shown);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const PAPER_ENTRY& e = list[i];
        const PAPER_ENTRY& previous = list[i - 1];
        std::string block;
        // When headline and text both repeat, neither is printed and shown carries on, so two
        // entries with the same base do not list its translations twice.
        if (e.headline != previous.headline) {
            block = "\n" + e.headline;
            if (e.showText) block += "\n  " + e.text;
            shown.clear();
        } else if (!e.text.empty() && e.text != previous.text) {
            block = "\n  " + e.text;
            shown.clear();
        }
        block += AddAllPaperJ(e.finePOS, shown);
        result += block;
    }
    return result;
}

std::string Dictionary_EJ_ToPaperFormatter::AddAllPaperJ(const FinePOS_EX& finePOS,
                                                        std::set<std::string>& shown) const {
    std::string lines;
    IdiomType idiom = finePOS.GetIdiomType();
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        std::string j = (*it).GetRawTranslation();
        if (j.empty()) continue;
        // The label is added before the duplicate test, so the same translation with and without
        // it counts as two.
        if (idiom == eIdiomPreferredPOS) j += " " + fLabels[kLabelPreferredPOS];
        else if (idiom == eIdiomPreferredAlways) j += " " + fLabels[kLabelPreferredAlways];
        if (shown.insert(j).second) lines += "\n    " + j;
    }
    return lines;
}
