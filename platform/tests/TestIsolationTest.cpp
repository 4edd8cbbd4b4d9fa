// What keeps the tests on this machine: the guard every test program and the programs it starts
// carry, and the installation the tests run against.
#include "platform/testing/netguard/NetGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netdb.h>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a child whose attempts go to a log of its own (the test's own log would fail
// this test); answers the child's exit status and that log.
std::pair<int, std::string> inChild(int (*body)()) {
    const std::string log = std::filesystem::temp_directory_path() / ("netguard-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(log);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("ORVANTIDE_TEST_NETWORK_LOG", log.c_str(), 1);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(log);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(log);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

int connectTo(const char* ip, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    ::inet_pton(AF_INET, ip, &address.sin_addr);
    errno = 0;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    return result == 0 ? 0 : error;
}

}  // namespace

TEST(TestIsolation, AnAttemptToLeaveTheMachineFailsAndIsWrittenDown) {
    // An address of the world, and a name of the world: refused at once, each written down.
    const auto [status, log] = inChild([] {
        if (connectTo("192.0.2.7", 443) != ENETUNREACH) return 1;
        addrinfo* found = nullptr;
        if (::getaddrinfo("www.example.org", "80", nullptr, &found) != EAI_NONAME) return 2;
        // This machine stays open: nothing listens on the discard port, so it is refused there.
        if (connectTo("127.0.0.1", 9) != ECONNREFUSED) return 3;
        if (::getaddrinfo("localhost", "80", nullptr, &found) != 0) return 4;
        ::freeaddrinfo(found);
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_NE(log.find("a connection to 192.0.2.7:443"), std::string::npos) << log;
    EXPECT_NE(log.find("a lookup of the name www.example.org"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    // And the programs the tests start carry the guard.
    const char* preload = std::getenv("LD_PRELOAD");
    ASSERT_NE(preload, nullptr);
    EXPECT_NE(std::string(preload).find("netguard"), std::string::npos) << preload;
}

// The sample installation names the maker's sites, preset feeds and search sites on the web; the
// tests' installation names none but this machine, and gives the applications a "hosts" file.
TEST(TestIsolation, TheTestsInstallationNamesNoAddressOfTheWorld) {
    const std::filesystem::path root = std::getenv("ORVANTIDE_ROOT");
    const std::regex address(R"(https?://([A-Za-z0-9.-]+))");
    const std::regex kept(R"(127\..*|localhost|www\.apple\.com|www\.w3\.org|schemas\..*|purl\..*|ns\.adobe\.com)");
    int files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string suffix = it->path().extension().string();
        if (!it->is_regular_file() || (suffix != ".plist" && suffix != ".html" && suffix != ".desktop")) continue;
        ++files;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator m(text.begin(), text.end(), address), end; m != end; ++m)
            EXPECT_TRUE(std::regex_match((*m)[1].str(), kept)) << it->path() << ": " << (*m)[0];
    }
    EXPECT_GT(files, 20);
    std::ifstream hosts(root / "Applications/Hesperon.localized/hosts");
    std::string line;
    ASSERT_TRUE(std::getline(hosts, line));
    EXPECT_EQ(line, "http://127.0.0.1:9");
}
