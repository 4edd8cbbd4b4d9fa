#include "platform/appkit/AppShell.h"

#include <QApplication>

namespace appkit {

namespace {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

AppShell::AppShell(int& argc, char** argv, const QString& summary)
    : FacelessShell(argc, argv, summary, &makeApplication) {}

QApplication& AppShell::application() {
    return static_cast<QApplication&>(FacelessShell::application());
}

}  // namespace appkit
