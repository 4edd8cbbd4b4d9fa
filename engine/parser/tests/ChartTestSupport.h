// Sentences and small in-memory dictionaries for the chart-building tests.
#pragma once

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/parser/MissingWordServices.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"
#include "engine/parser/tests/TestWords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline void loadWords(Sentence& sentence, const std::vector<PreparsedWord>& words) {
    sentence.SetPreparsedWords(words, {}, {}, 0);
}

// A fine POS of the given category with one paraphrase.
inline FinePOS_EX addFinePOS(const Dictionary_EX& dictionary, const std::string& headword, const char* category,
                             const std::string& japanese = "x") {
    Entry_EX entry = MakeOrCreateEntry(dictionary, headword);
    FinePOS_EX finePOS = entry.CreateNewFinePOS();
    finePOS.SetFinePOS(FindPOS_E_Source(category));
    finePOS.CreateNewParaphrase().SetCookedTranslation(japanese);
    return finePOS;
}

// A fine POS of the given category whose first feature set holds the feature letters (none when
// they are empty).
inline FinePOS_EX addFeaturedWord(const Dictionary_EX& dictionary, const std::string& headword, const char* category,
                                  const char* features) {
    FinePOS_EX finePOS = addFinePOS(dictionary, headword, category);
    if (*features) {
        FeatureSets_E_Source sets;
        sets.Set(0, features);
        finePOS.SetFeatureSets(sets);
    }
    return finePOS;
}

inline Dictionary_EX_Temporary makeDictionary(std::uint16_t id) {
    Dictionary_EX_Temporary dictionary;
    dictionary.SetID(id);
    return dictionary;
}

// A sentence of the words with its chart over the dictionary; savedParses above 1 selects
// full-forest mode.
inline std::unique_ptr<Sentence> chartOver(const Dictionary_EX& dictionary, const std::string& text,
                                           std::uint16_t speed = 10, std::uint16_t savedParses = 1) {
    auto sentence = std::make_unique<Sentence>();
    sentence->fSpeedLevel = speed;
    sentence->SetMaxSavedParses(savedParses);
    loadWords(*sentence, makeWords(text));
    CBeforeParse(sentence.get(), nullptr, nullptr, false, dictionary);
    return sentence;
}

// Records the row behind every synthesised entry: its cooked translation becomes
// "row|translation".
inline bool recordingSetFromRow(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                                const char* translation, const char* row) {
    if (!BuiltInMissingWordServices().setFromRow(finePOS, paraphrase, word, translation, row)) return false;
    paraphrase.SetCookedTranslation(std::string(row) + "|" + translation);
    return true;
}

// Takes every unknown word for a generic noun, so chart tests see one entry per word.
inline void genericNounEntries(std::vector<Paraphrase_EX>* out, const char* word, bool capitalisedOnly,
                               const Dictionary<Entry_EX>& dictionary) {
    if (capitalisedOnly) return;
    FinePOS_EX finePOS = MakeOrCreateEntry(dictionary, word).CreateNewFinePOS();
    Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    GetMissingWordServices().setFromRow(finePOS, paraphrase, word, "zxqUSE_SURFACE_FORM", "N_GENERIC");
    out->push_back(paraphrase);
}

class RecordingRows : public ::testing::Test {
protected:
    void SetUp() override {
        MissingWordServices services;
        services.setFromRow = &recordingSetFromRow;
        services.createEntries = &genericNounEntries;
        SetMissingWordServices(services);
    }
    void TearDown() override { SetMissingWordServices(BuiltInMissingWordServices()); }
};

// The cooked translations of a cell's entries, in order.
inline std::vector<std::string> cellTranslations(const Sentence& sentence, std::size_t row, std::size_t last) {
    std::vector<std::string> texts;
    const PCHART_CELL& cell = sentence.Cell(row, last);
    for (std::uint16_t k = 0; k < cell.count; ++k) {
        const FinePOS_EX& finePOS = sentence.fFinePOSTable.at(cell.entries[k].finePOSIndex);
        auto it = finePOS.GetParaphraseIterator();
        texts.push_back(it.IsAtEnd() ? std::string() : (*it).GetCookedTranslation());
    }
    return texts;
}

// The rows of a cell's synthesised entries, in order.
inline std::vector<std::string> cellRows(const Sentence& sentence, std::size_t row, std::size_t last) {
    std::vector<std::string> rows;
    for (const auto& text : cellTranslations(sentence, row, last)) rows.push_back(text.substr(0, text.find('|')));
    return rows;
}
