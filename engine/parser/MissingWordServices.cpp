#include "engine/parser/MissingWordServices.h"

#include "engine/linguistics/Semantics_E_Source.h"

#include <cstring>

namespace {

// The rows chart building names, with what their assignment gives a new entry.
struct BuiltInRow {
    const char* name;
    const char* category;
    const char* features[3];
    std::uint16_t jPOS;
    const char* ending;
    std::int16_t pValue;
};

constexpr const char* kNounFeatures[3] = {"SCSC1101110M00_", "000000000000000", "________________1_______"};

const BuiltInRow kRows[] = {
    {"N_GENERIC", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -94},
    {"N_SETPOS", "N", {"", "", ""}, 134, "", 0},
    {"VI01_SETPOS", "VI01", {"", "", ""}, 194, "su-", 0},
    {"VT01_SETPOS", "VT01", {"", "", ""}, 194, "su-", 0},
    {"ADJ_SETPOS", "ADJ", {"", "", ""}, 136, "", 0},
    {"ADV_SETPOS", "ADV", {"", "", ""}, 49, "ni", 0},
    {"NP_SETPOS", "NP", {"", "", ""}, 134, "", 0},
    {"ADJP_SETPOS", "ADJP", {"", "", ""}, 136, "", 0},
    {"ADVP_SETPOS", "ADVP", {"", "", ""}, 49, "", 0},
    {"VP_SETPOS", "VP", {"", "", ""}, 194, "", 0},
    {"PP_SETPOS", "PP", {"", "", ""}, 49, "", 0},
    {"AUX_SETPOS", "AUX", {"", "", ""}, 194, "", 0},
    {"CONJ_SETPOS", "CONJ", {"", "", ""}, 49, "", 0},
    {"N_HYPHEN", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"VI01_HYPHEN", "VI01", {"", "", ""}, 194, "su-", -2048},
    {"VT01_HYPHEN", "VT01", {"", "", ""}, 194, "su-", -2048},
    {"ADJ_HYPHEN", "ADJ", {"", "", ""}, 138, "", -2048},
    {"ADV_HYPHEN", "ADV", {"", "", ""}, 49, "ni", -4096},
    {"N_MINNUM", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_HOURNUM", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_ORDNUM", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_YEAR", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_NUMBER", "NUMBER", {"", "", ""}, 134, "", -1071},
    {"N_DECINUM", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"DECIHYPHENDECI", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_IDENTIFIER", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_PHONENUM", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_INTERNET_ADDRESS", "N", {"CCCC1110100G401", "014000000000000", "_____________0__1_______"}, 134, "", -815},
    {"N_ALLCAPWORD", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"N_CAPSEQ", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
    {"INITIALSEQUENCE", "N", {kNounFeatures[0], kNounFeatures[1], kNounFeatures[2]}, 134, "", -815},
};

bool BuiltInSetFromRow(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                       const char* translation, const char* rowName) {
    for (const auto& row : kRows) {
        if (std::strcmp(row.name, rowName) != 0) continue;
        POS_E_Source pos = FindPOS_E_Source(row.category);
        finePOS.SetFinePOS(pos);
        finePOS.SetPrimed(false);
        finePOS.SetPValue(static_cast<std::int16_t>(row.pValue / 2));
        FeatureSets_E_Source sets;
        for (int i = 0; i < FeatureSets_E_Source::kSlots; ++i) sets.Set(i, row.features[i]);
        if (std::strcmp(row.features[0], "#") == 0) sets.Set(0, word);
        finePOS.SetFeatureSets(sets);
        std::string text = std::string(translation) + " " + row.ending;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        paraphrase.SetTransPOS(static_cast<POS_J_Target>(row.jPOS));
        paraphrase.SetCookedTranslation(text);
        if (std::strcmp(row.category, "N") == 0)
            paraphrase.SetSemantics(word[0] >= 'A' && word[0] <= 'Z' ? GetDefaultProperNounSemantics()
                                                                   : GetDefaultNounSemantics());
        return true;
    }
    return false;
}

// Without the affix rules nothing is derived; an unknown word is taken for a noun.
void BuiltInCreateEntries(std::vector<Paraphrase_EX>* out, const char* word, bool capitalisedOnly,
                          const Dictionary<Entry_EX>& dictionary) {
    if (capitalisedOnly) return;
    Entry_EX entry = MakeOrCreateChartEntry(dictionary, word);
    FinePOS_EX finePOS = entry.CreateNewFinePOS();
    Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    GetMissingWordServices().setFromRow(finePOS, paraphrase, word, "zxqUSE_SURFACE_FORM", "N_GENERIC");
    out->push_back(paraphrase);
}

MissingWordServices& Installed() {
    static MissingWordServices services = BuiltInMissingWordServices();
    return services;
}

}  // namespace

MissingWordServices BuiltInMissingWordServices() {
    MissingWordServices services;
    services.setFromRow = &BuiltInSetFromRow;
    services.createEntries = &BuiltInCreateEntries;
    return services;
}

void SetMissingWordServices(const MissingWordServices& services) {
    MissingWordServices builtIn = BuiltInMissingWordServices();
    Installed().setFromRow = services.setFromRow ? services.setFromRow : builtIn.setFromRow;
    Installed().createEntries = services.createEntries ? services.createEntries : builtIn.createEntries;
}

const MissingWordServices& GetMissingWordServices() { return Installed(); }

Entry_EX MakeOrCreateChartEntry(const Dictionary<Entry_EX>& dictionary, const std::string& text) {
    for (auto it = dictionary.Lookup(text); !it.IsAtEnd(); ++it) {
        Entry_EX entry = *it;
        const char* peek = entry.PeekSrcText();
        std::string source = peek ? std::string(peek) : entry.GetSrcText();
        if (source == text) return entry;
    }
    return dictionary.CreateNewEntry(text);
}
