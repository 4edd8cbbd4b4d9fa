/*
 * Checks where the suite's paths lead and who may use the files and folders it creates. The
 * environment variables are set before each call that depends on them, and permissions are read
 * back from the file system.
 */
#include "platform/Paths.h"
#include "platform/testing/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

using testsupport::ScopedEnv;

// Only whole leading components are mapped: "/Library/..." goes under the root, while
// "/LibraryX/file" comes back unchanged, as do "/tmp" and relative paths.
TEST(Paths, InstallPathsResolveUnderTheRoot) {
    ScopedEnv root("ORVANTIDE_ROOT", "/srv/orv");
    ScopedEnv home("HOME", "/home/tester");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/Library/Application Support/X/Path.plist", "/srv/orv/Library/Application Support/X/Path.plist"},
        {"/Applications/Tool.app", "/srv/orv/Applications/Tool.app"},
        {"~/Library/Preferences/a.plist", "/home/tester/Library/Preferences/a.plist"},
        {"~", "/home/tester"},
        {"/tmp/source.txt", "/tmp/source.txt"},
        {"relative/file", "relative/file"},
        {"/LibraryX/file", "/LibraryX/file"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveInstallPath(c.in), c.out) << c.in;
}

// The fallback differs between builds, so the test only asks that it is not empty and not the root
// used above.
TEST(Paths, RootFallsBackToTheBuildRoot) {
    ScopedEnv root("ORVANTIDE_ROOT", nullptr);
    EXPECT_FALSE(installationRoot().empty());
    EXPECT_NE(installationRoot(), "/srv/orv");
}

TEST(Paths, TempFilesArePrivateAndUnique) {
    auto a = makeTempFile("orv-", ".txt");
    auto b = makeTempFile("orv-", ".txt");
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(a.path.extension(), ".txt");
    // The mask drops the file type bits and leaves the permissions; the descriptor comes back
    // open, so the test closes it and removes the file itself.
    struct stat st {};
    ASSERT_EQ(::fstat(a.fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(a.fd);
    ::close(b.fd);
    std::filesystem::remove(a.path);
    std::filesystem::remove(b.path);
}

TEST(Paths, RuntimeDirectoryIsPrivate) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto base = std::filesystem::temp_directory_path() / ("rt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    ScopedEnv xdg("XDG_RUNTIME_DIR", base.c_str());
    auto dir = runtimeDirectory();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(dir.c_str(), 0755);
    // The mode is checked again on a later call: a directory opened up to 0755 is refused with an
    // error.
    EXPECT_THROW(runtimeDirectory(), std::system_error);
    std::filesystem::remove_all(base);
}
