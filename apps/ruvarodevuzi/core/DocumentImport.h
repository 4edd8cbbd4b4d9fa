// Imports into a document: text, RTF and Word files and templates on a worker thread of their
// own, PDF files on the main thread. An import turns the file into plain text, has the engine
// bridge split it into sentences, and fills the rows from the document's current row on, one
// row per sentence, ready to be translated. A template brings Japanese and English line pairs
// already translated, with their bracketed words marked as word entries.
//
//   ZEDocumentImport& import = doc.documentImport();
//   import.doOpenText(path);           // returns at once; the rows come in on the main thread
//   import.wait(60000);                // (tests) the event loop runs until the worker is done
//
// The worker never touches a row, a text storage or a view itself: it hands each change to the
// main thread and waits for it. A window that closes ends the import (end()); what the worker
// handed over and the main thread did not yet run is then dropped.
//
// Failures are logged with the editor's numbered texts ("read error 7:%1" ...) and add no rows.
#pragma once

#include "platform/PropertyList.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MyDocument;
class QThread;

class ZEDocumentImport {
public:
    // Statuses of the PDF text extraction.
    enum PdfStatus { PdfDone = 0, PdfUnreadable = 10, PdfWriteFailed = 11, PdfLocked = 16, PdfEncrypted = 17, PdfFailed = 3 };

    explicit ZEDocumentImport(MyDocument& doc);
    ~ZEDocumentImport();

    // Text, RTF or Word file: shows the progress panel and reads, splits and fills on a worker.
    void doOpenText(const QString& path);
    // PDF file: the whole import on the calling (main) thread.
    void doOpenPdf(const QString& path);
    // Template file: read and filled on a worker.
    void doOpenTemplate(const QString& path);

    // Whether a worker is going.
    bool running() const { return running_.load(); }
    // Waits, the event loop running, until no worker is left; false after `ms`.
    bool wait(int ms);
    // Ends a worker (the window closing): its pending main-thread work is dropped.
    void end();

    // The text of a PDF, page by page, as Shift-JIS lines ended by LF, written atomically to
    // `target`; the status (logged when not 0).
    static int analyzePDFSource(const QString& source, const QString& target);
    // The lines of one page's characters (line feeds decided by the sentence ends and what
    // follows them); nothing for a page without characters.
    static std::optional<QStringList> getStringForNewline(const QString& page);
    // Whether `c` ends a sentence for the line rebuilder.
    static bool isSentenceEnd(char16_t c);

    // The plain text of a text, RTF or Word file (told by its first bytes); null when it
    // cannot be read.
    static QString readDocumentText(const QString& path);

    // One row of a template.
    struct TemplateRow {
        QString source;       // Japanese
        QString result;       // English
        platform::PlistArray words;
    };
    // The rows of a template file; nothing when it is no readable template.
    static std::optional<std::vector<TemplateRow>> readTemplate(const QString& path);
    // The word entries of the bracketed tokens of a Japanese line found in its English line.
    static platform::PlistArray templateWords(const QString& japanese, const QString& english);

private:
    void start(std::function<void()> body);
    // Runs `work` on the main thread and waits for it; false when the import was ended first.
    bool onMain(const std::function<void()>& work);
    void procOpenText(const QString& path, int style);
    void procOpenTemplate(const QString& path);
    // Splits `text` through the bridge (the caller's thread); nothing on failure (logged).
    std::optional<QStringList> split(const QString& text, int style, const char* readError);
    // The current row takes sentence 0, new rows below it the others; every row but the last
    // is marked split. On the main thread.
    void fillFirst(const QString& sentence);
    void insertAfter(const QString& sentence, unsigned row);
    unsigned linesOf(const QStringList& texts, unsigned row) const;
    void showProgress(bool shown);

    MyDocument& doc_;
    std::unique_ptr<QThread> worker_;
    std::atomic<bool> running_{false};
    struct Shared {
        std::mutex mutex;
        std::condition_variable cv;
        bool ending = false;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
