/*
 * Checks how semantic text becomes atom numbers, words and flags in the slots of
 * Semantics_E_Source, and how that form converts to Dict_Semantics_E_Source, back again and into
 * printed text. Nearly every case starts from parsed text, so a change in parsing also shows up in
 * the conversion and printing tests. Atom numbers such as 198 for human are pinned by name in the
 * first test and reused when slots are compared. A short last test covers the politeness option.
 */
#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A zero ends the atoms of a slot, so the copy stops there; a slot with no free place has no zero
// and is read to the end of its array.
std::vector<unsigned short> atoms(const SemanticSlot& slot) {
    std::vector<unsigned short> list;
    for (unsigned short a : slot.atoms) {
        if (a == 0) break;
        list.push_back(a);
    }
    return list;
}

}  // namespace

TEST(SemanticAtoms, TellingRows) {
    EXPECT_EQ(gSemanticAtomDatabase_E_Source.count, 859);
    EXPECT_EQ(FindSemanticAtom("dospeak"), 151);
    EXPECT_EQ(FindSemanticAtom("human"), 198);
    EXPECT_EQ(FindSemanticAtom("personname"), 320);
    EXPECT_EQ(FindSemanticAtom("product"), 345);
    EXPECT_EQ(FindSemanticAtom("townname"), 425);
    // 858 is one below the row count of 859. An unknown name gives 0, the same value that ends a
    // slot's atom list.
    EXPECT_EQ(FindSemanticAtom("idiom_prison_fine"), 858);
    EXPECT_EQ(FindSemanticAtom("no such atom"), 0);
}

TEST(SemanticsText, EmptyOrMissingIsBlank) {
    EXPECT_TRUE(Semantics_E_Source(nullptr).IsBlank());
    Semantics_E_Source empty("");
    EXPECT_TRUE(empty.IsBlank());
    EXPECT_TRUE(Dict_Semantics_E_Source(empty).IsBlank());
}

TEST(SemanticsText, SpeakingSubjects) {
    // The slot name changes the result: after SUBJ, human puts dospeak (151) ahead of itself and
    // sets kSelRes, while the bare word stores 198 alone and no flag.
    Semantics_E_Source subject("SUBJ human");
    EXPECT_EQ(atoms(subject.slots[kSUBJ]), (std::vector<unsigned short>{151, 198}));
    EXPECT_EQ(subject.slots[kSUBJ].flags, SemanticSlot::kSelRes);
    Semantics_E_Source plain("human");
    EXPECT_EQ(atoms(plain.slots[kSUBJ]), (std::vector<unsigned short>{198}));
    EXPECT_EQ(plain.slots[kSUBJ].flags, 0);
}

TEST(SemanticsText, AtomsWordsAndSlots) {
    Semantics_E_Source eleven("0 1 10 100 120 150 160 180 190 2 20");
    auto first = atoms(eleven.slots[kSUBJ]);
    EXPECT_EQ(first.size(), 10u);
    EXPECT_EQ(first.back(), 10);  // "2"; the eleventh atom, "20", is dropped

    // Nine atoms leave one free place. The dospeak that human brings along goes in first and takes
    // it, so 198 finds no room.
    Semantics_E_Source full("SUBJ 0 1 10 100 120 150 160 180 190 human");
    EXPECT_EQ(atoms(full.slots[kSUBJ]).front(), 1);
    EXPECT_EQ(atoms(full.slots[kSUBJ]).back(), 151);  // full: human becomes dospeak and is not added again

    // A word is cut to ten characters, and a leading exclamation mark is not counted among them.
    Semantics_E_Source words("OBJ1 \"abcdefghijklmno\" \"!abcdefghijklmno\" \"third\"");
    EXPECT_STREQ(words.slots[kOBJ1].words[0], "abcdefghij");
    EXPECT_STREQ(words.slots[kOBJ1].words[1], "!abcdefghij");
    EXPECT_EQ(words.slots[kOBJ1].flags, SemanticSlot::kSelRes);

    Semantics_E_Source unknown("frobnicate");
    EXPECT_TRUE(unknown.IsBlank());
    Semantics_E_Source negated("-human +townname");
    // A minus sign stores the negated number in an unsigned short: -198 becomes 65536 - 198 =
    // 65338. A plus sign leaves the number as it is.
    EXPECT_EQ(atoms(negated.slots[kSUBJ]), (std::vector<unsigned short>{static_cast<unsigned short>(-198), 425}));

    Semantics_E_Source objects("SUBJ townname OBJ2 product");
    EXPECT_EQ(atoms(objects.slots[kOBJ2]), (std::vector<unsigned short>{345}));
    EXPECT_TRUE(objects.slots[kOBJ1].IsBlank());
}

TEST(SemanticsConversion, OneSlotSubjectBlanksTheObjects) {
    Dict_Semantics_E_Source record(Semantics_E_Source("N townname"));
    // OBJ1 is filled by hand so that the record has something to copy; the one-slot flag on the
    // subject must still leave the object slots blank after the assignment.
    record.slots[kOBJ1].atoms[0] = 198;
    record.slots[kOBJ1].flags = SemanticSlot::kSelRes;
    Semantics_E_Source working("OBJ2 human");
    working.slots[3].atoms[0] = 42;
    working = record;
    EXPECT_EQ(atoms(working.slots[kSUBJ]), (std::vector<unsigned short>{425}));
    EXPECT_EQ(working.slots[kSUBJ].flags, SemanticSlot::kOneSlot | SemanticSlot::kNounLike);
    EXPECT_TRUE(working.slots[kOBJ1].IsBlank());
    EXPECT_TRUE(working.slots[kOBJ2].IsBlank());
    EXPECT_EQ(working.slots[3].atoms[0], 42);  // the fourth slot keeps what it had

    Dict_Semantics_E_Source twoSlots(Semantics_E_Source("SUBJ human OBJ1 townname"));
    // Without the one-slot flag the objects are copied, so OBJ1 now receives 425.
    working = twoSlots;
    EXPECT_EQ(atoms(working.slots[kOBJ1]), (std::vector<unsigned short>{425}));
}

TEST(SemanticsPrinting, SlotsAndRecords) {
    EXPECT_EQ(print(GetDefaultNounSemantics()), "(((one-slot noun-like )\t))");
    EXPECT_EQ(print(GetDefaultProperNounSemantics()), "(((one-slot noun-like )\ttownname personname product ))");
    // Atoms print before words, whatever their order in the text, and a blank third slot still
    // prints as an empty pair. The one-slot defaults above print their subject only.
    Dict_Semantics_E_Source record(Semantics_E_Source("SUBJ human OBJ1 \"a\" \"b\" -townname"));
    EXPECT_EQ(print(record), "(((selres )\tdospeak human )((selres )\t-townname \"a\" \"b\" )(()\t))");
    EXPECT_FALSE(record.IsBlank());
}

TEST(Politeness, DefaultsToFormal) {
    PolitenessLevelUserOption option;
    EXPECT_EQ(option.GetPolitenessLevel(), 23);
    option.SetPolitenessLevel(PolitenessLevelUserOption::kInformal);
    EXPECT_EQ(option.GetPolitenessLevel(), 21);
}
