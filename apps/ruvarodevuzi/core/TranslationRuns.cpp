// Translation runs: the whole document or the selected rows, on a worker thread per document.
// The worker asks the engine bridge for splits and translations; every change of a row (split
// sentences, inserted rows, copies into locked rows, results) is made on the main thread while
// the worker waits for it.
#include "apps/ruvarodevuzi/core/DocumentImport.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"

#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "translate/client/ServiceSettings.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QtDebug>

using platform::PlistArray;
using platform::PlistValue;

namespace {

// Menu and toolbar tags of the run commands.
constexpr int kAllEnglish = 211, kAllJapanese = 212, kSelEnglish = 214, kSelJapanese = 215;

// What a worker needs to know of a row before it acts on it.
struct RowState {
    bool exists = false;
    bool lock = false, status = false, judge = false;
    bool kept = false;  // passed by, its hand-made translation kept
    QString source;
    bool resultEmpty = true;
};

using rowtext::setColor;
using rowtext::replaceText;

// The progress format with its two "%d" filled in: the current and the total count.
QString progressText(QString format, int current, int total) {
    for (int value : {current, total}) {
        const qsizetype at = format.indexOf(QLatin1String("%d"));
        if (at < 0) break;
        format.replace(at, 2, QString::number(value));
    }
    return format;
}


}  // namespace

ZEEngineBridge& MyDocument::bridge() {
    if (!bridge_) {
        takeDocumentNumber();
        ZEPrefController* prefs = &app_.prefController();
        bridge_ = std::make_unique<ZEEngineBridge>(ZEEngineBridge::Settings{
            app_.cachePath(), documentNumber_, app_.ejEnginePath(), [app = &app_] { return app->stylePath(); },
            [prefs] { return prefs->useTMA(); }, translate::serviceSettings().account});
    }
    return *bridge_;
}

// --- starting and stopping

void MyDocument::allTranslation(int tag) { startWorker(&MyDocument::procAllTranslation, tag); }

void MyDocument::selTranslation(int tag) { startWorker(&MyDocument::procSelTranslation, tag); }

QList<unsigned> MyDocument::handRowsReplacedBy(bool selectionRun) const {
    const SentenceArray& rows = sentenceArray();
    QList<unsigned> candidates;
    if (!selectionRun) {
        // A whole run passes translated rows by: only a row whose source changed since it was
        // translated by hand is translated again.
        for (unsigned row = 0; row < rows.count(); ++row)
            if (!rows.statusAtIndex(row)) candidates << row;
    } else {
        candidates = lineSelectArray();
        if (candidates.isEmpty()) candidates << currentLine();
    }
    QList<unsigned> hand;
    for (unsigned row : candidates)
        if (row < rows.count() && !rows.lockAtIndex(row) && rows.handAtIndex(row) && !rows.dstStorageAtIndex(row)->isEmpty())
            hand << row;
    return hand;
}

bool MyDocument::keptByHand(unsigned row) const {
    if (row >= sentenceArray().count()) return false;
    const QTextDocument* source = sentenceArray().srcStorageAtIndex(row);
    for (const QPointer<QTextDocument>& kept : keptRows_)
        if (kept == source) return true;
    return false;
}

void MyDocument::startWorker(void (MyDocument::*body)(int, int, const RunTexts&), int tag) {
    if (threadFlag() || runs_.workerRunning()) return;
    const QList<unsigned> hand = handRowsReplacedBy(body == &MyDocument::procSelTranslation);
    if (hand.isEmpty()) return startWorkerKeeping(body, tag, HandWork::Replace);
    // Translations the user made or chose are not replaced without asking; without anyone to
    // ask, they stay.
    if (!handWorkQuestion_) return startWorkerKeeping(body, tag, HandWork::Keep);
    QPointer<MyDocument> self(this);
    handWorkQuestion_(int(hand.size()), [self, body, tag](HandWork choice) {
        if (self && choice != HandWork::Cancel) self->startWorkerKeeping(body, tag, choice);
    });
}

void MyDocument::startWorkerKeeping(void (MyDocument::*body)(int, int, const RunTexts&), int tag, HandWork choice) {
    if (threadFlag() || runs_.workerRunning()) return;
    keptRows_.clear();
    if (choice == HandWork::Keep)
        for (unsigned row : handRowsReplacedBy(body == &MyDocument::procSelTranslation))
            keptRows_ << sentenceArray().srcStorageAtIndex(row);
    // The run can be taken back as a whole.
    rememberRows();
    bridge();
    const RunTexts texts{app_.localizedString(QStringLiteral("Status Translate")),
                         app_.localizedString(QStringLiteral("Status Translation %d/%d"))};
    const int style = styleIndex();
    const bool started = runs_.start([this, body, tag, style, texts] { (this->*body)(tag, style, texts); },
                                     [this] {
                                         endRunStatus();
                                         emit runStateChanged();
                                     });
    if (started) emit runStateChanged();
}

void MyDocument::stopTranslation() { runs_.stop(); }

void MyDocument::endTranslation() {
    runs_.stop();
    // An import still going ends too: it hands its rows to the same main thread.
    if (import_) import_->end();
    runs_.end();
}

void MyDocument::endRunStatus() {
    const QString failures = runs_.failures().text([this](const QString& key) { return app_.localizedString(key); });
    if (failures.isEmpty()) status_.set(app_.localizedString(QStringLiteral("Status Idle")));
    else status_.reportFailure(failures);
}

void MyDocument::postStatusText(const QString& text) {
    runs_.post([this, text] { status_.set(text); });
}

// --- the work on one row

std::optional<QString> MyDocument::sourceOfRow(unsigned row) {
    QString source;
    if (!performOnMainThread([&] {
            if (row < sentenceArray().count()) source = sentenceArray().srcStorageAtIndex(row)->toPlainText();
        }))
        return std::nullopt;
    return source;
}

bool MyDocument::splitRow(unsigned row, int& direction, unsigned& inserted) {
    inserted = 0;
    const std::optional<QString> source = sourceOfRow(row);
    if (!source) return false;
    ZEEngineBridge& engines = *bridge_;
    auto lock = engines.lockResultFile();
    engines.clearServerArray();
    if (!engines.judgeEngine(*source, direction, QString())) {
        qWarning("judgeEngine error");
        performOnMainThread([this] { runs_.failures().splitReason = bridgeFailureText(); });
        return false;
    }
    const std::optional<QStringList> split = rowtext::splitSentences(engines, direction, "read error 2:%1");
    if (!split) {
        performOnMainThread([this] { runs_.failures().splitReason = app_.localizedString(QStringLiteral("Failure CacheFile")); });
        return false;
    }
    const QStringList& sentences = *split;
    if (sentences.isEmpty()) return true;
    return performOnMainThread([&] {
        if (row >= sentenceArray().count()) return;
        const bool wasApplying = std::exchange(applyingRun_, true);
        const ZEPrefController& prefs = app_.prefController();
        replaceText(sentenceArray().srcStorageAtIndex(row), sentences.front(), prefs.sentenceFont(), prefs.normalColor());
        sentenceArray().setJudgeAtIndex(row, true);
        for (qsizetype k = 1; k < sentences.size(); ++k) {
            newSentence(sentences[k], row + unsigned(k) - 1, 0);
            sentenceArray().setJudgeAtIndex(row + unsigned(k), true);
            ++inserted;
        }
        // The row held the whole text: it and the new rows take the height of their sentences.
        if (rows_.rowArea()) rows_.rowArea()->fitRowHeights(row, row + inserted);
        else resizeView();
        applyingRun_ = wasApplying;
    });
}

bool MyDocument::translateRow(unsigned row, int& direction, int style, bool& translated) {
    translated = false;
    std::optional<QString> source = sourceOfRow(row);
    if (!source) return false;
    ZEEngineBridge& engines = *bridge_;
    auto lock = engines.lockResultFile();
    engines.clearServerArray();
    if (!engines.translateEngine(*source, direction, style)) {
        qWarning("translateEngine error");
        // The run goes on with the next row; the row and, at the end, the status line say why
        // this one has no translation.
        return performOnMainThread([this, row] {
            ZERunWorker::Failures& failures = runs_.failures();
            ++failures.translate;
            failures.translateReason = bridgeFailureText();
            notePane(row, ZEPane::Result, app_.localizedString(QStringLiteral("Note TranslateFailed")), failures.translateReason);
        });
    }
    std::optional<PlistValue> result;
    bool checker = false;
    // What the answer brought of the engine's dictionaries becomes the document's, on the main
    // thread where the document is saved.
    PlistValue dictInfoEJ, dictInfoJE;
    if (direction == ZEEngineBridge::English) {
        if (engines.serverArray() && !engines.serverArray()->empty()) result = engines.serverArray()->front();
        dictInfoEJ = engines.dictInfoEJ();
    } else {
        const std::optional<PlistValue> answer = platform::tryReadPlistFile(engines.resultPath().toStdString());
        if (!answer) {
            qWarning().noquote() << QStringLiteral("read error 3:%1").arg(engines.resultPath());
            return false;
        }
        if (const PlistArray* sentences = answer->arrayAt("Sentence"); sentences && !sentences->empty())
            result = sentences->front();
        if (const PlistArray* flags = answer->arrayAt("Checker"); flags && !flags->empty() && flags->front().isBoolean())
            checker = flags->front().boolean();
        if (const PlistValue* info = answer->find("DictInfoJE")) dictInfoJE = *info;
    }
    lock.unlock();
    const bool english = direction == ZEEngineBridge::English;
    const bool applied = performOnMainThread([&] {
        if (english) dictInfo_.setEJ(std::move(dictInfoEJ));
        else dictInfo_.setJE(std::move(dictInfoJE));
        if (result) updateAfterTranslate(*result, row, checker);
    });
    if (!applied) return false;
    translated = result.has_value();
    return true;
}

// --- the workers

void MyDocument::procAllTranslation(int tag, int style, const RunTexts& texts) {
    postStatusText(texts.translate);
    bridge_->setEnvironment(style);
    const int forced = tag == kAllEnglish ? ZEEngineBridge::English : tag == kAllJapanese ? ZEEngineBridge::Japanese : 0;
    int direction = forced;

    unsigned count = 0;
    auto readRow = [&](unsigned i, RowState& state) {
        return performOnMainThread([&] {
            count = sentenceArray().count();
            if (i >= count) return;
            state.exists = true;
            state.lock = sentenceArray().lockAtIndex(i);
            state.kept = keptByHand(i);
            state.status = sentenceArray().statusAtIndex(i);
            state.judge = sentenceArray().judgeAtIndex(i);
            state.source = sentenceArray().srcStorageAtIndex(i)->toPlainText();
            state.resultEmpty = sentenceArray().dstStorageAtIndex(i)->isEmpty();
        });
    };
    for (unsigned i = 0; threadFlag();) {
        RowState row;
        if (!readRow(i, row) || !row.exists) break;
        // Unless the command says which language the rows are in, each row is judged for
        // itself: a document of English and Japanese rows sends each to its own engine.
        if (forced == 0) direction = 0;
        if (row.kept) {
            ++i;
            continue;
        }
        if (row.lock) {
            // A locked row is never sent to the engines; an untranslated one keeps its source.
            if (!row.status && !row.source.isEmpty() && row.resultEmpty) {
                if (!performOnMainThread([&] {
                        const ZEPrefController& prefs = app_.prefController();
                        const bool wasApplying = std::exchange(applyingRun_, true);
                        replaceText(sentenceArray().dstStorageAtIndex(i), row.source, prefs.sentenceFont(), prefs.normalColor());
                        applyingRun_ = wasApplying;
                        updateChangeCount();
                        sentenceArray().setStatusAtIndex(i, true);
                    }))
                    return;
            }
            ++i;
            continue;
        }
        if (row.status) {
            ++i;
            continue;
        }
        if (!row.judge) {
            if (row.source.isEmpty()) {
                performOnMainThread([&] { sentenceArray().setJudgeAtIndex(i, true); });
                ++i;
                continue;
            }
            unsigned inserted = 0;
            if (!splitRow(i, direction, inserted)) return;
            // A split row is looked at again (it is split now); a text without sentences is
            // translated whole.
            bool judged = false;
            performOnMainThread([&] { judged = i < sentenceArray().count() && sentenceArray().judgeAtIndex(i); });
            if (judged) continue;
        }
        if (row.source.isEmpty()) {
            ++i;
            continue;
        }
        bool translated = false;
        if (!translateRow(i, direction, style, translated)) return;
        postStatusText(progressText(texts.progress, int(i + 1), int(count)));
        ++i;
    }
    performOnMainThread([this] { keptRows_.clear(); });
    passDictInfo();
}

void MyDocument::passDictInfo() {
    // Only what a translation of this document brought replaces what the drawer knows.
    performOnMainThread([this] { dictInfo_.handTo(altWordController()); });
}

void MyDocument::procSelTranslation(int tag, int style, const RunTexts& texts) {
    postStatusText(texts.translate);
    bridge_->setEnvironment(style);
    const int forced = tag == kSelEnglish ? ZEEngineBridge::English : tag == kSelJapanese ? ZEEngineBridge::Japanese : 0;
    int direction = forced;

    QList<unsigned> selected;
    bool addedCurrent = false;
    if (!performOnMainThread([&] {
            if (rows_.lineSelectArray().isEmpty() && currentLine() < sentenceArray().count()) {
                rows_.setLineSelection(rows_.lineSelectFlag(), {currentLine()});
                addedCurrent = true;
            }
            selected = rows_.lineSelectArray();
        }))
        return;
    const int total = int(selected.size());
    int done = 0;
    qsizetype next = 0;
    for (unsigned i = 0; threadFlag() && next < selected.size(); ++i) {
        if (i != selected[next]) {
            if (i > selected[next]) ++next;  // a selected row that is gone
            continue;
        }
        ++next;
        RowState row;
        if (!performOnMainThread([&] {
                if (i >= sentenceArray().count()) return;
                row.exists = true;
                row.lock = sentenceArray().lockAtIndex(i);
                row.kept = keptByHand(i);
                row.judge = sentenceArray().judgeAtIndex(i);
                row.source = sentenceArray().srcStorageAtIndex(i)->toPlainText();
            }) ||
            !row.exists)
            break;
        if (row.lock || row.kept) continue;
        if (forced == 0) direction = 0;
        if (!row.judge) {
            if (row.source.isEmpty()) {
                performOnMainThread([&] { sentenceArray().setJudgeAtIndex(i, true); });
                continue;
            }
            unsigned inserted = 0;
            if (!splitRow(i, direction, inserted)) break;
            if (inserted > 0) {
                // The rows below moved down: so do the selected numbers that name them.
                for (qsizetype k = next; k < selected.size(); ++k) selected[k] += inserted;
                performOnMainThread([&] { rows_.rowsInsertedBelow(i, inserted); });
            }
        }
        if (row.source.isEmpty()) continue;
        bool translated = false;
        if (!translateRow(i, direction, style, translated)) break;
        ++done;
        postStatusText(progressText(texts.progress, done, total));
    }
    if (addedCurrent) performOnMainThread([&] { rows_.setLineSelection(rows_.lineSelectFlag(), {}); });
    performOnMainThread([this] { keptRows_.clear(); });
    passDictInfo();
}

// --- applying a result

void MyDocument::updateAfterTranslate(const PlistValue& result, unsigned row, bool checker) {
    if (row >= sentenceArray().count()) return;
    const bool wasApplying = std::exchange(applyingRun_, true);
    updateRow(result, row, checker);
    applyingRun_ = wasApplying;
}

void MyDocument::updateRow(const PlistValue& result, unsigned row, bool checker) {
    SentenceArray& rows = sentenceArray();
    const std::optional<std::string> rst = result.stringAt("Rst");
    if (!rst) return;
    const ZEPrefController& prefs = app_.prefController();
    replaceText(rows.dstStorageAtIndex(row), QString::fromStdString(*rst), prefs.sentenceFont(), prefs.normalColor());
    updateChangeCount();

    PlistArray& post = rows.postInfoAtIndex(row);
    post.clear();
    if (const PlistArray* words = result.arrayAt("PosInf")) post = *words;
    if (const std::optional<bool> dir = result.booleanAt("Dir")) rows.setDirectionAtIndex(row, *dir);

    // Only dictionary ids 1000 to 4999 are translation memories: a user dictionary (10000 and
    // up) or a word found nowhere (99999) is not.
    const std::int64_t firstId = post.empty() ? -1 : post.front().integerAt("dID").value_or(-1);
    if (result.find("Case")) {
        rows.setCaseTransAtIndex(row, true);
        setColor(rows.srcStorageAtIndex(row), prefs.tmaColor());
        setColor(rows.dstStorageAtIndex(row), prefs.tmaColor());
    } else if (firstId >= 1000 && firstId <= 4999) {
        const PlistValue* degree = post.front().find("sPOS");
        rows.setTMATransAtIndex(row, degree ? *degree : PlistValue(0));
        setColor(rows.srcStorageAtIndex(row), prefs.tmaColor());
        setColor(rows.dstStorageAtIndex(row), prefs.tmaColor());
    } else if (!post.empty()) {
        rows.setCaseTransAtIndex(row, false);
        rows.setTMATransAtIndex(row, PlistValue(0));
        setColor(rows.srcStorageAtIndex(row), prefs.normalColor());
        setColor(rows.dstStorageAtIndex(row), prefs.normalColor());
        if (prefs.sourceType() == 1) colorStorage(row);
    }
    rows.setStatusAtIndex(row, true);
    rows.setHandAtIndex(row, false);
    rows.setJJCheckerAtIndex(row, checker);
    if (rows_.rowArea()) rows_.rowArea()->showCaution(row, checker);
    notePane(row, ZEPane::Result, QString());
    // Automatic back-translation: an English source gave a Japanese translation.
    if (confirmation_.automatic()) {
        const bool confirmed =
            doConfirmTranslation(QString::fromStdString(*rst), !rows.directionAtIndex(row), rows.conStorageAtIndex(row));
        notePane(row, ZEPane::Confirmation, confirmed ? QString() : app_.localizedString(QStringLiteral("Note ConfirmFailed")),
                 status_.lastFailure());
        if (!confirmed && runs_.workerRunning()) {
            ++runs_.failures().confirm;
            runs_.failures().confirmReason = status_.lastFailure();
        }
    }
}
