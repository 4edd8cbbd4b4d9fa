// The look-up job (-w) on the sample installation: the printed-dictionary text of a word.
#include "TextEngineRun.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

namespace {

// The sample "book" also has a hidden sense, which stays out.
const char* const kBook =
    "★\rbook\rbook (n) [=books]\n    本\n    書物\n"
    "book (v) [=books, booked, booked, booking]\n  (vi)\n    予約する\n  (vt)\n    予約する\r\r";

}  // namespace

TEST(LookUpJob, PrintsEveryShownSenseOfTheWord) {
    for (bool medical : {true, false}) {
        std::vector<std::string> args{"-w", "-i", sampleStylePlist(), "-E", "book"};
        if (medical) args.insert(args.begin(), "-m");
        EngineRun run = runTextEngine(args);
        ASSERT_EQ(run.status, 0) << run.output;
        std::string output = platform::macjapanese::toUtf8(run.output);
        EXPECT_NE(output.find(std::string(">") + kBook + "<\n"), std::string::npos) << medical << output;
    }
    // A word with a hidden sense shows the others only, and names its plural (the verb, to file
    // a report, follows the noun).
    EngineRun file = runTextEngine({"-m", "-w", "-i", sampleStylePlist(), "-E", "file"});
    EXPECT_NE(platform::macjapanese::toUtf8(file.output).find(">★\rfile\rfile (n) [=files]\n    書類\r\r★"), std::string::npos)
        << file.output;
    // Words no dictionary holds give an empty text.
    EngineRun none = runTextEngine({"-m", "-w", "-i", sampleStylePlist(), "-E", "zzzz"});
    EXPECT_EQ(none.lines().front(), "><");
}

TEST(LookUpJob, TheTextGoesIntoTheResultPropertyList) {
    ScratchDir dir;
    EngineRun run = runTextEngine({"-m", "-w", "-i", sampleStylePlist(), "-E", "book", "-r", dir / "out.plist"});
    ASSERT_EQ(run.status, 0) << run.output;
    platform::PlistValue result = platform::readPlistFile(dir / "out.plist");
    const platform::PlistArray* search = result.arrayAt("Search");
    ASSERT_TRUE(search);
    ASSERT_EQ(search->size(), 1u);
    EXPECT_EQ((*search)[0].string(), kBook);
}
