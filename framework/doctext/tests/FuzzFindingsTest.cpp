// The document-converter fuzz target's seeds and findings, replayed on every test run.
#include "framework/doctext/fuzz/RtfFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, DocumentsConvert) {
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "rtf", rtffuzz::exercise);
}
