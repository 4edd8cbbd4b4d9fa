#include "platform/appkit/AppShell.h"

#include "platform/appkit/QtTranslations.h"

#include <QApplication>

namespace appkit {

namespace {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

AppShell::AppShell(int& argc, char** argv, const QString& summary, Instances instances)
    : FacelessShell(argc, argv, summary, instances, &makeApplication) {
    // Qt's own dialogs and menus speak the suite's language.
    if (!finished()) installQtJapaneseTranslations(application());
}

QApplication& AppShell::application() {
    return static_cast<QApplication&>(FacelessShell::application());
}

}  // namespace appkit
