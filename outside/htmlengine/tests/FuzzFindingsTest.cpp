// The page fuzz target's seeds and findings, replayed on every test run.
#include "outside/htmlengine/fuzz/HtmlPageFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, PagesTranslateOrAreRefused) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "pages");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(htmlpagefuzz::exercise(bytes.data(), bytes.size()));
    }
}
