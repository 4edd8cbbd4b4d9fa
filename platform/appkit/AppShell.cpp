/*
 * Builds the windowed form of the shell: it has the base class create a QApplication, then adds
 * Japanese texts for Qt's own dialogs and the window keeper. The base constructor does the rest of
 * the start and may finish early, and then neither is installed.
 */
#include "platform/appkit/AppShell.h"

#include "platform/appkit/AppLifecycle.h"
#include "platform/appkit/QtTranslations.h"
#include "platform/appkit/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace appkit {

namespace {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

AppShell::AppShell(int& argc, char** argv, const QString& summary, Instances instances)
    : FacelessShell(argc, argv, summary, instances, &makeApplication) {
    // Qt's own dialogs and menus speak the suite's language.
    if (finished()) return;
    installQtJapaneseTranslations(application());
    installWindowKeeper(application());
}

// The downcast holds because the constructor hands makeApplication to the base, so the object
// behind the reference is a QApplication.
QApplication& AppShell::application() {
    return static_cast<QApplication&>(FacelessShell::application());
}

QAction* addQuitItem(QMenu& menu, const QString& text, std::function<void()> quit) {
    if (!menu.isEmpty()) menu.addSeparator();
    QAction* item = menu.addAction(text);
    item->setObjectName(QStringLiteral("QuitItem"));
    // Ctrl+Q itself: the platform's standard key can be empty (no desktop theme).
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    item->setMenuRole(QAction::QuitRole);
    // With the item as context, the connection and the function moved into it go away together
    // with the item.
    QObject::connect(item, &QAction::triggered, item, [quit = std::move(quit)] {
        if (quit)
            quit();
        else
            requestQuit();
    });
    return item;
}

}  // namespace appkit
