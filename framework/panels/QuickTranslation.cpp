/*
 * Translates a short text by running the engine as a separate process and keeps the two texts
 * aligned for the panes. translation() writes the source file and starts the task, whose callbacks
 * report start, output and end; the end reads the result list into sentenceArray_. Selection
 * matching and word replacement work on that array, with offsets that hold while both texts are
 * exactly the joined sentences, so an edit by the user or a new translation drops it. run_ and
 * stopping_ keep a delayed stop from touching a later run.
 */
#include "framework/panels/QuickTranslation.h"

#include "framework/panels/PanelBeep.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"
#include "platform/FoldedAnswers.h"
#include "platform/MacJapaneseFolding.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace {

// The engine is given this long to finish a sentence before a stop ends it.
constexpr int kStopPauseMs = 500;

QString quickCacheFolder(const PanelEnginePaths& paths) { return QFileInfo(paths.sourcePath).path(); }

QString text(const platform::PlistValue& dict, const char* key) {
    return QString::fromStdString(dict.stringAt(key).value_or(std::string()));
}

int number(const platform::PlistValue& dict, const char* key) {
    return static_cast<int>(dict.integerAt(key).value_or(0));
}

// Missing strings become empty and missing numbers zero, so an incomplete record still gives a
// usable sentence; one without "PosInf" simply has no words.
QuickSentence sentenceOf(const platform::PlistValue& record) {
    QuickSentence s{text(record, "Hd"), text(record, "Src"), text(record, "Rst"), {}};
    if (const platform::PlistArray* words = record.arrayAt("PosInf"))
        for (const platform::PlistValue& w : *words) {
            QuickWord word{number(w, "sPtr"), number(w, "sLen"), number(w, "sPOS"), number(w, "sGPOS"),
                           number(w, "rPtr"), number(w, "rLen"), number(w, "rPOS"), number(w, "dID"), {}};
            if (const platform::PlistArray* alternatives = w.arrayAt("AltInf"))
                for (const platform::PlistValue& a : *alternatives)
                    word.alternatives.push_back({text(a, "Wd"), number(a, "mID")});
            s.words.push_back(std::move(word));
        }
    return s;
}

// An empty line is refused explicitly, since the loop alone would accept it as a number.
bool isNumberLine(const QByteArray& line) {
    if (line.isEmpty()) return false;
    for (char c : line)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

QuickTranslation::QuickTranslation(const void* parentTarget, const PanelEnginePaths* enginePaths, QObject* parent)
    : QObject(parent), parentTarget_(parentTarget), enginePaths_(enginePaths) {}

QuickTranslation::~QuickTranslation() = default;

QString QuickTranslation::sourcePath(const PanelEnginePaths& paths) {
    return quickCacheFolder(paths) + QStringLiteral("/QuickSourceFile.txt");
}
QString QuickTranslation::resultPath(const PanelEnginePaths& paths) {
    return quickCacheFolder(paths) + QStringLiteral("/QuickResultFile.plist");
}

// Without engine paths this answers a lasting empty set, so callers always get a valid reference;
// translation() then stops at the empty source path.
const PanelEnginePaths& QuickTranslation::paths() const {
    static const PanelEnginePaths none;
    return enginePaths_ ? *enginePaths_ : none;
}

void QuickTranslation::setSource(const QString& source, bool toJapanese) {
    sourceText_ = source;
    emit sourceTextChanged(sourceText_);
    translation(source, toJapanese);
}

// Answers false when the source file or the engine's settings could not be written, before the
// running task is replaced. An engine that fails to start still answers true, because that run is
// ended through processFinished().
bool QuickTranslation::translation(const QString& source, bool toJapanese) {
    if (sentenceArray_) {
        sentenceArray_.reset();
        emit correspondenceDropped();
    }
    const QString converted = gZelkoCommonModule ? gZelkoCommonModule->convertEntities(source) : source;
    namespace mj = platform::macjapanese;
    mj::EngineText folded = mj::foldForEngine(std::u16string_view(converted.toStdU16String()));
    // The bytes are taken here because the folded text may be moved into answers_ just below.
    const QByteArray sjis = QByteArray::fromStdString(folded.bytes());
    // textengine answers in the text it read; the panel shows the text the user gave.
    answers_.reset();
    if (toJapanese) answers_ = std::make_unique<mj::FoldedAnswers>(converted.toStdU16String(), std::move(folded));
    QSaveFile file(sourcePath());
    // The empty path is tested first, so nothing is opened without engine paths. The file takes
    // its final name at commit(), after a complete write.
    if (paths().sourcePath.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(sjis) != sjis.size() ||
        !file.commit()) {
        qWarning("Source weite error");
        return false;
    }

    std::int32_t style = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ownedApplet, &style)) style = 0;
    const bool medical = zelkoType() == ZELKO_TYPE_MEDICAL;
    if (!medical && !ZelkoEiwaController::saveZP(style, paths())) return false;
    const QStringList arguments =
        quickTranslationArguments(paths().enginePath(toJapanese), medical, paths().dictPath, paths().stylePath,
                                  style, sourcePath(), resultPath());

    // The run under way, if any, ends here without its report.
    translationTask_.reset();
    // A new number disarms a stop still waiting for the previous run, and clearing stopping_ lets
    // this run's output and end be heard again.
    ++run_;
    stopping_ = false;
    // A result left by a stopped run must not pass for this run's.
    QFile::remove(resultPath());
    totalLine_ = countLine_ = 0;
    partialLine_.clear();
    translationTask_ = std::make_unique<QTTaskWrapper>(this, arguments);
    try {
        translationTask_->startProcess();
    } catch (const QTTaskLaunchError& error) {
        // An engine that cannot start produced no result: the run ends as a failed one.
        qWarning("%s", error.what());
        processFinished();
    }
    return true;
}

// Acts as a toggle: it starts a translation when idle and asks for a stop while one runs. Further
// calls during the pause before the stop change nothing.
void QuickTranslation::doTranslate() {
    if (taskRunning_) {
        if (stopping_) return;
        stopping_ = true;
        const unsigned run = run_;
        // The run number is captured by value: if run 3 is being stopped and a new translation
        // makes run_ 4, the timer finds 3 != 4 and leaves the new run alone. During the pause
        // processFinished() returns early, so this timer is what resets the running state.
        QTimer::singleShot(kStopPauseMs, this, [this, run] {
            if (run != run_ || !stopping_) return;  // a new run came meanwhile
            stopping_ = false;
            if (translationTask_) translationTask_->stopProcess();
            setProgress(false);
            taskRunning_ = false;
            emit runningChanged(false);
        });
        return;
    }
    // Text judged to be English is translated into Japanese, any other text the opposite way.
    translation(sourceText_,
                ZelkoCommonModule::judgeTextStringEorJ(sourceText_) == ZelkoCommonModule::English);
}

void QuickTranslation::doSend(int segment) {
    if (segment == 0) doAppend();
    else doReplace();
}

void QuickTranslation::doAppend() { postResult(ZFAppendDestinationTextNotification, true); }
void QuickTranslation::doReplace() { postResult(ZFReplaceDestinationTextNotification, true); }

void QuickTranslation::postResult(const char* notification, bool withText) {
    QVariantMap object{{ZFParentKey, zfParent(parentTarget_)}};
    if (withText) object.insert(ZFTextKey, resultText_);
    zelkoPostNotification(notification, object);
}

void QuickTranslation::setProgress(bool visible, const QString& text) {
    progressVisible_ = visible;
    progressText_ = text;
    emit progressChanged();
}

// --- the engine run ---------------------------------------------------------------------------

void QuickTranslation::processStarted() {
    taskRunning_ = true;
    resultText_.clear();
    emit resultTextChanged(resultText_);
    setProgress(true, hesperonLocalizedStringOrKey(QStringLiteral("LoadingTranslation")));
    emit runningChanged(true);
}

// Number lines add to the total and each "C" line counts one sentence. With the pieces "1",
// "2\nC\n" and "C\n", the first is only kept, the second gives total 12 and count 1, and the third
// gives count 2 and shows "2/12".
void QuickTranslation::appendOutput(const QByteArray& data) {
    if (stopping_) return;
    // Counted by whole lines: a number split over two pieces is one number, and the echo of
    // the source at the end ("1[...]") counts nothing, whatever it holds.
    partialLine_ += data;
    bool sawNumber = false, sawSentence = false;
    for (qsizetype end; (end = partialLine_.indexOf('\n')) >= 0;) {
        QByteArray line = partialLine_.left(end);
        partialLine_.remove(0, end + 1);
        if (line.endsWith('\r')) line.chop(1);
        if (isNumberLine(line)) {
            totalLine_ += line.toUInt();
            sawNumber = true;
        } else if (line == "C") {
            ++countLine_;
            sawSentence = true;
        }
    }
    // A piece that also brought a number does not redraw the progress; the next piece with only
    // "C" lines shows the updated figures.
    if (sawSentence && !sawNumber) setProgress(true, QStringLiteral("%1/%2").arg(countLine_).arg(totalLine_));
}

// The result must be read before its file is removed, and taskRunning_ is cleared before the
// signal so that listeners asking back find the panel idle. The notification goes last, when the
// new texts are in place.
void QuickTranslation::processFinished() {
    if (stopping_) return;  // the stop ends this run
    QFile::remove(sourcePath());
    showResult();
    setProgress(false);
    QFile::remove(resultPath());
    taskRunning_ = false;
    emit runningChanged(false);
    postResult(ZFQuickTranslationResultNotification, false);
}

// An unreadable result, or one that is not a dictionary, only beeps and leaves the texts as they
// are.
void QuickTranslation::showResult() {
    const auto result = platform::tryReadPlistFile(resultPath().toStdString());
    if (!result || !result->isDict()) {
        panelBeep();
        return;
    }
    std::vector<QuickSentence> sentences;
    QString source, translation;
    // The records are copied so that the user's own wording can be put back in them before the
    // sentences are read.
    platform::PlistArray records = result->arrayAt("Sentence") ? *result->arrayAt("Sentence") : platform::PlistArray{};
    if (answers_) answers_->restoreTranslations(records);
    for (const platform::PlistValue& record : records) {
        QuickSentence s = sentenceOf(record);
        // The head goes in front of both texts and nothing is put between sentences;
        // selectionChanged() and replaceAltWord() recompute positions from exactly this layout.
        source += s.hd + s.src;
        translation += s.hd + s.rst;
        sentences.push_back(std::move(s));
    }
    sentenceArray_ = std::move(sentences);
    sourceText_ = source;
    resultText_ = translation;
    emit sourceTextChanged(sourceText_);
    emit resultTextChanged(resultText_);
}

// --- correspondence -----------------------------------------------------------------------------

void QuickTranslation::textDidChange(bool sourcePane, const QString& changed) {
    (sourcePane ? sourceText_ : resultText_) = changed;
    // With no correspondence left there is nothing to drop, so typing on after the first edit
    // sends no further signal.
    if (!sentenceArray_) return;
    sentenceArray_.reset();
    emit correspondenceDropped();
}

// Walks the sentences while adding up their starts in both panes. With a first sentence of 5
// source and 3 result characters and a second with a head of 1, source 4 and result 6, source
// location 7 passes the first (7 >= 5) and falls in the second (7 < 10), giving source range {6,
// 4} and result range {4, 6}. A location inside a head belongs to the sentence after it.
std::optional<QuickCorrespondence> QuickTranslation::selectionChanged(bool sourcePane, int location) const {
    if (!sentenceArray_) return std::nullopt;
    const auto own = [sourcePane](const QuickSentence& s) -> const QString& { return sourcePane ? s.src : s.rst; };
    const auto other = [sourcePane](const QuickSentence& s) -> const QString& { return sourcePane ? s.rst : s.src; };
    int ownStart = 0, otherStart = 0;
    for (std::size_t k = 0; k < sentenceArray_->size(); ++k) {
        const QuickSentence& s = (*sentenceArray_)[k];
        const int hd = static_cast<int>(s.hd.size());
        const int ownLength = static_cast<int>(own(s).size());
        const int otherLength = static_cast<int>(other(s).size());
        if (location < ownStart + hd + ownLength) {
            QuickCorrespondence match;
            match.sentence = static_cast<int>(k);
            match.ownSentence = {ownStart + hd, ownLength};
            match.otherSentence = {otherStart + hd, otherLength};
            for (std::size_t w = 0; w < s.words.size(); ++w) {
                const QuickWord& word = s.words[w];
                const QuickRange ownWord{ownStart + hd + (sourcePane ? word.sPtr : word.rPtr),
                                         sourcePane ? word.sLen : word.rLen};
                // The end counts as inside, so a caret just behind a word still finds it: a word
                // at 6 of length 2 matches 6, 7 and 8. Where two words touch, the one earlier in
                // the list wins.
                if (location < ownWord.start || location > ownWord.start + ownWord.length) continue;
                match.word = static_cast<int>(w);
                match.ownWord = ownWord;
                match.otherWord = {otherStart + hd + (sourcePane ? word.rPtr : word.sPtr),
                                   sourcePane ? word.rLen : word.sLen};
                // A word with an empty range on either side is still reported with its
                // alternatives, but not highlighted.
                match.wordHighlighted = match.ownWord.length > 0 && match.otherWord.length > 0;
                for (const QuickWord::Alternative& a : word.alternatives) match.alternatives << a.word;
                break;
            }
            return match;
        }
        ownStart += hd + ownLength;
        otherStart += hd + otherLength;
    }
    return std::nullopt;  // after the last sentence: nothing to match
}

// Puts an alternative in place of one word and keeps sentence, word ranges and full text in step,
// so the correspondence stays usable. Indexes outside the arrays answer false and change nothing.
bool QuickTranslation::replaceAltWord(const QString& alternative, int sentence, int word) {
    if (!sentenceArray_ || sentence < 0 || sentence >= static_cast<int>(sentenceArray_->size())) return false;
    QuickSentence& s = (*sentenceArray_)[static_cast<std::size_t>(sentence)];
    if (word < 0 || word >= static_cast<int>(s.words.size())) return false;
    QuickWord& target = s.words[static_cast<std::size_t>(word)];
    // Taken before the sentence is edited, because the full text still holds the old length when
    // it is replaced below.
    const int oldLength = static_cast<int>(s.rst.size());
    // A range the engine got wrong is clamped to the sentence rather than trusted.
    const int at = std::clamp(target.rPtr, 0, oldLength);
    // For a sentence of 6 characters, a range starting at 9 becomes position 6 with length 0, so
    // the alternative is appended.
    const int length = std::clamp(target.rLen, 0, oldLength - at);
    s.rst.replace(at, length, alternative);
    const int delta = static_cast<int>(alternative.size()) - length;
    target.rLen = static_cast<int>(alternative.size());
    // Words starting further right move by the change in length: replacing 2 characters at 2 with
    // 4 moves a word from 4 to 6. The comparison is by position, not list order, since translated
    // words need not follow the source order.
    for (QuickWord& later : s.words)
        if (later.rPtr > target.rPtr) later.rPtr += delta;

    // The sentence's place in the full result is the sum of the earlier heads and translations
    // plus its own head.
    int start = 0;
    for (int k = 0; k < sentence; ++k) {
        const QuickSentence& earlier = (*sentenceArray_)[static_cast<std::size_t>(k)];
        start += static_cast<int>(earlier.hd.size() + earlier.rst.size());
    }
    start += static_cast<int>(s.hd.size());
    resultText_.replace(start, oldLength, s.rst);
    emit resultRangeReplaced(start, oldLength, s.rst);
    return true;
}
