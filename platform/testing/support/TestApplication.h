// The one application object of a test program, made by the first test that needs it and kept
// to the end of the process (the widgets' statics outlive the tests). Core tests ask for a
// QCoreApplication, view tests for a QApplication; the tests run on the offscreen platform.
//
// A program that holds window tests beside tests that ask for the core's object (the helpers
// of an application's core tests, say) is built with ORVANTIDE_TEST_WIDGETS: there the object
// is a QApplication whichever kind the first test asks for, so that a window test after it
// still finds one. A program without it links no widgets at all.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef ORVANTIDE_TEST_WIDGETS
#include <QApplication>
#endif

namespace testsupport {

template <class Application>
Application& testApplication() {
    static int argc = 1;
    static char name[] = "orvantide_tests";
    static char* argv[] = {name, nullptr};
    static Application* app = [] {
#ifdef ORVANTIDE_TEST_WIDGETS
        if (!Application::instance()) (void)new QApplication(argc, argv);
#else
        if (!Application::instance()) return new Application(argc, argv);
#endif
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
