// The main program of every test executable: the tests run against the staged sample
// installation, with a home folder of their own and no display, however they are started.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("ORVANTIDE_ROOT", ORVANTIDE_TEST_ROOT, 1);
    ::setenv("HOME", ORVANTIDE_TEST_HOME, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef ORVANTIDE_TEST_QUICK_EXIT
    // A program whose tests leave threads of the application object running ends here, without
    // running the libraries' tear-down under those threads.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    return result;
}
