#include "apps/ruvarodevuzi/core/DocumentImport.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/LineBreaks.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/doctext/DocumentText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTextDocument>
#include <QThread>

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

using platform::PlistArray;
using platform::PlistValue;

QString fromSjisBytes(const std::string& bytes) {
    const QString text = ZelkoCommonModule::sjisDataToNSString(QByteArray(bytes.data(), qsizetype(bytes.size())));
    return text.isNull() ? QString(QLatin1String("")) : text;
}

}  // namespace

ZEDocumentImport::ZEDocumentImport(MyDocument& doc) : doc_(doc) {}

ZEDocumentImport::~ZEDocumentImport() { end(); }

// --- the worker and its hand-overs

void ZEDocumentImport::start(std::function<void()> body) {
    // Imports come only while a window is set up; one that is still going finishes first
    // (its rows come in on this thread meanwhile).
    if (running_.load()) wait(std::numeric_limits<int>::max());
    if (worker_) worker_->wait();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = false;
    }
    running_.store(true);
    worker_.reset(QThread::create([this, body = std::move(body)] {
        body();
        running_.store(false);
    }));
    worker_->start();
}

bool ZEDocumentImport::onMain(const std::function<void()>& work) {
    if (QThread::currentThread() == doc_.thread()) {
        work();
        return true;
    }
    struct Call {
        bool done = false, dropped = false;
    };
    auto call = std::make_shared<Call>();
    std::shared_ptr<Shared> shared = shared_;
    QMetaObject::invokeMethod(
        &doc_,
        [shared, call, work] {
            {
                std::lock_guard lock(shared->mutex);
                if (call->dropped) return;
            }
            work();
            std::lock_guard lock(shared->mutex);
            call->done = true;
            shared->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->mutex);
    shared->cv.wait(lock, [&] { return call->done || shared->ending; });
    // Ended before the main thread got to it: it must not run once this worker is gone.
    if (!call->done) call->dropped = true;
    return call->done;
}

bool ZEDocumentImport::wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (running_.load()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (worker_) worker_->wait();
    QCoreApplication::processEvents();
    return true;
}

void ZEDocumentImport::end() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
    }
    shared_->cv.notify_all();
    if (worker_) worker_->wait();
    worker_.reset();
}

void ZEDocumentImport::showProgress(bool shown) {
    ZEDocumentFile::Hooks& hooks = doc_.documentFile().hooks();
    if (hooks.showProgress) hooks.showProgress(shown);
}

// --- rows

void ZEDocumentImport::fillFirst(const QString& sentence) {
    SentenceArray& rows = doc_.sentenceArray();
    const unsigned row = doc_.currentLine();
    if (row >= rows.count()) return;
    const ZEPrefController& prefs = doc_.app().prefController();
    rowtext::replaceText(rows.srcStorageAtIndex(row), sentence, prefs.sentenceFont(), prefs.normalColor());
    rows.setJudgeAtIndex(row, false);
}

unsigned ZEDocumentImport::linesOf(const QStringList& texts, unsigned row) const {
    SentenceArray& rows = doc_.sentenceArray();
    // The lines the texts take at the width of the source pane of `row`.
    double width = 0;
    if (ZERowArea* area = doc_.rows().rowArea())
        if (QObject* source = row < rows.count() ? rows.srcViewAtIndex(row) : nullptr)
            width = area->frameOfView(source).width();
    unsigned lines = 1;
    if (width <= 0) return lines;
    QTextDocument measure;
    measure.setDefaultFont(doc_.app().prefController().sentenceFont());
    measure.setDocumentMargin(0);
    measure.setTextWidth(width);
    for (const QString& text : texts) {
        measure.setPlainText(text);
        lines = std::max(lines, countLineBreaks(measure));
    }
    return lines;
}

void ZEDocumentImport::insertAfter(const QString& sentence, unsigned row) {
    SentenceArray& rows = doc_.sentenceArray();
    if (row >= rows.count()) return;
    doc_.newSentence(sentence, row, linesOf({sentence}, row));
    rows.setJudgeAtIndex(row, true);
}

std::optional<QStringList> ZEDocumentImport::split(const QString& text, int style, const char* readError) {
    ZEEngineBridge& engines = doc_.bridge();
    auto lock = engines.lockResultFile();
    engines.clearServerArray();
    int direction = ZEEngineBridge::Unknown;
    if (!engines.judgeEngine(text, direction, QString::number(style))) {
        qWarning("judgeEngine error");
        onMain([this] {
            doc_.status().reportFailure(doc_.app().localizedString(QStringLiteral("Status SplitFailed")).arg(doc_.bridgeFailureText()));
        });
        return std::nullopt;
    }
    return rowtext::splitSentences(engines, direction, readError);
}

// --- text, RTF and Word

QString ZEDocumentImport::readDocumentText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(16);
    file.close();
    try {
        switch (documentKind(std::string_view(head.constData(), std::size_t(head.size())))) {
            case DocumentKind::Rtf: {
                if (!file.open(QIODevice::ReadOnly)) return {};
                const QByteArray rtf = file.readAll();
                return fromSjisBytes(rtfToText(std::string_view(rtf.constData(), std::size_t(rtf.size()))));
            }
            case DocumentKind::Word: return fromSjisBytes(wordToText(path.toStdString()));
            case DocumentKind::WordXml: return fromSjisBytes(wordXmlToText(path.toStdString()));
            case DocumentKind::Pdf: return {};
            case DocumentKind::PlainText: break;
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromStdString(error.what());
        return {};
    }
    return ZelkoCommonModule::readTextOfFile(path);
}

void ZEDocumentImport::doOpenText(const QString& path) {
    showProgress(true);
    doc_.bridge();  // made on the main thread
    const int style = std::max(doc_.styleIndex(), 0);
    start([this, path, style] { procOpenText(path, style); });
}

void ZEDocumentImport::procOpenText(const QString& path, int style) {
    ZEEngineBridge& engines = doc_.bridge();
    engines.setEnvironment(style);
    [&] {
        const QString text = readDocumentText(path);
        if (text.isNull()) {
            qWarning().noquote() << QStringLiteral("read error 7:%1").arg(path);
            onMain([&] { doc_.status().reportFailure(doc_.app().localizedString(QStringLiteral("Status ReadFailed")).arg(path)); });
            return;
        }
        const std::optional<QStringList> sentences = split(text, style, "read error 8:%1");
        if (!sentences || sentences->isEmpty()) return;
        unsigned first = 0;
        if (!onMain([&] {
                first = doc_.currentLine();
                fillFirst(sentences->front());
                doc_.setStopRefresh(true);
            }))
            return;
        for (qsizetype j = 1; j < sentences->size(); ++j) {
            if (!onMain([&] { insertAfter((*sentences)[j], first + unsigned(j) - 1); })) return;
        }
        onMain([&] {
            doc_.setStopRefresh(false);
            doc_.resizeView();
        });
    }();
    onMain([&] { showProgress(false); });
    engines.clearServerArray();
}

// --- PDF

bool ZEDocumentImport::isSentenceEnd(char16_t c) {
    switch (c) {
        case u'!': case u'"': case u')': case u'.': case u'?': case u']': case u'}':
        case u'\u201D': case u'\u3002': case u'\u3009': case u'\u300B': case u'\u300D': case u'\u300F':
        case u'\u3011': case u'\uFF01': case u'\uFF09': case u'\uFF1F': case u'\uFF3D': case u'\uFF5D':
            return true;
        default: return false;
    }
}

std::optional<QStringList> ZEDocumentImport::getStringForNewline(const QString& page) {
    if (page.isEmpty()) return std::nullopt;
    QStringList lines;
    QString line;
    char16_t previous = page.front().unicode();
    line += page.front();
    for (qsizetype i = 1; i < page.size(); ++i) {
        const char16_t c = page[i].unicode();
        if (c != u'\n') {
            line += page[i];
            previous = c;
            continue;
        }
        if (previous != 0 && isSentenceEnd(previous)) {
            lines << line;
            line.clear();
            previous = 0;
            continue;
        }
        if (previous == 0) {
            // An empty paragraph: the line feed stays as its text.
            line += QLatin1Char('\n');
            lines << line;
            line.clear();
            continue;
        }
        if (i + 1 == page.size()) continue;
        const char16_t next = page[i + 1].unicode();
        if (next == u'\n' || (next >= u'A' && next <= u'Z')) {
            lines << line;
            line.clear();
            previous = 0;
        } else if (next >= u'a' && next <= u'z') {
            line += QLatin1Char(' ');
            previous = u' ';
        } else {
            previous = 0;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

int ZEDocumentImport::analyzePDFSource(const QString& source, const QString& target) {
    try {
        std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(source.toStdString()));
        if (!pdf) {
            qWarning().noquote() << QStringLiteral("read error : %1").arg(source);
            return PdfUnreadable;
        }
        if (pdf->is_locked()) {
            qWarning().noquote() << QStringLiteral("password lock : %1").arg(source);
            return PdfLocked;
        }
        if (pdf->is_encrypted()) {
            qWarning().noquote() << QStringLiteral("encryption : %1").arg(source);
            return PdfEncrypted;
        }
        QByteArray text;
        for (int i = 0; i < pdf->pages(); ++i) {
            std::unique_ptr<poppler::page> page(pdf->create_page(i));
            if (!page) continue;
            const poppler::ustring chars = page->text();
            const QString characters(reinterpret_cast<const QChar*>(chars.data()), qsizetype(chars.size()));
            const std::optional<QStringList> lines = getStringForNewline(characters);
            if (!lines) continue;
            for (const QString& line : *lines) text += ZEEngineBridge::shiftJis(line) + '\n';
        }
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            qWarning().noquote() << QStringLiteral("write error : %1").arg(target);
            return PdfWriteFailed;
        }
        return PdfDone;
    } catch (...) {
        qWarning("unknown error");
        return PdfFailed;
    }
}

void ZEDocumentImport::doOpenPdf(const QString& path) {
    const int style = std::max(doc_.styleIndex(), 0);
    ZEEngineBridge& engines = doc_.bridge();
    engines.setEnvironment(style);
    [&] {
        if (analyzePDFSource(path, engines.confSourcePath()) != PdfDone) {
            qWarning().noquote() << QStringLiteral("read error 9:%1").arg(engines.resultPath());
            doc_.status().reportFailure(doc_.app().localizedString(QStringLiteral("Status ReadFailed")).arg(path));
            return;
        }
        const QString text = ZelkoCommonModule::readTextOfFile(engines.confSourcePath());
        if (text.isNull()) {
            qWarning().noquote() << QStringLiteral("read error 10:%1").arg(path);
            doc_.status().reportFailure(doc_.app().localizedString(QStringLiteral("Status ReadFailed")).arg(path));
            return;
        }
        const std::optional<QStringList> sentences = split(text, style, "read error 11:%1");
        if (!sentences || sentences->isEmpty()) return;
        const bool progress = static_cast<std::size_t>(sentences->size()) > kQuietRows;
        if (progress) showProgress(true);
        const unsigned first = doc_.currentLine();
        fillFirst(sentences->front());
        for (qsizetype j = 1; j < sentences->size(); ++j) insertAfter((*sentences)[j], first + unsigned(j) - 1);
        doc_.resizeView();
        if (progress) showProgress(false);
    }();
    engines.clearServerArray();
}

// --- templates

PlistArray ZEDocumentImport::templateWords(const QString& japanese, const QString& english) {
    PlistArray words;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = japanese.indexOf(QLatin1Char('['), from, Qt::CaseInsensitive);
        if (open < 0) break;
        const qsizetype close = japanese.indexOf(QLatin1Char(']'), open + 1);
        // A "[" without its "]" ends the scan of this line.
        if (close < 0) break;
        const QString token = japanese.mid(open, close - open + 1);
        const qsizetype at = english.indexOf(token, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            PlistValue word;
            word["sPtr"] = std::int64_t(open);
            word["sLen"] = std::int64_t(token.size());
            word["rPtr"] = std::int64_t(at);
            word["rLen"] = std::int64_t(token.size());
            for (const char* key : {"bLen", "dID", "rPOS", "sGPOS", "sPOS"}) word[key] = std::int64_t(0);
            word["AltInf"] = PlistArray();
            words.push_back(std::move(word));
        }
        from = close + 1;
    }
    return words;
}

std::optional<std::vector<ZEDocumentImport::TemplateRow>> ZEDocumentImport::readTemplate(const QString& path) {
    const std::optional<PlistValue> plist = platform::tryReadPlistFile(path.toStdString());
    if (!plist || !plist->isDict()) return std::nullopt;
    auto contents = [&](const char* key) {
        const PlistValue* part = plist->find(key);
        const std::string text = part && part->isDict() ? part->stringAt("Contents").value_or(std::string()) : std::string();
        return QString::fromStdString(text).split(QLatin1Char('\n'));
    };
    const QStringList japanese = contents("JE"), english = contents("EJ");
    std::vector<TemplateRow> rows;
    const qsizetype n = std::max(japanese.size(), english.size());
    for (qsizetype i = 0; i < n; ++i) {
        TemplateRow row{japanese.value(i), english.value(i), {}};
        row.words = templateWords(row.source, row.result);
        rows.push_back(std::move(row));
    }
    return rows;
}

void ZEDocumentImport::doOpenTemplate(const QString& path) { start([this, path] { procOpenTemplate(path); }); }

void ZEDocumentImport::procOpenTemplate(const QString& path) {
    const std::optional<std::vector<TemplateRow>> records = readTemplate(path);
    if (!records || records->empty()) return;
    onMain([&] {
        doc_.documentFile().setTemplateDocumentFlag(true);
        SentenceArray& rows = doc_.sentenceArray();
        const ZEPrefController& prefs = doc_.app().prefController();
        const std::vector<TemplateRow>& list = *records;
        rowtext::replaceText(rows.srcStorageAtIndex(0), list.front().source, prefs.sentenceFont(), prefs.normalColor());
        // Each row as high as its longer text needs.
        for (std::size_t i = 1; i < list.size(); ++i)
            doc_.newSentence(list[i].source, unsigned(i - 1), linesOf({list[i].source, list[i].result}, unsigned(i - 1)));
        for (std::size_t i = 0; i < list.size() && i < rows.count(); ++i) {
            const unsigned row = unsigned(i);
            rowtext::replaceText(rows.dstStorageAtIndex(row), list[i].result, prefs.sentenceFont(), prefs.normalColor());
            PlistArray& info = rows.postInfoAtIndex(row);
            info.insert(info.end(), list[i].words.begin(), list[i].words.end());
            rows.setJudgeAtIndex(row, true);
            rows.setStatusAtIndex(row, true);
            rows.setDirectionAtIndex(row, false);
            rows.setLockAtIndex(row, true);
            if (ZERowHeader* header = rows.headerAtIndex(row)) header->setLock(true);
        }
    });
    onMain([&] { doc_.resizeView(); });
}

ZEDocumentImport& MyDocument::documentImport() {
    if (!import_) import_ = std::make_unique<ZEDocumentImport>(*this);
    return *import_;
}
