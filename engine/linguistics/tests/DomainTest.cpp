/*
 * Pins the numbering of the domain names, the layout and limits of the domain bit set, and the
 * printed form of sets and weights. Names are indices into one table, sets hold those indices as
 * bits, and printing turns the bits back into names.
 */
#include "engine/linguistics/DomainID.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(DomainNames, IdentifiersAreTableIndices) {
    EXPECT_EQ(gDomainIDNameDBase().Find("technical"), 1);
    EXPECT_EQ(gDomainIDNameDBase().Find("legal"), 28);
    EXPECT_EQ(gDomainIDNameDBase().Find("medical"), 32);
    EXPECT_EQ(gDomainIDNameDBase().Find("41"), 41);
    EXPECT_EQ(gDomainIDNameDBase().Find("co_occurrence8"), 79);
    EXPECT_EQ(gDomainIDNameDBase().Count(), 80);
}

TEST(DomainIDSet, PrintsItsDomainsInIdentifierOrder) {
    DomainIDSet set;
    EXPECT_FALSE(set.Any());
    EXPECT_EQ(print(set), "()");
    set.Set(1);
    EXPECT_EQ(print(set), "(technical )");
    set.Set(79);
    EXPECT_EQ(print(set), "(technical co_occurrence8 )");
    DomainIDSet legalMedical;
    // Set in descending order on purpose: printing follows the identifiers, not the order of
    // insertion.
    legalMedical.Set(32);
    legalMedical.Set(28);
    EXPECT_EQ(print(legalMedical), "(legal medical )");
    EXPECT_EQ(print(set | legalMedical), "(technical legal medical co_occurrence8 )");
}

TEST(DomainIDSet, BitsAndLimits) {
    DomainIDSet set;
    set.Set(1);
    set.Set(33);
    set.Set(80);
    // Identifier n is bit n - 1: 33 gives bit 32, the lowest of the second word, and 80 gives bit
    // 79, which is bit 15 of the third.
    EXPECT_EQ(set.Words()[0], 1u);
    EXPECT_EQ(set.Words()[1], 1u);
    EXPECT_EQ(set.Words()[2], 1u << 15);
    EXPECT_TRUE(set.Test(80));
    // The name table ends at 79, so 80 is valid in a set but prints as its number.
    EXPECT_EQ(print(set), "(technical military 80 )");
    set.Clear(33);
    EXPECT_FALSE(set.Test(33));
    EXPECT_THROW(set.Set(0), std::out_of_range);
    EXPECT_THROW(set.Set(81), std::out_of_range);
    EXPECT_THROW(set.Test(81), std::out_of_range);
    const std::uint32_t words[3] = {1, 1, 1u << 15};
    EXPECT_EQ(DomainIDSet(words).Words()[2], 1u << 15);
}

TEST(DomainWeightInfoRecord, PrintsNameAndWeight) {
    EXPECT_EQ(print(DomainWeightInfoRecord{32, 40}), "(medical, 40)");
    EXPECT_EQ(print(DomainWeightInfoRecord{28, 0}), "(legal, 0)");
}
