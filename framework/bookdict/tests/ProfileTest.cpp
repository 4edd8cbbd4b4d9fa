/*
 * Runs the INI-style profile functions against small files written into a temporary directory. A
 * test spits the file text, calls a read, write, enumerate or line function on the path, then
 * compares the return code, the output buffer or the whole file. The codes checked are 0 for
 * success, 1 for a key that is absent, 22 for a refused argument and ENOENT for a path that cannot
 * be opened. Each test has its own TempDir, so nothing carries over between them.
 */
#include "framework/bookdict/Profile.h"

#include "TestBooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace bookdict;
using namespace bookdict::test;

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a test reads it.
void spit(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// The buffer starts as "unchanged", so a call that leaves it untouched cannot pass for one that
// stored an empty value.
std::string get(const char* section, const char* key, const std::filesystem::path& p, int* rc = nullptr) {
    char out[64] = "unchanged";
    int r = ECGetString(section, key, nullptr, out, sizeof out, p.c_str());
    if (rc) *rc = r;
    return out;
}

}  // namespace

TEST(Profile, ReadsKeysBySectionWithoutRegardToCase) {
    TempDir dir;
    auto ini = dir.path() / "EXINFO.INI";
    spit(ini, "top=1\n# note=not a key\n\n[general]\nSRCVER = 3   \nname=first\nname=second\n  # x=y\n[Other]\nkey=v\n");
    int rc = -1;
    EXPECT_EQ(get("GENERAL", "srcver", ini, &rc), "3");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ECGetLong("GENERAL", "SRCVER", 1, ini.c_str()), 3);
    // The file has name twice; the first one wins.
    EXPECT_EQ(get("general", "name", ini), "first");
    // A null section and an empty one both mean the lines above the first header.
    EXPECT_EQ(get(nullptr, "top", ini), "1");
    EXPECT_EQ(get("", "top", ini), "1");
    EXPECT_EQ(get("general", "# note", ini, &rc), "");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(get("general", "key", ini, &rc), "");  // the next header ends the section
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(get("other", "key", ini), "v");
    char out[4];
    // With a default given, a missing section counts as success, unlike the code 1 seen above with
    // a null default.
    EXPECT_EQ(ECGetString("missing", "key", "default", out, sizeof out, ini.c_str()), 0);
    EXPECT_STREQ(out, "def");  // cut to the buffer, always terminated
    EXPECT_EQ(ECGetLong("GENERAL", "absent", 7, ini.c_str()), 7);
    EXPECT_EQ(ECGetString("a", "", nullptr, out, sizeof out, ini.c_str()), 22);
    EXPECT_EQ(ECGetString("a", "k", nullptr, nullptr, 4, ini.c_str()), 22);
    EXPECT_EQ(ECGetString("a", "k", nullptr, out, sizeof out, (dir.path() / "none").c_str()), ENOENT);
}

TEST(Profile, OverlongLinesAreCutNotSplit) {
    TempDir dir;
    auto ini = dir.path() / "long.ini";
    // The tail of an overlong line must never pass for a key of its own.
    spit(ini, "[s]\nlong=" + std::string(600, 'x') + "hidden=1\nafter=2\n");
    EXPECT_EQ(get("s", "hidden", ini), "");
    EXPECT_EQ(get("s", "after", ini), "2");
    char out[1024];
    ASSERT_EQ(ECGetString("s", "long", nullptr, out, sizeof out, ini.c_str()), 0);
    // The limit counts the whole line, and "long=" uses five of its characters, so the value gets
    // the rest.
    EXPECT_EQ(std::strlen(out), kProfileLineMax - 5);
}

TEST(Profile, WritesKeysInPlace) {
    TempDir dir;
    auto ini = dir.path() / "w.ini";
    // The last line has no newline; adding a key to [last] must supply one, or "z=9" and "n=-42"
    // would run together.
    spit(ini, "[first]\na=1\nkey=a long old value\n\n[middle]\nm=1\n[last]\nz=9");
    // The key is found whatever its case, but the line is rewritten with the caller's spelling.
    ASSERT_EQ(ECSetString("first", "KEY", "short", ini.c_str()), 0);
    ASSERT_EQ(ECSetString("middle", "added", "x", ini.c_str()), 0);
    ASSERT_EQ(ECSetLong("last", "n", -42, ini.c_str()), 0);
    ASSERT_EQ(ECSetString("new", "k", "v", ini.c_str()), 0);
    EXPECT_EQ(slurp(ini), "[first]\na=1\nKEY=short\n\n[middle]\nm=1\nadded=x\n[last]\nz=9\nn=-42\n\n[new]\nk=v\n");
    EXPECT_EQ(ECGetLong("last", "n", 0, ini.c_str()), -42);

    auto fresh = dir.path() / "fresh.ini";
    ASSERT_EQ(ECSetString("GENERAL", "SRCVER", "2", fresh.c_str()), 0);
    EXPECT_EQ(slurp(fresh), "\n[GENERAL]\nSRCVER=2\n");
    EXPECT_EQ(ECSetString("s", "", "v", fresh.c_str()), 22);
    EXPECT_EQ(ECSetString("s", "k", "v", (dir.path() / "no/such/dir.ini").c_str()), ENOENT);

    std::vector<std::string> sections;
    ASSERT_EQ(ECEnumSections(ini.c_str(), sections), 0);
    EXPECT_EQ(sections, (std::vector<std::string>{"first", "middle", "last", "new"}));
    EXPECT_EQ(ECEnumSections((dir.path() / "none").c_str(), sections), ENOENT);
}

TEST(Profile, ReadLineSkipsBlankAndCommentLines) {
    TempDir dir;
    auto ini = dir.path() / "r.ini";
    spit(ini, "\n   \n# c\n  value = 1  \n");
    std::FILE* f = std::fopen(ini.c_str(), "r");
    char line[8];
    ASSERT_EQ(ReadLine(line, sizeof line, f), 0);
    EXPECT_STREQ(line, "value =");
    ASSERT_EQ(ReadLine(line, sizeof line, f), 0);
    // The cut-off " 1" is dropped, not returned as a line. End of file gives 0 and an empty
    // string, which a real line cannot be, as blank ones are skipped.
    EXPECT_STREQ(line, "");
    std::fclose(f);
}
