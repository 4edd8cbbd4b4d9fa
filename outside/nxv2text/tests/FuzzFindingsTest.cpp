// The document-converter fuzz target's seeds and findings, replayed on every test run.
#include "outside/nxv2text/fuzz/RtfFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, DocumentsConvert) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "rtf");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(rtffuzz::exercise(bytes.data(), bytes.size()));
    }
}
