/*
 * Checks that the factory picks the reader by the bytes of the file and leaves no descriptor
 * behind. Each test counts the open descriptors first, opens files held in memory and compares the
 * count afterwards, so a leak shows as a difference whether the file was accepted or refused.
 */
#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/tests/DictFileFixture.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace dictfile;
using namespace dictfile::testing;

TEST(CompiledDictionaryFactory, EachFormatOpensWithItsOwnReader) {
    int before = openDescriptors();
    {
        Dictionary_EX d50 = OpenCompiledDictionaryInAppropriateFormat(MemoryFile(Build<Format50>(Parse(kSampleSource))));
        Dictionary_EX d40 = OpenCompiledDictionaryInAppropriateFormat(MemoryFile(Build<Format40>(Parse(kSampleSource))));
        EXPECT_NE(dynamic_cast<DictionaryRep_EX_50Compiled*>(d50.GetRep()), nullptr);
        EXPECT_NE(dynamic_cast<DictionaryRep_EX_40Compiled*>(d40.GetRep()), nullptr);
        EXPECT_EQ(openDescriptors(), before + 2);  // one descriptor per dictionary, no duplicate left
    }
    // The inner scope has destroyed both dictionaries by now, and their descriptors must be gone
    // with them.
    EXPECT_EQ(openDescriptors(), before);
}

TEST(CompiledDictionaryFactory, AFileOfNeitherFormatClosesBothDescriptors) {
    int before = openDescriptors();
    std::vector<unsigned char> text(200, 'x');
    EXPECT_THROW(OpenCompiledDictionaryInAppropriateFormat(MemoryFile(text)), CorruptDictionary);
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
