// The main program of every test executable: the tests run against the staged sample
// installation, with a home folder of their own, a runtime folder of their own and no display,
// however they are started; and none of them reaches an address outside the machine, in its
// own process or in the programs it starts (platform/testing/netguard).
#include "platform/testing/netguard/NetGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The process registry, event sockets and other per-session files of the programs a test starts
// live under XDG_RUNTIME_DIR. Test programs run side by side (ctest -j, several build trees of
// one user), so each gets a folder of its own, which neither meets the others' programs nor
// the user's session. A test that needs another one sets its own over it.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "orvantide-test-run-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {  // mkdtemp makes it 0700
            std::perror("cannot create the tests' runtime folder");
            std::exit(1);
        }
        path_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    // Only by the process that made it: a test's forked child that ends through exit() leaves it.
    void remove() {
        if (::getpid() != owner_ || path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    pid_t owner_ = ::getpid();
};

// Fails the test during which a connection to an address outside the machine was attempted.
class NoOutsideConnections : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { before_ = orvantideNetGuardAttempts(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::size_t after = orvantideNetGuardAttempts();
        if (after <= before_) return;
        // The attempts themselves, which a program the test started may have written where
        // nobody reads.
        std::string attempts;
        std::ifstream log(std::getenv("ORVANTIDE_TEST_NETWORK_LOG"));
        std::size_t n = 0;
        for (std::string line; std::getline(log, line); ++n)
            if (n >= before_) attempts += "\n  " + line;
        ADD_FAILURE() << "the test tried to reach outside the machine:" << attempts;
    }

private:
    std::size_t before_ = 0;
};

// Every program the tests start gets the guard too.
void guardChildren(const std::filesystem::path& runtime) {
    ::setenv("ORVANTIDE_TEST_NETWORK_LOG", (runtime / "outside-connections.log").c_str(), 1);
    std::string preload = ORVANTIDE_TEST_NETGUARD;
    if (const char* old = std::getenv("LD_PRELOAD"); old && *old) preload += std::string(":") + old;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    // A sanitized program wants its runtime first among the preloaded libraries.
    std::string asan = "verify_asan_link_order=0";
    if (const char* old = std::getenv("ASAN_OPTIONS"); old && *old) asan = std::string(old) + ":" + asan;
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
}


// The installation the tests run against, made from the sample installation before each test run
// (the fixture testroot.Make); a program run by hand makes it when it is missing.
void makeTestRootWhenMissing() {
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(ORVANTIDE_TEST_ROOT) / "Library", ec)) return;
    const char* args[] = {ORVANTIDE_TEST_ROOT_PYTHON, ORVANTIDE_TEST_ROOT_MAKER, ORVANTIDE_TEST_SAMPLE_ROOT,
                          ORVANTIDE_TEST_ROOT, nullptr};
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, const_cast<char* const*>(args), environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot make the tests' installation root %s\n", ORVANTIDE_TEST_ROOT);
        std::exit(1);
    }
}

// The programs a test program started and left running end with it. A web engine's helper
// processes outlive a program that ends without tearing the engine down; they would keep the
// test's output open, and ctest would wait for them until its timeout.
void endLeftoverChildren() {
    std::map<pid_t, std::vector<pid_t>> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent) children[parent].push_back(static_cast<pid_t>(std::stol(name)));
    }
    std::vector<pid_t> pending{::getpid()};
    std::vector<pid_t> leftovers;
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        for (const pid_t child : children[pid]) {
            leftovers.push_back(child);
            pending.push_back(child);
        }
    }
    for (const pid_t pid : leftovers) ::kill(pid, SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    makeTestRootWhenMissing();
    ::setenv("ORVANTIDE_ROOT", ORVANTIDE_TEST_ROOT, 1);
    ::setenv("HOME", ORVANTIDE_TEST_HOME, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrivateRuntimeFolder runtime;
    guardChildren(runtime.path());
    ::testing::InitGoogleTest(&argc, argv);
    // Before the printer, so that the test that reached out is reported as failed.
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new NoOutsideConnections);
    if (printer) listeners.Append(printer);
    const int result = RUN_ALL_TESTS();
    endLeftoverChildren();
    runtime.remove();
#ifdef ORVANTIDE_TEST_QUICK_EXIT
    // A program whose tests leave threads of the application object running ends here, without
    // running the libraries' tear-down under those threads.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    return result;
}
