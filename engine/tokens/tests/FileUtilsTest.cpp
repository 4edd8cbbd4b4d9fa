/*
 * Checks the file helpers on their results and on how they report failure: by a null stream, by a
 * FileException with the errno value as its code, or by a cut name. Tests that touch the disk use
 * a fixture with a directory of their own, emptied before and removed after each test. Byte order,
 * exceptions, path joining and lock hooks need no files and run without it.
 */
#include "engine/tokens/FileUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The process id and the test name together make the directory name, so tests running side by side
// do not share files.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("fileutils-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run with the same process id would make the create tests fail.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Only builds the path; nothing is created, which lets tests name absent files.
    FFSSpec at(const std::string& name) const { return FFSSpec((dir_ / name).string()); }
    std::filesystem::path dir_;
};

}  // namespace

TEST(ByteOrder, BigEndianFields) {
    unsigned char b[4];
    EXPECT_EQ(ULONGToBuf(b, 0x12345678), 0x12345678u);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(BufToULONG(b), 0x12345678u);
    const unsigned char s[] = {0xFF, 0x01};
    // 0xFF * 256 + 0x01 = 65281, so the high byte must be taken as unsigned.
    EXPECT_EQ(BufToUSHORT(s), 65281);
    USHORTToBuf(b, 0xBEEF);
    EXPECT_EQ(b[0], 0xBE);
    EXPECT_EQ(b[1], 0xEF);
}

TEST(FileExceptions, NamesAreKeptOrCut) {
    std::string longName(2000, 'n');
    FileException e(longName.c_str(), 5);
    // 1020 characters and three dots make 1023, which leaves room for a terminator in 1024 bytes.
    EXPECT_EQ(std::string(e.Name()), std::string(1020, 'n') + "...");
    EXPECT_STREQ(FileException(nullptr, 1).Name(), "");

    errno = 28;
    try {
        FileException::ThrowLastError("disk");
    } catch (const FileException& caught) {
        // The code alone selects the derived class, so callers can catch a full disk separately.
        EXPECT_NE(dynamic_cast<const FileNoSpaceError*>(&caught), nullptr);
        EXPECT_EQ(caught.Code(), 28);
        EXPECT_STREQ(caught.Name(), "disk");
    }
    errno = 5;
    // Passing the code 0 must still throw.
    EXPECT_THROW(FileException::ThrowErrno("x", 0), FileException);
}

TEST(Paths, ConcatJoinsWithASlash) {
    EXPECT_STREQ(ConcatDirAndFileName(FFSSpec(""), "a.txt").path, "a.txt");
    EXPECT_STREQ(ConcatDirAndFileName(FFSSpec("/d"), "a.txt").path, "/d/a.txt");
    EXPECT_STREQ(ConcatDirAndFileName(FFSSpec("/d/"), "a.txt").path, "/d/a.txt");
    std::string longDir(1100, 'd');
    // A joined path is cut at 1023 characters without an error.
    EXPECT_EQ(std::strlen(ConcatDirAndFileName(FFSSpec(longDir), "x").path), 1023u);
}

// An existing file gives null, a case the caller can handle by trying another name; a missing
// directory throws with code 2.
TEST_F(FileUtilsTest, CreateRefusesExistingFilesAndReportsOtherFailures) {
    FILE* f = FCreate(at("a.dat"), "w+b");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(FCreate(at("a.dat"), "w+b"), nullptr);
    try {
        FCreate(at("missing/a.dat"), "w+b");
        FAIL();
    } catch (const FileException& e) {
        EXPECT_EQ(e.Code(), 2);
    }
}

// The first try uses the name uncut, even though "report.tma" has 10 characters and the limit is
// 8. Only numbered names are fitted: 8 less 4 for ".tma" and 1 for the digit leaves "rep".
TEST_F(FileUtilsTest, UniqueFilesCountUpAndShortenTheBaseName) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        FFSSpec path;
        FILE* stream = nullptr;
        CreateUniqueFile(path, stream, FFSSpec(dir_.string()), "report", ".tma", 8, "w");
        ASSERT_NE(stream, nullptr);
        std::fclose(stream);
        names.push_back(std::filesystem::path(path.path).filename());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"report.tma", "rep0.tma", "rep1.tma"}));

    // A double-byte character is dropped whole rather than cut in two.
    FFSSpec path;
    FILE* stream = nullptr;
    CreateUniqueFile(path, stream, FFSSpec(dir_.string()), "ab\x93\xFA", "", 4, "w");
    std::fclose(stream);
    // The second call meets the first file. Of 4 bytes the digit takes one, and the 3 left would
    // split the two-byte character, so "ab" remains.
    CreateUniqueFile(path, stream, FFSSpec(dir_.string()), "ab\x93\xFA", "", 4, "w");
    std::fclose(stream);
    EXPECT_EQ(std::filesystem::path(path.path).filename(), "ab0");
}

TEST_F(FileUtilsTest, OpeningAndSizes) {
    FILE* f = FOpenAndCreateIfNotThere(at("new.txt"), "r+");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    // Moves off the end, so the next checks show that measuring puts the stream position back.
    std::fseek(f, 2, SEEK_SET);
    EXPECT_EQ(FileSize(f, "new.txt"), 5);
    EXPECT_EQ(std::ftell(f), 2);
    std::fclose(f);
    EXPECT_EQ(FileSize(at("new.txt").path), 5);
    EXPECT_THROW(FileSize(at("absent").path), FileException);
    // The same absent file gives null here but an exception from OpenReadOnly.
    EXPECT_EQ(FOpenExisting(at("absent"), "r"), nullptr);
    EXPECT_THROW(OpenReadOnly(at("absent")), FileException);
    try {
        OpenReadWrite(at("absent"));
    } catch (const FileException& e) {
        EXPECT_EQ(e.Code(), ENOENT);
    }
    EXPECT_EQ(FDelete(at("new.txt")), 0);
}

TEST(FileLock, HooksAreCalledInPairs) {
    // Small letters note a lock acquired, capitals one about to be released.
    struct Recorder : SimpleFileLock_ {
        std::string log;
        void AcquiredReadLock() override { log += "r"; }
        void AcquiredWriteLock() override { log += "w"; }
        void AboutToReleaseReadLock() override { log += "R"; }
        void AboutToReleaseWriteLock() override { log += "W"; }
    } lock;
    lock.DoAcquiredReadLock(0);
    lock.DoReleaseReadLock();
    lock.DoAcquiredWriteLock(0);
    lock.DoReleaseWriteLock();
    EXPECT_EQ(lock.log, "rRwW");
}
