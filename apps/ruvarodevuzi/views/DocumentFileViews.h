// What a document window adds to its document's files: the progress panel shown while a long
// document is read, the save sheet with its format choice, the question before a changed
// document closes, and the readers of imported files. attachDocumentFileViews() installs them
// at the window's set-up.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class MyDocument;
class QFileDialog;
class QMainWindow;
class QMessageBox;
class QProgressBar;
class ZEAppController;

// The small window with a running bar, in front of the document window while rows are read.
class ZEBarberPanel : public QDialog {
    Q_OBJECT
public:
    ZEBarberPanel(const QString& text, QWidget* parent);
    QProgressBar* barberBar() const { return bar_; }

private:
    QProgressBar* bar_ = nullptr;
};

// Hooks the window's parts into the document's files and installs the close question.
void attachDocumentFileViews(QMainWindow& window, MyDocument& document);

// The progress panel of a document window (null before attachDocumentFileViews).
ZEBarberPanel* barberPanelOf(QMainWindow& window);

// The save sheet: a file panel with the four formats (the document file first); choosing a
// format makes its extension the one the name gets ("zrd" or "txt"). It starts in `folder`, or
// in the folder a file was last opened from or saved to.
QFileDialog* makeSaveSheet(QWidget* parent, ZEAppController& app, const QString& proposed, const QString& folder = {});
// The extension required by a save format's tag.
QString saveFormatExtension(int tag);

// The question asked before a changed document's window closes, while it is open (null
// otherwise). `closeAll`: the close belongs to closing every document (quitting).
QMessageBox* closeQuestionOf(QMainWindow& window);
// Asks the question for a changed document (closes an unchanged one at once); Save saves
// through the save-before-close request, Don't Save closes, Cancel stops the close and a
// quit that waited for it.
void askToClose(QMainWindow& window, MyDocument& document, bool closeAll);

// The open panel of File > Open: a file panel (window-modal on `parent`) for the editor's own
// documents and the files it imports, the kinds listed by extension; `open` gets each file
// chosen once the panel is accepted. It starts in `folder`, or in the folder a file was last
// opened from or saved to (the home folder before the first); the folder of the file chosen is
// the next start. The panel deletes itself when it closes.
QFileDialog* showOpenPanel(QWidget* parent, ZEAppController& app, std::function<void(const QString& path)> open,
                           const QString& folder = {});

// Opens the file at `path` as a new document (its reader by its extension); null for a file
// of no known kind ("unsupported format"). An untitled document nothing was done in, when it is
// the only one open, closes: the new document takes its window's place.
MyDocument* openDocumentAtPath(ZEAppController& app, const QString& path);

// Opens what is pending for a new document without file: the text another application sent,
// then a template.
void openPendingRequests(MyDocument& document);
