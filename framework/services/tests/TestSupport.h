// Shared by the services tests: environment overrides and a private home folder.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A fresh, empty home folder for the length of a test, so that folders the suite makes under
// "~" land there.
class TemporaryHome {
public:
    TemporaryHome() : env_("HOME", dir_.path().toStdString()) {}
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

// The event loop the child-process tests need, with widgets for the window tests (on the
// offscreen platform); made once for the whole test program.
inline QCoreApplication* testApplication() {
    static int argc = 1;
    static char name[] = "services_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QApplication(argc, argv);
    return app;
}
