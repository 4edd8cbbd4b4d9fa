/*
 * Ties one application controller to the windows, panels and menus around it. The constructor
 * builds the controller, gives it its callbacks and the event handlers, and only then opens the
 * files named or an untitled document; the remaining start-up work is queued for the event loop.
 * Each document window gets its menus through a callback to addApplicationMenus. Bookmarks reach a
 * menu when it is made or when they arrive, whichever is later, with bookmarksRead_ telling the
 * two cases apart. The destructor takes down what uses the controller before the controller itself
 * goes.
 */
#include "apps/ruvarodevuzi/RuvarodevuziApplication.h"

#include "apps/ruvarodevuzi/RuvarodevuziEvents.h"
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/views/DocumentFileViews.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/UserDictionaryQuestion.h"
#include "apps/ruvarodevuzi/views/WebPane.h"
#include "apps/ruvarodevuzi/views/ZEPrefWindow.h"

#include "framework/panels/PanelHostDefaults.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/views/HesperonViews.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

RuvarodevuziApplication::RuvarodevuziApplication(appkit::AppShell& shell) : shell_(shell) {
    installHesperonViews();
    installPanelViews();
    // The panels keep their settings in this program's one working copy, so that neither
    // overwrites the other's keys when it saves.
    setPanelHostDefaults(&shell.defaults());
    // The string lookup below keeps a reference to this bundle, so the shell has to outlive the
    // controller.
    const appkit::AppBundle& bundle = shell.bundle();
    ZEAppController::Setup setup{
        shell.defaults(),
        [&bundle](const QString& key) { return bundle.localizedString(key); },
        // The desktop's opener, with the address as its one argument (no shell in between).
        [](const QString& url) { QProcess::startDetached(QStringLiteral("xdg-open"), {url}); },
        [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); },
        {}};
    controller_ = std::make_unique<ZEAppController>(std::move(setup));
    // Set before the first document is opened at the end of this constructor, because new
    // documents get their window through this callback.
    controller_->documentController().setMaker([this] { return newDocumentWindow(); });
    controller_->setUserDictionaryQuestion([this](const QString& word, int style, const ZEAppController::MissingUserDictionary& missing) {
        askToCreateUserDictionary(QApplication::activeWindow(), *controller_, word, style, missing);
    });
    connect(controller_.get(), &ZEAppController::bookmarksRead, this, [this](const std::vector<ZEBookmark>& bookmarks) {
        bookmarks_ = bookmarks;
        bookmarksRead_ = true;
        // Windows opened before the bookmarks arrived have an empty menu, which is filled now. A
        // menu whose window has closed reads as null and is skipped.
        for (const QPointer<QMenu>& menu : bookmarkMenus_) {
            if (menu) fillBookmarks(*menu, bookmarks_);
        }
    });
    installRuvarodevuziEvents(shell.port(), *controller_);

    // mid(1) drops the program name. The untitled document is opened only when no argument led to
    // a document, so the user starts with a window either way.
    if (!openFiles(QCoreApplication::arguments().mid(1))) controller_->documentController().openUntitledDocument();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { controller_->applicationWillTerminate(); });
    // After the first window is up: the text server module (the event loop runs while it is
    // looked for), the bookmarks, the dictionary books.
    QTimer::singleShot(0, this, [this] { controller_->applicationDidFinishLaunching(); });
}

RuvarodevuziApplication::~RuvarodevuziApplication() {
    // The event handlers hold a reference to the controller, so they are taken off the port first;
    // there may be no current port by now.
    if (messaging::EventPort* port = messaging::EventPort::current()) removeRuvarodevuziEvents(*port);
    // The windows go before the controller whose preferences they read. They are picked out
    // first: a window takes its own top-level widgets (the rows' menus) with it.
    QList<QPointer<DocumentWindow>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* document = qobject_cast<DocumentWindow*>(window)) windows.append(document);
    // A window that went along with an earlier one has become null in its QPointer, and deleting
    // null does nothing.
    for (const QPointer<DocumentWindow>& window : windows) delete window.data();
    // This window was built on the controller's preference controller, so it is destroyed here,
    // while controller_ still exists.
    prefWindow_.reset();
    urlPanel_.reset();
    // The panels are gone; the settings they used belong to the shell.
    setPanelHostDefaults(nullptr);
}

MyDocument* RuvarodevuziApplication::newDocumentWindow() {
    // No member keeps the window: it is found again through the document's row area, or among the
    // top-level widgets at shutdown.
    auto* window = new DocumentWindow(*controller_, [this](DocumentWindow& w) { addApplicationMenus(w); });
    window->show();
    window->windowDidResize();
    // A document made for a file reads it; any other takes what is pending for it.
    if (!openingFile_) openPendingRequests(window->document());
    return &window->document();
}

void RuvarodevuziApplication::saveDocument(DocumentWindow& window, bool askName) {
    ZEDocumentFile& file = window.document().documentFile();
    const QString kept = file.path();
    // Save As works by clearing the path, so that the file has no name to save under. The old path
    // is kept aside and put back if the save does not succeed, so a cancelled Save As leaves the
    // document tied to its former file.
    if (askName) file.setPath({});
    // "[*]" is Qt's placeholder for the modified mark. It is cut from a copy of the title, so
    // "Report[*]" is passed on as "Report" and the window's own title stays as it was.
    if (!file.saveDocument(QStringLiteral("Save"), window.windowTitle().remove(QStringLiteral("[*]")))) file.setPath(kept);
    else if (file.saveType() == ZEDocumentFile::Document) window.setWindowTitle(QFileInfo(file.path()).fileName() + QStringLiteral("[*]"));
}

void RuvarodevuziApplication::quit() {
    // A changed document asks first; its answer goes on closing the others (and ends the
    // application after the last).
    for (MyDocument* document : controller_->documentController().documents()) {
        auto* window = dynamic_cast<DocumentWindow*>(document->rows().rowArea());
        if (window && document->isDocumentEdited()) {
            window->raise();
            // Only the first changed document is asked about in this pass, and nothing has been
            // closed yet. The return matters: going on would put up several questions at once or
            // close documents before the answer.
            askToClose(*window, *document, true);
            return;
        }
    }
    // Reached only when the loop met no changed document window, so everything can be told to
    // close together.
    zelkoPostNotification(QString::fromLatin1(ZEAllCloseNotification));
}

bool RuvarodevuziApplication::openFiles(const QStringList& arguments) {
    bool opened = false;
    for (const QString& argument : arguments) {
        // Options and paths that are not existing files are passed over without a message; the
        // remaining arguments are still tried.
        if (argument.startsWith(QLatin1Char('-')) || !QFileInfo(argument).isFile()) continue;
        // While this is set, newDocumentWindow leaves pending requests alone, so they are not put
        // into a document that is about to be filled from a file. It covers just the opening call
        // and is cleared before the result is checked, so a failed open does not leave it set.
        openingFile_ = true;
        MyDocument* document = openDocumentAtPath(*controller_, QFileInfo(argument).absoluteFilePath());
        openingFile_ = false;
        if (!document) continue;
        // A document saved with a web page shows it again.
        if (auto* window = dynamic_cast<DocumentWindow*>(document->rows().rowArea())) loadWebPane(*window);
        opened = true;
    }
    return opened;
}

ZEPrefWindow& RuvarodevuziApplication::preferencesWindow() {
    // Built on first use and then kept, so later calls return the same window.
    if (!prefWindow_) {
        const appkit::AppBundle& bundle = shell_.bundle();
        prefWindow_ = std::make_unique<ZEPrefWindow>(controller_->prefController(),
                                                     [&bundle](const QString& key) { return bundle.localizedString(key); });
    }
    return *prefWindow_;
}

void RuvarodevuziApplication::showURLPanel() {
    // The panel is built once and afterwards only hidden and shown, so the field still holds the
    // last address typed.
    if (!urlPanel_) {
        urlPanel_ = std::make_unique<QDialog>();
        urlPanel_->setWindowTitle(controller_->localizedString(QStringLiteral("URLPanelTitle")));
        auto* column = new QVBoxLayout(urlPanel_.get());
        urlField_ = new QLineEdit(urlPanel_.get());
        urlField_->setMinimumWidth(360);
        column->addWidget(urlField_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, urlPanel_.get());
        column->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            // The panel is hidden before the address is acted on, so it is out of the way of
            // whatever that opens. Its text stays readable because hiding destroys nothing.
            urlPanel_->hide();
            controller_->actionURLOK(urlField_->text());
        });
        connect(buttons, &QDialogButtonBox::rejected, urlPanel_.get(), &QDialog::hide);
    }
    urlPanel_->show();
    urlPanel_->raise();
    urlPanel_->activateWindow();
}

void RuvarodevuziApplication::fillBookmarks(QMenu& menu, const std::vector<ZEBookmark>& entries) {
    for (const ZEBookmark& entry : entries) {
        if (entry.folder) {
            // A folder becomes a submenu filled by the same method, to whatever depth the entries
            // have; an empty folder gives an empty submenu.
            fillBookmarks(*menu.addMenu(entry.title), entry.children);
        } else {
            // The address is copied into the action, which can be triggered long after the entries
            // passed in have been replaced.
            const QString url = entry.url;
            menu.addAction(entry.title, this, [this, url] { controller_->bookmarkSelected(url); });
        }
    }
}

void RuvarodevuziApplication::addApplicationMenus(DocumentWindow& window) {
    ZEAppController& app = *controller_;
    auto text = [&app](const char* key) { return app.localizedString(QString::fromLatin1(key)); };
    QMenuBar* bar = window.menuBar();
    // The window's first existing menu, before which the File menu is inserted. On an empty bar
    // this is null, and insertMenu then appends.
    QAction* first = bar->actions().value(0);

    // The bar owns this menu, so the actions that capture the window by reference disappear
    // together with it.
    auto* file = new QMenu(text("MenuFile"), bar);
    file->addAction(text("MenuNew"), QKeySequence::New, this, [&app] { app.documentController().openUntitledDocument(); });
    file->addAction(text("MenuOpen"), QKeySequence::Open, this, [this, &window, &app] {
        showOpenPanel(&window, app, [this](const QString& path) { openFiles({path}); });
    });
    file->addAction(text("MenuOpenURL"), this, &RuvarodevuziApplication::showURLPanel);
    file->addAction(text("MenuOpenTemplate"), this, [&app] { app.actionOpenTemplate(); });
    file->addSeparator();
    file->addAction(text("MenuSave"), QKeySequence::Save, this, [this, &window] { saveDocument(window, false); });
    file->addAction(text("MenuSaveAs"), QKeySequence::SaveAs, this, [this, &window] { saveDocument(window, true); });
    file->addAction(text("MenuClose"), QKeySequence::Close, &window, &QWidget::close);
    file->addAction(text("MenuCloseAll"), this,
                    [] { zelkoPostNotification(QString::fromLatin1(ZEAllCloseNotification)); });
    file->addSeparator();
    // The print command's items carry the print type as tag.
    QMenu* print = file->addMenu(text("MenuPrint"));
    for (const auto& [key, tag] : {std::pair{"MenuPrintPage", 0}, std::pair{"MenuPrintBoth", 1},
                                   std::pair{"MenuPrintSource", 2}, std::pair{"MenuPrintResult", 3}})
        print->addAction(text(key), &window, [&window, tag] { window.document().printDocument(tag); });
    file->addSeparator();
    file->addAction(text("MenuPreferences"), this, [this] { preferencesWindow().showPreference(); });
    file->addAction(text("MenuManager"), this, [&app] { app.menuManager(); });
    file->addSeparator();
    file->addAction(text("MenuQuit"), QKeySequence::Quit, this, &RuvarodevuziApplication::quit);
    bar->insertMenu(first, file);

    auto* bookmarks = bar->addMenu(text("MenuBookmarks"));
    // The list holds weak pointers: a closed window leaves a null entry behind, which the
    // bookmarksRead handler skips.
    bookmarkMenus_.append(bookmarks);
    // Before the bookmarks have been read the menu stays empty, and the handler set up in the
    // constructor fills it later.
    if (bookmarksRead_) fillBookmarks(*bookmarks, bookmarks_);

    QMenu* help = bar->addMenu(text("MenuHelp"));
    help->addAction(text("MenuHelpEditor"), this, [&app] { app.jumpHelp(); });
    help->addAction(text("MenuOrvantide"), this, [&app] { app.jumpOrvantide(); });
    help->addAction(text("MenuSupport"), this, [&app] { app.jumpSupport(); });
}
