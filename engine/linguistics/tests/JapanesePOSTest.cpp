/*
 * Pins down the Japanese part-of-speech codes and their mappings to names, external numbers, user
 * dictionary identifiers and gross classes. Codes index the name table, and 0 doubles as the
 * answer for "not found" in the lookups, so tests go through JposNamed to notice a misspelt name.
 */
#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/pos_j_target.h"

#include <gtest/gtest.h>

namespace {

POS_J_Target JposNamed(const char* name) {
    POS_J_Target code = FindPOS_J_Target(name);
    EXPECT_NE(code, 0) << name;
    return code;
}

}  // namespace

TEST(JapanesePOS, NameTable) {
    EXPECT_EQ(gTargetPOSDatabase.count, 353);
    EXPECT_STREQ(POS_J_TargetName(0), "<<BAD>>");
    EXPECT_STREQ(POS_J_TargetName(1), "<<UNKNOWN>>");
    EXPECT_STREQ(POS_J_TargetName(352), "S");
    // Codes run from 0 to 352; the first one beyond gives null.
    EXPECT_EQ(POS_J_TargetName(353), nullptr);
    EXPECT_EQ(JposNamed("N"), 134);
    EXPECT_EQ(JposNamed("Vsu"), 194);
}

TEST(JapanesePOS, ExternalNumbers) {
    EXPECT_EQ(JPOSStrToN(JposNamed("VCr")), 37);
    EXPECT_EQ(JPOSStrToN(JposNamed("DUMMY_gawo")), 2);
    EXPECT_EQ(JPOSStrToN(JposNamed("AuxWill")), 2);
    EXPECT_EQ(JPOSStrToN(JposNamed("Nom")), 0);
    EXPECT_EQ(JPOSStrToN(JposNamed("NAzero")), 174);
    EXPECT_EQ(JPOSNToStr(37), JposNamed("VCr"));
    EXPECT_EQ(JPOSNToStr(1), 0);
    // DUMMY_gawo and AuxWill share the number 2, and the way back gives 0 instead of choosing one
    // of them.
    EXPECT_EQ(JPOSNToStr(2), 0);
    EXPECT_EQ(JPOSNToStr(999), 0);
}

TEST(JapanesePOS, UserDictionaryIdentifiers) {
    EXPECT_EQ(JPOSIDFromStr(":ADJ"), 1);
    EXPECT_EQ(JPOSIDFromStr(":CONJ"), 63);
    // The leading colon belongs to the identifier.
    EXPECT_EQ(JPOSIDFromStr("ADJ"), 0);
    EXPECT_STREQ(JPOSStrFromID(10), "ADJDAdecn");
    EXPECT_EQ(POS_J_TargetFromJPOSID(47), JposNamed("N"));
    for (JPOSID id = 1; id <= 63; ++id) EXPECT_NE(POS_J_TargetFromJPOSID(id), 0) << id;
}

TEST(JapanesePOS, GrossClasses) {
    const std::pair<const char*, int> cases[] = {
        {"VADJcr", 3}, {"VCk", 2}, {"NAno", 3}, {"N", 1}, {"N1", 6}, {"Nom_ha", 5},
        {"PostPwith", 5}, {"ADV", 4}, {"AuxWill", 6}, {"ADJTAck", 3}, {"Acc", 5},
    };
    for (auto [name, gross] : cases) EXPECT_EQ(FindGrossJPOS(JposNamed(name)), gross) << name;
}
