// The main program of every test executable: the tests run against the staged sample
// installation, with a home folder of their own, a runtime folder of their own and no display,
// however they are started.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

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

private:
    std::filesystem::path path_;
    pid_t owner_ = ::getpid();
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORVANTIDE_ROOT", ORVANTIDE_TEST_ROOT, 1);
    ::setenv("HOME", ORVANTIDE_TEST_HOME, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrivateRuntimeFolder runtime;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    runtime.remove();
#ifdef ORVANTIDE_TEST_QUICK_EXIT
    // A program whose tests leave threads of the application object running ends here, without
    // running the libraries' tear-down under those threads.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    return result;
}
