// The files of a translation document: the reader chosen by the type name, the ".zrd" property
// list (read and written), the older big-endian record form (read only), the plain-text export
// in Shift-JIS, and the document's temporary files in the cache folder.
//
//   ZEDocumentFile& file = doc.documentFile();
//   file.readFromFile(path, QStringLiteral("Orvantide Document"), localized("TE8DocumentType"));
//   file.doOpen();                    // builds the rows, once the window exists
//   file.setSaveType(1); file.doSave();   // source and result as Shift-JIS text
//
// The settings a document file keeps that are the document's own (automatic confirmation, the
// dictionary information, the style) are read from and given to the document: the file keeps
// no copy of them.
//
// Failures are logged with the texts the editor always used ("read error 6:%1",
// "read error 14:%1", "write error text") and never leave the document half-read: the older
// reader checks every count and length against the data and keeps the rows read so far.
#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class MyDocument;

// A document read or imported with more sentences than this shows the progress panel meanwhile.
inline constexpr std::size_t kQuietRows = 100;

class ZEDocumentFile {
public:
    // The readers, as the type name chooses them; None: no reader (the open fails).
    enum OpenType { Zelko8 = 0, Zelko6 = 1, Text = 3, Pdf = 4, None = -1 };
    // The save formats: the document file, or text with source and result, source, result.
    enum SaveType { Document = 0, TextBoth = 1, TextSource = 2, TextResult = 3 };
    // What follows the save: nothing, close, close and go on closing all documents.
    enum CloseType { CloseNone = 0, CloseOne = 1, CloseAll = 2 };

    explicit ZEDocumentFile(MyDocument& doc);

    // The reader of a type name; `te8TypeName` is the localized "TE8DocumentType", contained
    // in the type name without regard to case.
    static OpenType openTypeForTypeName(const QString& typeName, const QString& te8TypeName);
    // The type name of a file by its extension, as the application's document types declare
    // them: ".zrd" the localized `te8TypeName`, ".te6" the older record form, ".txt", ".rtf",
    // ".doc"/".docx", ".pdf"; empty for anything else.
    static QString typeNameForFile(const QString& path, const QString& te8TypeName);
    // Records the file and its reader; false (logged "unsupported format") for another type.
    bool readFromFile(const QString& path, const QString& typeName, const QString& te8TypeName);
    // Runs the reader of the open type on the file; logs "error openType" for one without
    // reader. Text and PDF files are read by the importer installed with setImporter.
    void doOpen();
    bool doOpenZelko8();
    bool doOpenZelko6();

    // The dictionary of the ".zrd" form for the document's rows and settings.
    platform::PlistValue documentDictionary() const;
    // The bytes of the text export in `format` (1 to 3).
    QByteArray textExport(int format) const;

    // Saving: the document format (then clean) or a text export (the change mark stays). False when the write failed (beep and "write error text").
    bool doSave();
    bool doSaveZelko();
    bool doSaveText();

    // What the save flow does next for a document (the argument of saveDocument: mapped to
    // a close type): save in place and close, or ask for a name first.
    static CloseType closeTypeOf(const QString& argument);
    // The name proposed by the save sheet: the file's name with ".zrd" for a file of another
    // kind, the window title for a document without file.
    QString proposedName(const QString& windowTitle) const;
    // Whether saving needs the sheet (no file, or a file not ending in exactly ".zrd").
    bool needsSaveSheet() const;
    // The save sheet's answer: the chosen file and the tag of the chosen format.
    struct SaveChoice {
        QString path;
        int saveType = Document;
    };
    // saveDocument: with the argument "close" or "allClose" (else a menu item), saves in place
    // or asks for a name with the save sheet (the askSaveName hook), then closes as the close
    // type says (close-all posts the notification that closes the next document). A failed
    // write or a cancelled sheet stops the close, and a quit that waited for it. True when
    // the document was saved.
    bool saveDocument(const QString& argument, const QString& windowTitle);
    // The save-before-close request of a closing window: saveDocument with "allClose" when
    // the close belongs to closing every document (the selector's name holds
    // "closeAllContext:"), else with "close". The document closes itself after the save.
    bool saveDocumentWithDelegate(const QString& didSaveSelector, const QString& windowTitle);

    // State.
    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    OpenType openType() const { return openType_; }
    int saveType() const { return saveType_; }
    void setSaveType(int type) { saveType_ = type; }
    QString loadingURL() const { return loadingURL_; }
    void setLoadingURL(const QString& url) { loadingURL_ = url; }
    bool templateDocumentFlag() const { return templateFlag_; }
    void setTemplateDocumentFlag(bool flag) { templateFlag_ = flag; }

    // What the window supplies: the rows' content width, selecting a style item, showing the
    // progress panel, a beep, the readers of imported files. Each has a harmless default.
    struct Hooks {
        std::function<double()> contentWidth;
        std::function<void(int)> selectStyle;
        std::function<void(bool)> showProgress;
        std::function<void()> beep;
        std::function<void(OpenType, const QString&)> importer;
        // The save sheet, proposing a name; nothing when cancelled.
        std::function<std::optional<SaveChoice>(const QString& proposed)> askSaveName;
    };
    Hooks& hooks() { return hooks_; }

    // The style item last selected by a reader (-1 when none) and whether a reader showed the
    // progress panel (for the window and its tests).
    int selectedStyle() const { return selectedStyle_; }
    bool progressShown() const { return progressShown_; }

    // The seven temporary files of a document numbered `number` in `cache`.
    struct TemporaryPaths {
        QString source, confSource, alternate, result, confirm, print, learning;
    };
    static TemporaryPaths temporaryPaths(const QString& cache, unsigned number);
    // Copies "ShowDetail.js" and "style.css" from `resources` into `cache` (an existing copy
    // stays).
    static void copyPageResources(const QString& resources, const QString& cache);

private:
    // The largest line count of the texts in their measuring panes.
    unsigned measuredLines(const QString& src, const QString& rst, const QString& con) const;
    double paneWidth(int pane) const;
    void selectStyle(int index);
    void showProgress(bool shown);
    void failWrite();

    MyDocument& doc_;
    Hooks hooks_;
    QString path_;
    OpenType openType_ = Zelko8;
    int saveType_ = Document;
    QString loadingURL_;
    bool templateFlag_ = false;
    int selectedStyle_ = -1;
    bool progressShown_ = false;
};
