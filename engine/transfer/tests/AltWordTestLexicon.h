// In-memory dictionaries for the alternative-word tests: entries with fine POSes, feature
// texts, inflected forms and paraphrases, and the callback order a set reports them in.
#pragma once

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/transfer/AlternativeWords.h"
#include "engine/transfer/BasicTranslationOptions.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <string>
#include <vector>

namespace altword_test {

using test_trees::Cat;
using test_trees::JPos;
using test_trees::Sjis;
using test_trees::Utf8;

class Lexicon {
public:
    explicit Lexicon(std::uint16_t id = 1) { fDictionary.SetID(id); }

    // A fine POS of a new entry: category and the three feature texts.
    FinePOS_EX Word(const char* headword, const char* category, const char* fs0 = "", const char* fs1 = "",
                    const char* fs2 = "") {
        FinePOS_EX finePOS = fDictionary.CreateNewEntry(headword).CreateNewFinePOS();
        finePOS.SetFinePOS(static_cast<POS_E_Source>(Cat(category)));
        FeatureSets_E_Source sets;
        sets.Set(0, fs0);
        sets.Set(1, fs1);
        sets.Set(2, fs2);
        finePOS.SetFeatureSets(sets);
        return finePOS;
    }
    // An inflected form of a base form: its own entry, the base form's paraphrases.
    FinePOS_EX Form(const char* headword, const FinePOS_EX& base, const char* fs0) {
        FinePOS_EX form = Word(headword, POS_E_SourceName(base.GetFinePOS()), fs0);
        form.SetBaseForm(base);
        return form;
    }
    // A paraphrase: cooked Japanese (UTF-8) and Japanese POS.
    static Paraphrase_EX Tr(const FinePOS_EX& finePOS, const char* cooked, const char* jposName, std::int16_t pValue = 0) {
        Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
        paraphrase.SetCookedTranslation(Sjis(cooked));
        paraphrase.SetTransPOS(static_cast<POS_J_Target>(JPos(jposName)));
        paraphrase.SetPValue(pValue);
        paraphrase.SetParaID(sNextParaID++);
        return paraphrase;
    }

    const Dictionary_EX_Temporary& Dictionary() const { return fDictionary; }
    DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& Learning() const {
        return *fDictionary.GetDictionaryLearningInterface(true);
    }

private:
    Dictionary_EX_Temporary fDictionary;
    static inline int sNextParaID = 1;
};

// What the callback was told, in order.
struct Reported {
    std::uint16_t id;
    bool user;
    std::string translation;  // UTF-8
    std::string withParticles;
    UDPOS udpos;
    ParaphraseEnabledState enabled;
    float learningValue;
    POSAndParaphrase choice;
};

inline std::vector<Reported>& Reports() {
    static std::vector<Reported> reports;
    return reports;
}

inline void Collect(std::uint16_t id, bool user, const std::string& translation, const std::string& withParticles,
                    JPOSID, UDPOS udpos, AlwaysUseFlag, ParaphraseEnabledState enabled, float value,
                    CanBeNull<POSAndParaphrase> choice) {
    Reports().push_back({id, user, Utf8(translation), withParticles, udpos, enabled, value, *choice});
}

// The dictionary source a word of the sentence had.
inline DICT_SOURCE SourceOf(const char* jposName, std::uint16_t dictLength, const char* englishCategory) {
    DICT_SOURCE source;
    source.jposAndMarks = static_cast<std::uint16_t>(JPOSStrToN(static_cast<POS_J_Target>(JPos(jposName))));
    source.japaneseDictLength = dictLength;
    source.englishPos = static_cast<std::uint32_t>(POS_E_SourceToEPOSN(static_cast<POS_E_Source>(Cat(englishCategory))));
    return source;
}

// A set built over the dictionaries, with the texts of what it reported (UTF-8).
struct Built {
    AW_SET* set = nullptr;
    std::vector<Reported> reports;
    std::vector<std::string> Translations() const {
        std::vector<std::string> texts;
        for (const Reported& r : reports) texts.push_back(r.translation);
        return texts;
    }
    Built() = default;
    Built(Built&& other) noexcept : set(other.set), reports(std::move(other.reports)) { other.set = nullptr; }
    Built& operator=(Built&&) = delete;
    ~Built() { FreeTranslations(set); }
};

inline Built Build(const std::vector<Dictionary_EX>& dictionaries, const char* word, const char* japanese,
                   const DICT_SOURCE& source) {
    BasicTranslationOptions options;
    options.dictionaries = dictionaries;
    options.numeric = 2;
    Reports().clear();
    Built built;
    built.set = GetTranslations(word, Sjis(japanese), source, &options, &Collect);
    built.reports = Reports();
    Reports().clear();
    return built;
}

}  // namespace altword_test
