// The almighty-idiom lists (for each of eight punctuation characters, the almighty idioms that
// hold it before their end, with its place) and the category match of always-use entries.
#pragma once

#include "engine/linguistics/DictionaryInterfaces.h"

#include <string>
#include <vector>

// Turns idiom texts into the eight lists; the dictionary compilers store what it produces.
class AlmightyIdiomInterfaceCompilerHelper {
public:
    using List = std::vector<AlmightyIdiomEntry>;

    // Appends to the lists (callers pass empty ones): each idiom once, in table order, and
    // within an idiom each occurrence of the tag's character that is not its last byte.
    static void Compile(const std::vector<std::string>& idioms, List (&lists)[8]);
    static void IdiomsToIndex(const std::vector<std::string>& sortedIdioms, List (&lists)[8]);
    static void AddWordsToIndex(List& list, char character, const std::string& idiom);
};

// The source texts of a dictionary's entries with an almighty fine POS, each entry once.
std::vector<std::string> CollectAlmightyIdioms(const Dictionary_EX& dictionary);

// The lists built from a dictionary's entries when the interface is made.
class AlmightyIdiomInterface_Lookup : public AlmightyIdiomInterface_ {
public:
    explicit AlmightyIdiomInterface_Lookup(const Dictionary_EX& dictionary);
    using AlmightyIdiomInterface_::GetIdiomList;
    // Never null; only tags 0 to 7 are accepted.
    const std::vector<AlmightyIdiomEntry>* GetIdiomList(AlmightyIdiomListTag tag) const override;

private:
    std::vector<AlmightyIdiomEntry> fLists[8];
};

// Preposition type bits from the second feature-set text: 0 none, 1, 2, 3 both.
int GetPrepositionType(const FinePOS_EX& finePOS);
bool PrepTypesMatch(const FinePOS_EX& first, const FinePOS_EX& second);
// Whether the second fine POS belongs to the gross category of the first; only the second's
// name is examined, so the relation is not symmetric.
bool AlwaysUseCatMatch(const FinePOS_EX& first, const FinePOS_EX& second);
