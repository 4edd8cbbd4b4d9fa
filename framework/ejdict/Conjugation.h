// The inflected forms of an English word: irregular forms from the conjugation dictionary,
// regular ones built from the headword's entry by spelling rules.
#pragma once

#include "framework/ejdict/DictionaryLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ejdict {

// Form codes of the form lists.
enum FormCode : std::uint8_t {
    kFormSingular = 1, kFormPlural, kFormPositive, kFormComparative, kFormSuperlative,
    kFormBase, kFormThirdPerson, kFormPast, kFormPastParticiple, kFormPresentParticiple
};

struct ConjugationForm {
    std::uint8_t code;
    std::string text;
    bool operator==(const ConjugationForm&) const = default;
};

// The steps, for the tests and the front.
int SrchKatuyo(const std::string& key, std::string& text);
int ProcessKatuyo(const std::string& text, std::vector<ConjugationForm>& forms);
// The next headword candidate from `firstRule` on: the rule used (0: none) and its
// part-of-speech bits (1 noun, 2 adjective, 4 verb).
int GetOriginalForm(const std::string& word, std::string& candidate, int firstRule, int* rule, int* bits);
// Regular forms of a headword entry (its joined records).
std::vector<ConjugationForm> RegularForms(const std::string& entry);
std::vector<ConjugationForm> readFormList(Handle list, unsigned long size);

// Joined conjugation texts are cut to whole forms within this many bytes.
constexpr std::size_t kMaxKatuyoText = 2047;

}  // namespace ejdict
