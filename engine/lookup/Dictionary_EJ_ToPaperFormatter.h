// Renders an English dictionary entry as a printed English-Japanese dictionary lays it out: per
// part of speech a headline with the inflected forms and a label, perhaps a line with a usage
// label or the headword with its particle, then the Japanese translations indented. Lines are
// separated by a line feed; the last line has none.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/pos_j_target.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class Dictionary_EJ_ToPaperFormatter {
public:
    enum LabelID {
        kLabelNoun, kLabelVerb, kLabelAdj, kLabelAdv, kLabelPrep, kLabelSpecial, kLabelPP, kLabelConj, kLabelVT,
        kLabelVI, kLabelPrepAdj, kLabelPrepAdv, kLabelPreferredAlways, kLabelPreferredPOS, kLabelCount
    };
    using Labels = std::array<std::string, kLabelCount>;

    struct DictionaryOrder {
        bool operator()(const Dictionary_EX& a, const Dictionary_EX& b) const { return a.GetRep() < b.GetRep(); }
    };
    using Dict2NameMap = std::map<Dictionary_EX, std::string, DictionaryOrder>;

    // One rendered part of speech.
    struct PAPER_ENTRY {
        std::uint16_t grossPOS;
        FinePOS_EX finePOS;  // the base form, whose translations are listed
        std::string posName;
        std::string headline;
        std::string text;
        bool showText;
    };
    // One inflected form of a headline.
    struct PAPER_INFL {
        std::uint16_t type;
        std::int32_t subType;
        bool isBase;
        std::string form;
    };

    struct CompFunc {
        // -1 when a comes first, 1 when b does, 0 when they tie.
        static int PaperESorter(const PAPER_ENTRY& a, const PAPER_ENTRY& b, const Labels& labels);
    };

    static const Labels kDefaultLabels;
    static Labels mkDefaultLabels();

    explicit Dictionary_EJ_ToPaperFormatter(const Labels& labels) : fLabels(labels) {}

    // Names per dictionary for a caller's own use; the rendering does not read them.
    Dict2NameMap GetDict2NameMap() const { return fDict2NameMap; }
    void SetDict2NameMap(const Dict2NameMap& map) { fDict2NameMap = map; }

    std::string GetFormattedPaperForm(const Entry_EX& entry) const;
    // The texts of all entries, each non-empty one ended by a line feed.
    std::string GetFormattedPaperForm(const ForwardIterator<Entry_EX>& entries) const;

    // The label of a user-dictionary part-of-speech number.
    static LabelID cvt(int userDictionaryPOS);
    static std::uint16_t GetInflectType(const std::string& posName, const std::string& features,
                                        std::int32_t* subType = nullptr);
    static std::uint16_t ConstitToGrossPOS(const std::string& posName);
    static bool HasRealJapanese(const FinePOS_EX& finePOS);
    static std::string DRealJapanese(POS_J_Target& pos, const Paraphrase_EX& paraphrase);
    static bool IsParticle(const std::string& word);

    PAPER_ENTRY MakePaperEntry(const FinePOS_EX& finePOS) const;
    static std::vector<PAPER_INFL> GatherInflections(const FinePOS_EX& finePOS);
    std::string MakeHeadline(std::vector<PAPER_INFL> forms, std::uint16_t grossPOS) const;
    std::string SortAndRender(std::vector<PAPER_ENTRY> entries) const;
    std::string AddAllPaperJ(const FinePOS_EX& finePOS, std::set<std::string>& shown) const;

private:
    Dict2NameMap fDict2NameMap;
    Labels fLabels;
};
