// The one application object of a test program, made by the first test that needs it and kept
// to the end of the process (the widgets' statics outlive the tests). Core tests ask for a
// QCoreApplication, view tests for a QApplication; the tests run on the offscreen platform.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace testsupport {

template <class Application>
Application& testApplication() {
    static int argc = 1;
    static char name[] = "orvantide_tests";
    static char* argv[] = {name, nullptr};
    static Application* app = [] {
        if (!Application::instance()) return new Application(argc, argv);
        auto* existing = dynamic_cast<Application*>(Application::instance());
        if (!existing) {
            std::fputs("the test program already has an application object of another kind\n",
                       stderr);
            std::abort();
        }
        return existing;
    }();
    return *app;
}

}  // namespace testsupport
