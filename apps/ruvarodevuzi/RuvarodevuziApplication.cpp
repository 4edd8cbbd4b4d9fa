#include "apps/ruvarodevuzi/RuvarodevuziApplication.h"

#include "apps/ruvarodevuzi/RuvarodevuziEvents.h"
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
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
#include <QTimer>
#include <QVBoxLayout>

RuvarodevuziApplication::RuvarodevuziApplication(appkit::AppShell& shell) : shell_(shell) {
    installHesperonViews();
    installPanelViews();
    // The panels keep their settings in this program's one working copy, so that neither
    // overwrites the other's keys when it saves.
    setPanelHostDefaults(&shell.defaults());
    const appkit::AppBundle& bundle = shell.bundle();
    ZEAppController::Setup setup{
        shell.defaults(),
        [&bundle](const QString& key) { return bundle.localizedString(key); },
        // The desktop's opener, with the address as its one argument (no shell in between).
        [](const QString& url) { QProcess::startDetached(QStringLiteral("xdg-open"), {url}); },
        [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); },
        {}};
    controller_ = std::make_unique<ZEAppController>(std::move(setup));
    controller_->documentController().setMaker([this] { return newDocumentWindow(); });
    connect(controller_.get(), &ZEAppController::bookmarksRead, this, [this](const std::vector<ZEBookmark>& bookmarks) {
        bookmarks_ = bookmarks;
        bookmarksRead_ = true;
        for (const QPointer<QMenu>& menu : bookmarkMenus_) {
            if (menu) fillBookmarks(*menu, bookmarks_);
        }
    });
    installRuvarodevuziEvents(shell.port(), *controller_);

    if (!openFiles(QCoreApplication::arguments().mid(1))) controller_->documentController().openUntitledDocument();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { controller_->applicationWillTerminate(); });
    // After the first window is up: the text server module (the event loop runs while it is
    // looked for), the bookmarks, the dictionary books.
    QTimer::singleShot(0, this, [this] { controller_->applicationDidFinishLaunching(); });
}

RuvarodevuziApplication::~RuvarodevuziApplication() {
    if (messaging::EventPort* port = messaging::EventPort::current()) removeRuvarodevuziEvents(*port);
    // The windows go before the controller whose preferences they read.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<DocumentWindow*>(window)) delete window;
    }
    prefWindow_.reset();
    urlPanel_.reset();
    // The panels are gone; the settings they used belong to the shell.
    setPanelHostDefaults(nullptr);
}

MyDocument* RuvarodevuziApplication::newDocumentWindow() {
    auto* window = new DocumentWindow(*controller_, [this](DocumentWindow& w) { addApplicationMenus(w); });
    window->show();
    window->windowDidResize();
    return &window->document();
}

void RuvarodevuziApplication::saveDocument(DocumentWindow& window, bool askName) {
    ZEAppController& app = *controller_;
    ZEDocumentFile& file = window.document().documentFile();
    // The save sheet: the four formats, the document file first; text formats end in ".txt".
    file.hooks().askSaveName = [&window, &app](const QString& proposed) -> std::optional<ZEDocumentFile::SaveChoice> {
        QStringList formats;
        for (const char* key : {"SaveFormatDocument", "SaveFormatBoth", "SaveFormatSource", "SaveFormatResult"})
            formats << app.localizedString(QString::fromLatin1(key));
        QString selected = formats.front();
        QString path = QFileDialog::getSaveFileName(&window, QString(), proposed, formats.join(QStringLiteral(";;")), &selected);
        if (path.isEmpty()) return std::nullopt;
        const int type = std::max(0, int(formats.indexOf(selected)));
        const QString suffix = type == 0 ? QStringLiteral("zrd") : QStringLiteral("txt");
        if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
        return ZEDocumentFile::SaveChoice{path, type};
    };
    file.hooks().beep = [] { QApplication::beep(); };
    const QString kept = file.path();
    if (askName) file.setPath({});
    if (!file.saveDocument(QStringLiteral("Save"), window.windowTitle().remove(QStringLiteral("[*]")))) file.setPath(kept);
    else if (file.saveType() == ZEDocumentFile::Document) window.setWindowTitle(QFileInfo(file.path()).fileName() + QStringLiteral("[*]"));
}

bool RuvarodevuziApplication::openFiles(const QStringList& arguments) {
    const QString te8 = controller_->localizedString(QStringLiteral("TE8DocumentType"));
    bool opened = false;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')) || !QFileInfo(argument).isFile()) continue;
        const QString path = QFileInfo(argument).absoluteFilePath();
        const QString type = ZEDocumentFile::typeNameForFile(path, te8);
        if (ZEDocumentFile::openTypeForTypeName(type, te8) == ZEDocumentFile::None) {
            qWarning("unsupported format");
            continue;
        }
        MyDocument* document = controller_->documentController().openUntitledDocument();
        if (!document) break;
        ZEDocumentFile& file = document->documentFile();
        if (auto* window = dynamic_cast<DocumentWindow*>(document->rowArea())) {
            ZEDocumentFile::Hooks& hooks = file.hooks();
            hooks.contentWidth = [window] { return double(window->scrollView()->viewport()->width()); };
            // A style beyond the registry's list selects the first.
            hooks.selectStyle = [window](int index) {
                window->zeStyle()->setCurrentIndex(index < window->zeStyle()->count() ? index : 0);
            };
            hooks.beep = [] { QApplication::beep(); };
            window->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
        }
        file.readFromFile(path, type, te8);
        file.doOpen();
        // A document saved with a web page shows it again.
        if (auto* window = dynamic_cast<DocumentWindow*>(document->rowArea())) loadWebPane(*window);
        opened = true;
    }
    return opened;
}

ZEPrefWindow& RuvarodevuziApplication::preferencesWindow() {
    if (!prefWindow_) {
        const appkit::AppBundle& bundle = shell_.bundle();
        prefWindow_ = std::make_unique<ZEPrefWindow>(controller_->prefController(),
                                                     [&bundle](const QString& key) { return bundle.localizedString(key); });
    }
    return *prefWindow_;
}

void RuvarodevuziApplication::showURLPanel() {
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
            fillBookmarks(*menu.addMenu(entry.title), entry.children);
        } else {
            const QString url = entry.url;
            menu.addAction(entry.title, this, [this, url] { controller_->bookmarkSelected(url); });
        }
    }
}

void RuvarodevuziApplication::addApplicationMenus(DocumentWindow& window) {
    ZEAppController& app = *controller_;
    auto text = [&app](const char* key) { return app.localizedString(QString::fromLatin1(key)); };
    QMenuBar* bar = window.menuBar();
    QAction* first = bar->actions().value(0);

    auto* file = new QMenu(text("MenuFile"), bar);
    file->addAction(text("MenuNew"), QKeySequence::New, this, [&app] { app.documentController().openUntitledDocument(); });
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
    file->addAction(text("MenuQuit"), QKeySequence::Quit, qApp, &QCoreApplication::quit);
    bar->insertMenu(first, file);

    auto* bookmarks = bar->addMenu(text("MenuBookmarks"));
    bookmarkMenus_.append(bookmarks);
    if (bookmarksRead_) fillBookmarks(*bookmarks, bookmarks_);

    QMenu* help = bar->addMenu(text("MenuHelp"));
    help->addAction(text("MenuHelpEditor"), this, [&app] { app.jumpHelp(); });
    help->addAction(text("MenuOrvantide"), this, [&app] { app.jumpOrvantide(); });
    help->addAction(text("MenuSupport"), this, [&app] { app.jumpSupport(); });
}
