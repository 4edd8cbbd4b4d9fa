/*
 * Checks the three-way merge of property lists, and the file identity and write lock used around
 * the files that hold them. The merge cases hand mergePlists a base and two changed sides, then
 * compare the merged tree and the number of conflicts reported. The second test writes one file
 * several times in a private folder and takes its identity after a write, so its steps depend on
 * their order: a comparison needs the identity taken just before.
 */
#include "platform/PlistMerge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace platform;

namespace {

// A style list as two writers of one file see it: a name and a list per style.
PlistValue styles(std::initializer_list<std::pair<const char*, PlistArray>> entries) {
    // The array keeps the order of the entries, and the cases rely on it: a renamed style is
    // recognised by its place in the list.
    PlistArray list;
    for (const auto& [name, ud] : entries)
        list.push_back(PlistValue(PlistDict{{"Name", PlistValue(name)}, {"UD", PlistValue(ud)}}));
    return PlistValue(PlistDict{{"Style", PlistValue(list)}});
}

}  // namespace

TEST(PlistMerge, KeepsWhatEachSideChanged) {
    const PlistArray none;
    const PlistArray a{PlistValue("a.eud2")}, ab{PlistValue("a.eud2"), PlistValue("b.eud2")};
    struct Case {
        const char* what;
        // In the second case the base list is a, this side has c, and the other side has a, b. The
        // first name changed here alone and the second was added there alone, so the merge gives
        // c, b with no conflict.
        PlistValue base, ours, theirs, merged;
        int conflicts;
    } const cases[] = {
        {"a rename there, a list added to here",
         styles({{"Standard", none}, {"Mine", none}}), styles({{"Standard", a}, {"Mine", none}}),
         styles({{"Standard", none}, {"Renamed", none}}), styles({{"Standard", a}, {"Renamed", none}}), 0},
        {"a name appended to one list there, the same list's first name changed here",
         styles({{"S", a}}), styles({{"S", PlistArray{PlistValue("c.eud2")}}}), styles({{"S", ab}}),
         styles({{"S", PlistArray{PlistValue("c.eud2"), PlistValue("b.eud2")}}}), 0},
        {"a style appended there", styles({{"S", none}}), styles({{"T", none}}), styles({{"S", none}, {"N", none}}),
         styles({{"T", none}, {"N", none}}), 0},
        {"both renamed the same style: this side's name", styles({{"S", none}}), styles({{"Here", none}}),
         styles({{"There", none}}), styles({{"Here", none}}), 1},
        {"nothing changed here", styles({{"S", none}}), styles({{"S", none}}), styles({{"T", a}}), styles({{"T", a}}), 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that mergePlists stores a count even when there are no conflicts.
        int conflicts = -1;
        EXPECT_EQ(mergePlists(c.base, c.ours, c.theirs, &conflicts), c.merged) << c.what;
        EXPECT_EQ(conflicts, c.conflicts) << c.what;
    }

    // Keys: one removed there and left alone here goes; one added on either side stays.
    const PlistValue base(PlistDict{{"Gone", PlistValue(1)}, {"Kept", PlistValue(2)}});
    const PlistValue ours(PlistDict{{"Gone", PlistValue(1)}, {"Kept", PlistValue(3)}, {"Here", PlistValue(true)}});
    const PlistValue theirs(PlistDict{{"Kept", PlistValue(2)}, {"There", PlistValue("x")}});
    EXPECT_EQ(mergePlists(base, ours, theirs),
              PlistValue(PlistDict{{"Kept", PlistValue(3)}, {"Here", PlistValue(true)}, {"There", PlistValue("x")}}));
}

TEST(PlistMerge, IdentityFollowsReplacingAndInPlaceWrites) {
    std::string folder = (std::filesystem::temp_directory_path() / "plist-merge-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the string must be writable and names the real
    // folder only after this call.
    ASSERT_TRUE(::mkdtemp(folder.data()));
    const std::filesystem::path file = std::filesystem::path(folder) / "a.plist";
    EXPECT_FALSE(FileIdentity::of(file).exists);
    writePlistFile(file, PlistValue(PlistDict{{"A", PlistValue(1)}}));
    const FileIdentity first = FileIdentity::of(file);
    EXPECT_TRUE(first.exists);
    // Without a write in between, the identity must stay equal, or an untouched file would look
    // changed.
    EXPECT_EQ(FileIdentity::of(file), first);
    // The same bytes written again are still another version of the file.
    writePlistFile(file, PlistValue(PlistDict{{"A", PlistValue(1)}}));
    const FileIdentity second = FileIdentity::of(file);
    EXPECT_NE(second, first);
    // Appending keeps the same file and makes it one byte longer, unlike a replacement. The
    // unnamed stream closes at the end of this statement, so the byte is written before the
    // identity is taken.
    std::ofstream(file, std::ios::app) << "\n";
    EXPECT_NE(FileIdentity::of(file), second);

    {
        // The inner scope ends the lock's life before the folder is removed.
        FileWriteLock lock(file);
        EXPECT_TRUE(lock.held());
    }
    std::filesystem::remove_all(folder);
}
