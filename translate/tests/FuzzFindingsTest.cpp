// The style-document fuzz target's seeds and findings, replayed on every test run.
#include "translate/fuzz/StyleXmlFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, StyleDocumentsRead) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "style");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(stylexmlfuzz::exercise(bytes.data(), bytes.size()));
    }
}
