/*
 * Connects an editor document to the dialogs and windows used for its files: opening, saving,
 * progress while reading, and the question before closing. attachDocumentFileViews fills the hooks
 * of the document's file object, so that object can ask for a save name or show progress without
 * knowing the widgets, and it installs a guard on the window. A close of a changed document is
 * stopped by the guard, which puts the question; saving leaves the closing to the document, while
 * discarding marks the guard and closes again. The guard and the progress panel are found later by
 * object name among the window's direct children.
 */
#include "apps/ruvarodevuzi/views/DocumentFileViews.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/DocumentImport.h"
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The position in this list is the number of the format: it is passed to saveFormatExtension and
// returned in SaveChoice. The order must therefore stay in step with the save types of
// ZEDocumentFile.
const char* const kSaveFormats[] = {"SaveFormatDocument", "SaveFormatBoth", "SaveFormatSource", "SaveFormatResult"};

// "[*]" is the place where Qt shows the mark for a changed window. It has to be taken out before
// the title is used in a question or as a file name.
QString titleOf(const QMainWindow& window) { return window.windowTitle().remove(QStringLiteral("[*]")); }

// Stands between the window and its close: a changed document asks first.
class CloseGuard : public QObject {
public:
    // The window is the parent, so the guard goes with it and the reference to the window stays
    // valid. guardOf finds the guard by the object name set here.
    CloseGuard(QMainWindow& window, MyDocument& document) : QObject(&window), window_(window), document_(document) {
        setObjectName(QStringLiteral("closeGuard"));
    }

    // Returning false lets an event go its normal way. For a changed document the close is ignored
    // and swallowed, so the window stays. A second attempt while the question is open is stopped
    // too, but no second question appears.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::Close) return false;
        if (closing_ || !document_.isDocumentEdited()) return false;
        event->ignore();
        if (!question_) askToClose(window_, document_, false);
        return true;
    }

    QMainWindow& window_;
    MyDocument& document_;
    // The message box deletes itself when it closes, and this pointer then becomes null, so a
    // later close can ask again after a Cancel.
    QPointer<QMessageBox> question_;
    bool closing_ = false;  // the user chose not to save: the next close goes through
};

CloseGuard* guardOf(QMainWindow& window) {
    // The class has no meta-object of its own for findChild to search by. The lookup therefore
    // goes by name, and the cast confirms the type; a window without a guard gives null.
    return dynamic_cast<CloseGuard*>(window.findChild<QObject*>(QStringLiteral("closeGuard"), Qt::FindDirectChildrenOnly));
}

}  // namespace

// CustomizeWindowHint switches off the usual title bar hints, so the panel offers no close button.
// It is shown and hidden by the showProgress hook alone.
ZEBarberPanel::ZEBarberPanel(const QString& text, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("barberPanel"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(text, this));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("barberBar"));
    // The range 0 to 1 keeps the bar at rest. The hook changes it to 0 to 0, which Qt draws as a
    // running bar, and back again.
    bar_->setRange(0, 1);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(260);
    column->addWidget(bar_);
}

// Only the document format has an extension of its own; the three text formats share "txt".
QString saveFormatExtension(int tag) { return tag == ZEDocumentFile::Document ? QStringLiteral("zrd") : QStringLiteral("txt"); }

// The sheet is returned without being shown, so the caller can run it and decide how long it
// lives. An empty folder means the one the user was in last.
QFileDialog* makeSaveSheet(QWidget* parent, ZEAppController& app, const QString& proposed, const QString& folder) {
    auto* sheet = new QFileDialog(parent, QString(), folder.isEmpty() ? app.lastFolder() : folder);
    sheet->setObjectName(QStringLiteral("saveSheet"));
    sheet->setOption(QFileDialog::DontUseNativeDialog);
    sheet->setAcceptMode(QFileDialog::AcceptSave);
    sheet->setFileMode(QFileDialog::AnyFile);
    QStringList formats;
    for (const char* key : kSaveFormats) formats << app.localizedString(QString::fromLatin1(key));
    sheet->setNameFilters(formats);
    // The format choice: its extension is the one a name without extension gets.
    auto formatChanged = [sheet, formats](const QString& filter) {
        // An unknown filter gives index -1, which is raised to 0 and so counts as the document
        // format. The second filter has index 1 and gives "txt".
        sheet->setDefaultSuffix(saveFormatExtension(std::max(0, int(formats.indexOf(filter)))));
    };
    QObject::connect(sheet, &QFileDialog::filterSelected, sheet, formatChanged);
    sheet->selectNameFilter(formats.front());
    // filterSelected reports choices made by the user, not the selection made by the line above.
    // The suffix for the first format is therefore set directly.
    formatChanged(formats.front());
    sheet->selectFile(proposed);
    return sheet;
}

// Returns at once with the panel already open; the callback runs later, once for each chosen file,
// and not at all if the user cancels. The panel deletes itself on closing, so the returned pointer
// must not be kept beyond that.
QFileDialog* showOpenPanel(QWidget* parent, ZEAppController& app, std::function<void(const QString& path)> open,
                           const QString& folder) {
    auto* panel = new QFileDialog(parent, QString(), folder.isEmpty() ? app.lastFolder() : folder);
    panel->setObjectName(QStringLiteral("openPanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The kinds the readers take (ZEDocumentFile::typeNameForFile), all of them first.
    struct Kind {
        const char* key;
        const char* patterns;
    };
    static const Kind kinds[] = {{"OpenFormatDocument", "*.zrd *.te6"}, {"OpenFormatText", "*.txt *.text"},
                                 {"OpenFormatRtf", "*.rtf"},            {"OpenFormatWord", "*.doc *.docx"},
                                 {"OpenFormatPdf", "*.pdf"}};
    QStringList all, filters;
    for (const Kind& kind : kinds) {
        all << QString::fromLatin1(kind.patterns);
        // QFileDialog reads the patterns from the parentheses. Passing both texts to one arg call
        // keeps a percent sign in the first from being taken as a place for the second.
        filters << QStringLiteral("%1 (%2)").arg(app.localizedString(QString::fromLatin1(kind.key)), QString::fromLatin1(kind.patterns));
    }
    filters.prepend(QStringLiteral("%1 (%2)").arg(app.localizedString(QStringLiteral("OpenFormatAll")), all.join(u' ')));
    panel->setNameFilters(filters);
    // The application object is captured by reference and has to outlive the panel. The folder is
    // remembered once, from the first file, before any file is opened.
    QObject::connect(panel, &QFileDialog::filesSelected, panel, [&app, open = std::move(open)](const QStringList& files) {
        if (!files.isEmpty()) app.rememberFolder(files.front());
        for (const QString& file : files) open(file);
    });
    panel->open();
    return panel;
}

ZEBarberPanel* barberPanelOf(QMainWindow& window) {
    return window.findChild<ZEBarberPanel*>(QStringLiteral("barberPanel"), Qt::FindDirectChildrenOnly);
}

// Gives null both for a window without a guard and when no question is open.
QMessageBox* closeQuestionOf(QMainWindow& window) {
    CloseGuard* guard = guardOf(window);
    return guard ? guard->question_.data() : nullptr;
}

void askToClose(QMainWindow& window, MyDocument& document, bool closeAll) {
    CloseGuard* guard = guardOf(window);
    // With nothing to lose the window is closed without a question. The guard lets this close
    // through, because the document is not edited.
    if (!guard || !document.isDocumentEdited()) {
        window.close();
        return;
    }
    ZEAppController& app = document.app();
    auto* question = new QMessageBox(QMessageBox::Warning, titleOf(window),
                                     app.localizedString(QStringLiteral("SaveChangesQuestion")).arg(titleOf(window)),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window);
    question->setObjectName(QStringLiteral("closeQuestion"));
    question->setInformativeText(app.localizedString(QStringLiteral("SaveChangesInfo")));
    question->setDefaultButton(QMessageBox::Save);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Registered before the box opens, so that a close arriving in the meantime finds the question
    // and does not put another.
    guard->question_ = question;
    QPointer<QMainWindow> target(&window);
    // The window is the context of the connection, so nothing runs once it is destroyed. The box
    // itself still exists while finished is being sent, so its plain pointer can be used here.
    QObject::connect(question, &QMessageBox::finished, &window, [question, target, guard, &document, closeAll] {
        if (!target) return;
        // Escape and closing the box count as Cancel, so they end in the default branch.
        switch (question->standardButton(question->clickedButton())) {
            case QMessageBox::Save:
                // The document closes itself once it is saved (and goes on closing the others).
                document.documentFile().saveDocumentWithDelegate(
                    closeAll ? QStringLiteral("_documentController:shouldClose:closeAllContext:")
                             : QStringLiteral("_document:shouldClose:contextInfo:"),
                    titleOf(*target));
                break;
            case QMessageBox::Discard:
                // The document is still edited at this point. Without the mark the guard would
                // stop the coming close and ask the same question again.
                guard->closing_ = true;
                // After the question has gone: until then it still holds the window.
                QMetaObject::invokeMethod(target, [target, closeAll] {
                    if (target) target->close();
                    // Posted after the close, so that the round through the open documents can go
                    // on with the next one.
                    if (closeAll) zelkoPostNotification(QString::fromLatin1(ZEAllCloseNotification));
                }, Qt::QueuedConnection);
                break;
            default:
                // Cancelled: the document stays, and so does the application it would end.
                document.setTerminateFlag(false);
                break;
        }
    });
    // open() returns at once and the answer is handled in the lambda above. A caller must not take
    // the return of askToClose to mean that the window has closed.
    question->open();
}

// Has to run before askToClose can put its question, since without the guard that function closes
// the window directly.
void attachDocumentFileViews(QMainWindow& window, MyDocument& document) {
    ZEAppController& app = document.app();
    auto* panel = new ZEBarberPanel(app.localizedString(QStringLiteral("ProgressReading")), &window);
    panel->hide();

    // This is a reference to the document's own hooks, so each assignment below takes effect
    // there.
    ZEDocumentFile::Hooks& hooks = document.documentFile().hooks();
    QPointer<QMainWindow> target(&window);
    hooks.contentWidth = [target] {
        auto* scroll = target ? target->findChild<QScrollArea*>() : nullptr;
        // The visible width of the first scroll area in the window; 800 is used if the window is
        // gone or has none.
        return scroll ? double(scroll->viewport()->width()) : 800.0;
    };
    // A style beyond the registry's list selects the first.
    hooks.selectStyle = [target](int index) {
        auto* styles = target ? target->findChild<QComboBox*>() : nullptr;
        // With five styles an index of 7 selects the first one. The first combo box found in the
        // window is taken for the list of styles.
        if (styles) styles->setCurrentIndex(index < styles->count() ? index : 0);
    };
    hooks.showProgress = [panel](bool shown) {
        if (shown) {
            panel->barberBar()->setRange(0, 0);  // running, without a known end
            panel->show();
            panel->raise();
        } else {
            panel->barberBar()->setRange(0, 1);
            panel->hide();
        }
    };
    hooks.beep = [] { QApplication::beep(); };
    hooks.importer = [&document](ZEDocumentFile::OpenType type, const QString& path) {
        // PDF has a reader of its own; every other type goes to the text import.
        if (type == ZEDocumentFile::Pdf) document.documentImport().doOpenPdf(path);
        else document.documentImport().doOpenText(path);
    };
    // An empty result means that nothing is to be saved: the window is gone, the user cancelled or
    // no file was chosen. exec() blocks until the answer is there, and the sheet is deleted on
    // leaving.
    hooks.askSaveName = [target, &app, &document](const QString& proposed) -> std::optional<ZEDocumentFile::SaveChoice> {
        if (!target) return std::nullopt;
        // A document read from a file is saved beside it; any other where the user last was.
        const QString path = document.documentFile().path();
        std::unique_ptr<QFileDialog> sheet(makeSaveSheet(target, app, proposed, path.isEmpty() ? QString() : QFileInfo(path).absolutePath()));
        if (sheet->exec() != QDialog::Accepted || sheet->selectedFiles().isEmpty()) return std::nullopt;
        app.rememberFolder(sheet->selectedFiles().front());
        QStringList formats;
        for (const char* key : kSaveFormats) formats << app.localizedString(QString::fromLatin1(key));
        // The chosen filter is turned back into its number by its position in the same localized
        // list that makeSaveSheet used, so the third format gives 2. A filter that is not found
        // counts as the first.
        const int type = std::max(0, int(formats.indexOf(sheet->selectedNameFilter())));
        return ZEDocumentFile::SaveChoice{sheet->selectedFiles().front(), type};
    };

    window.installEventFilter(new CloseGuard(window, document));
}

// Works only on a document without a file. A pending paste comes first, and a template is opened
// only if no address is loaded and none is to be entered. The template path is taken only in that
// case, so otherwise it is left with the application.
void openPendingRequests(MyDocument& document) {
    ZEAppController& app = document.app();
    ZEDocumentFile& file = document.documentFile();
    if (!file.path().isEmpty()) return;
    if (app.cacheFileZeTS()) document.cachePaste();
    if (file.loadingURL().isEmpty() && !app.enterURL()) {
        if (const std::optional<QString> path = app.takeTemplatePath()) document.documentImport().doOpenTemplate(*path);
    }
}

MyDocument* openDocumentAtPath(ZEAppController& app, const QString& path) {
    const QString te8 = app.localizedString(QStringLiteral("TE8DocumentType"));
    const QString type = ZEDocumentFile::typeNameForFile(path, te8);
    // The type is checked before any window is touched, so an unsupported file leaves no empty
    // document behind and does not close the untitled one.
    if (ZEDocumentFile::openTypeForTypeName(type, te8) == ZEDocumentFile::None) {
        qWarning("unsupported format");
        return nullptr;
    }
    // An untitled window nothing was done in, the only one open, gives its place to the file.
    MyDocument* untouched = app.documentController().untouchedOnlyDocument();
    QPointer<QMainWindow> replaced = untouched ? dynamic_cast<QMainWindow*>(untouched->rows().rowArea()) : nullptr;
    MyDocument* document = app.documentController().openUntitledDocument();
    if (!document) return nullptr;
    auto* window = dynamic_cast<QMainWindow*>(document->rows().rowArea());
    if (window) window->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
    // The new window takes over the place of the old one before that is closed. The comparison
    // keeps a window from being closed in favour of itself.
    if (replaced && window && replaced != window) {
        window->setGeometry(replaced->geometry());
        replaced->close();
    }
    ZEDocumentFile& file = document->documentFile();
    // The file is read first, with the type found above, and doOpen then works on what was read.
    file.readFromFile(path, type, te8);
    file.doOpen();
    return document;
}
