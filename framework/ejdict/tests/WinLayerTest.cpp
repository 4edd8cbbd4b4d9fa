/*
 * Exercises the Windows-style calls the engine runs on: movable memory blocks, named shared
 * blocks, Shift-JIS character classes, path splitting and file handling. The cases are
 * independent, but the named blocks live in a table that outlasts a single call, so that case
 * empties it at both ends. The file case works in its own folder, where each step relies on the
 * files left by the step before.
 */
#include "framework/ejdict/MbcClass.h"
#include "framework/ejdict/WinFile.h"
#include "framework/ejdict/WinMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace ejdict;

TEST(WinLayer, MovableBlocksZeroFillAndGrow) {
    Handle h = GlobalAlloc(GMEM_ZEROINIT, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 8u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0);
    // The non-zero fill lets the checks after growth tell the kept bytes 0 to 7 from the added
    // bytes 8 to 63, which must read zero.
    std::memset(p, 0xAB, 8);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_ZEROINIT), h);
    // Locked again because growing may move the bytes even though the handle stays the same; the
    // earlier pointer must not be reused.
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(p[7], 0xAB);
    for (int i = 8; i < 64; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GetHandleSize(h), 64u);
    DisposeHandle(h);
}

TEST(WinLayer, NamedBlockTableHoldsTenAndRefusesLargerReuse) {
    // Blocks left by earlier code would take up slots and make the loop fail before it has filled
    // the table.
    DeleteFileMapping();
    void* first[kNamedBlockCount];
    for (int i = 0; i < kNamedBlockCount; ++i) {
        std::string name = "SM_TEST" + std::to_string(i);
        first[i] = CreateFileMapping(nullptr, nullptr, 0, 0, 16, name.c_str());
        ASSERT_NE(first[i], nullptr);
        EXPECT_NE(MapViewOfFile(first[i]), nullptr);
    }
    // With the table full a new name gets null, while a name already present still gets its
    // existing block.
    EXPECT_EQ(CreateFileMapping(nullptr, nullptr, 0, 0, 16, "SM_ELEVENTH"), nullptr);
    EXPECT_EQ(CreateFileMapping(nullptr, nullptr, 0, 0, 16, "SM_TEST3"), first[3]);
    // Asking for 8 bytes is met by the existing 16-byte block; asking for 17 is refused.
    EXPECT_EQ(CreateFileMapping(nullptr, nullptr, 0, 0, 8, "SM_TEST3"), first[3]);
    // A block never comes back smaller than asked for.
    EXPECT_EQ(CreateFileMapping(nullptr, nullptr, 0, 0, 17, "SM_TEST3"), nullptr);
    // The refusal leaves the error code at 0, so callers have to test the returned pointer.
    EXPECT_EQ(GetLastError(), 0u);
    DeleteFileMapping();
    EXPECT_NE(CreateFileMapping(nullptr, nullptr, 0, 0, 32, "SM_ELEVENTH"), nullptr);
    DeleteFileMapping();
}

TEST(WinLayer, CharacterClasses) {
    // Trail byte 0x7F is unused in Shift-JIS, so the distance to hiragana changes there: 0x8341 to
    // 0x82A0 is 0xA1, but 0x8380 to 0x82DE is 0xA2.
    EXPECT_EQ(_mbctohira(0x8380), 0x82DEu);  // ム to む
    EXPECT_EQ(_mbctohira(0x8394), 0x8394u);  // ヴ stays
    EXPECT_EQ(_mbctohira(0x8341), 0x82A0u);  // ア to あ
    // The result is one half-width byte with no room for a voicing mark, so ガ and が both give the
    // plain ｶ.
    EXPECT_EQ(_mbctombb(0x834B), 0xB6u);     // ガ to ｶ
    EXPECT_EQ(_mbctombb(0x82AA), 0xB6u);     // が to ｶ
    EXPECT_EQ(_mbctombb(0x82CF), 0xCAu);     // ぱ to ﾊ
    EXPECT_EQ(_mbctombb(0x889F), 0x889Fu);   // 亜 stays
    EXPECT_EQ(_mbctombb(0x8868), 0xB3u);
    EXPECT_EQ(_mbctombb(0x8140), 0x20u);
    EXPECT_EQ(_mbctombb(0x8250), 0x31u);     // full-width 1
    EXPECT_EQ(_mbctombb(0x8260), 0x41u);     // full-width A
    EXPECT_EQ(_mbctombb(0x815B), 0xB0u);     // ー to ｰ
    EXPECT_EQ(_mbctombb(0x817C), 0x2Du);     // － to -
    EXPECT_EQ(_mbctombb(0x818F), 0x5Cu);     // ￥
    EXPECT_EQ(_mbctombb(0x8394), 0xB3u);     // ヴ to ｳ
    EXPECT_EQ(_mbctombb(0x829F), 0xA7u);     // ぁ to ｧ
    EXPECT_EQ(_mbctombb(0x8167), 0x8167u);   // “ stays
    EXPECT_EQ(_mbctombb(0x839F), 0x839Fu);   // Greek stays
    EXPECT_EQ(_ismbcprint(0xF040), 0);
    EXPECT_EQ(_ismbcprint(0x8140), 1);
    EXPECT_EQ(_ismbcprint(0x41), 1);
    EXPECT_EQ(_ismbcprint(0x7F), 0);
    EXPECT_EQ(_ismbcprint(0x81AD), 0);       // unassigned in its row
    // A lead byte comes back as its own value, not as 1, so test the result for non-zero.
    EXPECT_EQ(_ismbblead(0x81), 0x81u);
    EXPECT_EQ(_ismbblead(0xA0), 0u);
    // 0x7F is no valid trail byte, and 0x80 is the next one that is.
    EXPECT_EQ(_ismbclegal(0x817F), 0);
    EXPECT_EQ(_ismbclegal(0x8180), 1);
    EXPECT_EQ(_ismbchira(0x8868), 1);
    EXPECT_EQ(_ismbcl1(0x889F), 1);
    EXPECT_EQ(_ismbcl2(0x989F), 1);
    EXPECT_EQ(_ismbcl1(0x989F), 0);
    EXPECT_EQ(o_toupper('a'), static_cast<unsigned>('A'));
    EXPECT_EQ(_isprint(0x7F), 0u);
}

TEST(WinLayer, SplitPath) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/udic", "/a/b/", "udic", ""},
        {"/a/b/u.dic", "/a/b/", "u", ".dic"},
        {"udic", "", "udic", ""},
        {"c:\\x\\y.z.w", "c:\\x\\", "y.z", ".w"},
        {"/a.b/c", "/a.b/", "c", ""},
    };
    for (const auto& c : cases) {
        char drive[8], folder[64], name[64], ext[64];
        // The drive part stays empty, so "c:" remains in the folder. The extension starts at the
        // last dot of the name: "y.z.w" splits into "y.z" and ".w", while the dot in "/a.b/c"
        // belongs to the folder.
        _splitpath(c.path, drive, folder, name, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(WinLayer, FileOperations) {
    std::string dir = std::string(ORVANTIDE_BINARY_DIR) + "/ejdict-winfile";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    char temp[1024];
    // The call also creates the file, which the copy below needs as its source.
    ASSERT_NE(GetTempFileName(dir.c_str(), "ix3", 0, temp), 0u);
    EXPECT_EQ(std::string(temp).rfind(dir + "/ix3", 0), 0u);
    std::string target = dir + "/target";
    EXPECT_EQ(CopyFile(temp, target.c_str(), 0), 1);
    // A third argument of 1 forbids replacing an existing target, so the same copy now fails.
    EXPECT_EQ(CopyFile(temp, target.c_str(), 1), 0);
    EXPECT_EQ(MoveFile(temp, target.c_str()), 0);  // the target is in the way
    EXPECT_EQ(DeleteFile(target.c_str()), 1);
    EXPECT_EQ(MoveFile(temp, target.c_str()), 1);
    // The move took the file away from its old name, so nothing is left to delete.
    EXPECT_EQ(DeleteFile(temp), 0);
    FSSpec spec;
    // -43 is the classic Mac OS code for a file that was not found.
    EXPECT_EQ(FullPath2FSp(&spec, (dir + "/none").c_str()), -43);
    EXPECT_EQ(FullPath2FSp(&spec, target.c_str()), 0);
    char full[1024];
    EXPECT_EQ(FSp2FullPath(&spec, full), static_cast<int>(target.size()));
    std::snprintf(spec.path, sizeof spec.path, "%s/made", dir.c_str());
    EXPECT_EQ(CreateFile(&spec, 0, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(dir + "/made"));
    std::filesystem::remove_all(dir);
}
