/*
 * Indexes a dictionary's idioms by the punctuation marks inside them, so that code standing at a
 * mark in a text can get the idioms that might contain it. The index is built once, at
 * construction: idioms are collected, sorted, then listed under each of eight marks with the
 * mark's position. A look-up turns the first character of the text into a tag and returns that
 * tag's list. The functions at the end are separate from the index and compare fine POS by
 * category and preposition type.
 */
#include "engine/linguistics/AlmightyIdioms.h"

#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/WordLists.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using Tag = AlmightyIdiomInterface_::AlmightyIdiomListTag;

namespace {

// Full-width and typographic variants share the tag of their ASCII mark. The numbers must agree
// with CharOf, which picks the character each list is filled by.
int tagOf(wchar_t c) {
    switch (c) {
    case 0x002E: case 0xFF0E: return 0;
    case 0x003F: case 0xFF1F: return 1;
    case 0x0021: case 0xFF01: return 2;
    case 0x002D: case 0xFF0D: case 0x2022: case 0x2023: return 3;
    case 0x0022: case 0xFF02: case 0x201C: case 0x201D: return 4;
    case 0x0027: case 0xFF07: case 0x2018: case 0x2019: case 0x02BC: case 0xFF40: return 5;
    case 0x0029: case 0xFF09: return 6;
    case 0x005D: case 0xFF3D: return 7;
    default: return c >= 0x2010 && c <= 0x2015 ? 3 : -1;
    }
}

using ascii_letters::startsWith;

}  // namespace

char AlmightyIdiomInterface_::CharOf(AlmightyIdiomListTag tag) {
    unsigned index = static_cast<unsigned>(tag);
    return index < 8 ? kTagCharacters[index] : 0;
}

// Reads only the first character, so an empty string, like any unlisted character, gives null. The
// text itself must not be null.
const std::vector<AlmightyIdiomEntry>* AlmightyIdiomInterface_::GetIdiomList(const wchar_t* text) const {
    int tag = tagOf(text[0]);
    return tag < 0 ? nullptr : GetIdiomList(static_cast<Tag>(tag));
}

// Appends to the lists without clearing them, and each list keeps the sorted order.
void AlmightyIdiomInterfaceCompilerHelper::Compile(const std::vector<std::string>& idioms, List (&lists)[8]) {
    std::vector<std::string> sorted = idioms;
    SortInitialStringTable(sorted);
    IdiomsToIndex(sorted, lists);
}

void AlmightyIdiomInterfaceCompilerHelper::IdiomsToIndex(const std::vector<std::string>& sortedIdioms,
                                                         List (&lists)[8]) {
    for (const std::string& idiom : sortedIdioms)
        for (int tag = 0; tag < 8; ++tag)
            AddWordsToIndex(lists[tag], AlmightyIdiomInterface_::CharOf(static_cast<Tag>(tag)), idiom);
}

// An idiom is listed once per inner occurrence: for "a.m." and '.', offset 1 is listed, while
// offset 3 is the last byte and ends the loop.
void AlmightyIdiomInterfaceCompilerHelper::AddWordsToIndex(List& list, char character, const std::string& idiom) {
    // A character that ends the idiom ends the sentence with it, so only inner ones are listed.
    for (std::size_t at = idiom.find(character); at != std::string::npos && at + 1 < idiom.size();
         at = idiom.find(character, at + 1))
        list.push_back({idiom, static_cast<std::uint32_t>(at)});
}

std::vector<std::string> CollectAlmightyIdioms(const Dictionary_EX& dictionary) {
    std::vector<std::string> idioms;
    for (auto entries = dictionary.GetEntryIterator_start(); !entries.IsAtEnd(); ++entries) {
        Entry_EX entry = *entries;
        for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
            // One matching fine POS is enough; the break keeps an entry from being collected
            // twice.
            if ((*it).GetIdiomType() == eIdiomAlmighty) {
                idioms.push_back(entry.GetSrcText());
                break;
            }
        }
    }
    return idioms;
}

AlmightyIdiomInterface_Lookup::AlmightyIdiomInterface_Lookup(const Dictionary_EX& dictionary) {
    AlmightyIdiomInterfaceCompilerHelper::Compile(CollectAlmightyIdioms(dictionary), fLists);
}

const std::vector<AlmightyIdiomEntry>* AlmightyIdiomInterface_Lookup::GetIdiomList(AlmightyIdiomListTag tag) const {
    unsigned index = static_cast<unsigned>(tag);
    if (index >= 8) throw std::out_of_range("an almighty-idiom list tag is 0 to 7");
    // Points into this object, so it must not outlive it.
    return &fLists[index];
}

// Builds a two-bit value from the fourth and fifth characters of feature text 1: "00010" gives 1,
// "00001" gives 2, "00011" gives 3. Text too short gives 0.
int GetPrepositionType(const FinePOS_EX& finePOS) {
    FeatureSets_E_Source sets = finePOS.GetFeatureSets();
    const char* text = sets.Get(1);
    std::size_t length = std::strlen(text);
    int type = 0;
    if (length >= 4 && text[3] == '1') type |= 1;
    if (length >= 5 && text[4] == '1') type |= 2;
    return type;
}

// 0 and 3 match everything, so only 1 against 2 fails.
bool PrepTypesMatch(const FinePOS_EX& first, const FinePOS_EX& second) {
    int a = GetPrepositionType(first), b = GetPrepositionType(second);
    return a == b || a == 0 || b == 0 || a == 3 || b == 3;
}

// Not symmetric: the first argument counts by its gross category, the second by its category name.
bool AlwaysUseCatMatch(const FinePOS_EX& first, const FinePOS_EX& second) {
    POS_E_Source firstCode = first.GetFinePOS();
    unsigned secondCode = second.GetFinePOS();
    std::int16_t gross = FindGrossEPOS(firstCode);
    if (secondCode >= kFirstIntermediateCategory) return false;
    const char* name = POS_E_SourceName(secondCode);
    if (!name) return false;
    switch (gross) {
    case 27: return startsWith(name, "N");
    case 28: return startsWith(name, "V");
    case 29: return startsWith(name, "ADJ");
    case 31: return std::strcmp(name, "PP") == 0;
    case 32: return startsWith(name, "ADV");
    case 33: return startsWith(name, "PREP") && PrepTypesMatch(first, second);
    case 34: return std::strcmp(name, "CONJ") == 0;
    default: return false;
    }
}
