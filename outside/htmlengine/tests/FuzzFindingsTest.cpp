// The page fuzz target's seeds and findings, replayed on every test run.
#include "outside/htmlengine/fuzz/HtmlPageFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, PagesTranslateOrAreRefused) {
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "pages", htmlpagefuzz::exercise);
}
