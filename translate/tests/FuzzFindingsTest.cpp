// The style-document fuzz target's seeds and findings, replayed on every test run.
#include "translate/fuzz/StyleXmlFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, StyleDocumentsRead) {
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "style", stylexmlfuzz::exercise);
}
