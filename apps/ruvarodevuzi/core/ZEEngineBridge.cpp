/*
 * Takes a document's split, translate, confirm, alternative and learning requests to the engine
 * that can do them. English text goes to the text server module by Apple events or, for
 * confirmations and alternatives, to a textengine process; Japanese text goes to the QKTEngine
 * held here. The module's answers stay in memory, in serverArray_ and dictInfoEJ_, while the
 * others reach the caller as property lists in files named by the document's number. English is
 * folded to Shift-JIS on the way out, and except for confirmations the answer is mapped back to
 * the user's text.
 */
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"

#include "apps/ruvarodevuzi/core/ZETextServer.h"
#include "framework/protocols/TextServerEvents.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "platform/FoldedAnswers.h"
#include "platform/MacJapaneseFolding.h"
#include "platform/messaging/EventPort.h"
#include "translate/client/QKTEngine.h"
#include "translate/client/ServiceSettings.h"

#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QtDebug>

using platform::PlistArray;
using platform::PlistValue;

namespace {

constexpr int kEngineTimeoutMs = 600000;  // a textengine run of a long text

// The number takes the place of %1, so document 3 gets ResultFile_3.plist. Documents that share a
// folder need different numbers, or they would overwrite each other's files.
QString cacheFile(const QString& folder, const char* format, unsigned number) {
    return folder + u'/' + QString::fromLatin1(format).arg(number);
}

bool writeShiftJisFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The write needs no check of its own: QSaveFile remembers an error, and commit then returns
    // false and leaves a file already at the path as it was.
    file.write(bytes);
    return file.commit();
}

// Text that is not a number gives style 0.
int styleNumber(const QString& styleID) { return styleID.toInt(); }

namespace mj = platform::macjapanese;

// The length is passed along, so a NUL inside the text does not cut the copy short.
std::u16string utf16Of(const QString& text) { return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())); }

mj::EngineText engineText(const QString& text) { return mj::foldForEngine(std::u16string_view(utf16Of(text))); }


}  // namespace

ZEEngineBridge::ZEEngineBridge(Settings settings) : settings_(std::move(settings)) {
    const unsigned n = settings_.documentNumber;
    confSourcePath_ = cacheFile(settings_.cachePath, "ConfSourceFile_%1.txt", n);
    alternatePath_ = cacheFile(settings_.cachePath, "AlternateFile_%1.plist", n);
    resultPath_ = cacheFile(settings_.cachePath, "ResultFile_%1.plist", n);
    confirmPath_ = cacheFile(settings_.cachePath, "ConfirmFile_%1.plist", n);
    learningPath_ = cacheFile(settings_.cachePath, "LearningFile_%1.plist", n);
    qktEngine_ = std::make_unique<translate::QKTEngine>(settings_.account);
    // The style checker that flags Japanese sources (process-wide): over the installation's
    // checker dictionary, or the system's analyser dictionary where the installation has none.
    const QString checker = zelkoPathJJCheckerDicFolderURL();
    qktEngine_->createCheckStyle(QFileInfo(checker).isDir() ? checker.toStdString()
                                                            : translate::QKTEngine::systemCheckerDictionary());
    // The texts of the document go there: a folder of the user's own.
    if (!settings_.cachePath.isEmpty()) ZelkoCommonModule::createDirectoriesAtPath(settings_.cachePath, 0700);
}

ZEEngineBridge::~ZEEngineBridge() = default;

// Returns false in every case, so that callers can write "return fail(...)" or "step ||
// fail(...)". A success does not pass through here, so the record says something only after a call
// that returned false.
bool ZEEngineBridge::fail(Failure failure, int code) {
    std::lock_guard lock(failureMutex_);
    failure_ = failure;
    failureCode_ = code;
    return false;
}

ZEEngineBridge::Failure ZEEngineBridge::lastFailure() const {
    std::lock_guard lock(failureMutex_);
    return failure_;
}

int ZEEngineBridge::failureCode() const {
    std::lock_guard lock(failureMutex_);
    return failureCode_;
}

std::optional<PlistValue> ZEEngineBridge::serviceAnswer(std::optional<PlistValue> answer) {
    if (!answer) {
        // With no endpoint set there was no service to ask; with one set, the service was asked
        // and gave nothing.
        fail(translate::serviceEndpoint(translate::serviceSettings()).empty() ? Failure::NoService : Failure::ServiceSilent);
        return std::nullopt;
    }
    // The service's refusal comes back as a result sentence holding its message; it is a
    // failure all the same, not a translation.
    if (const PlistValue* code = answer->find("Error")) {
        // An error code that is not an integer is recorded as 0.
        fail(Failure::ServiceError, code->isInteger() ? int(code->integer()) : 0);
        return std::nullopt;
    }
    return answer;
}

QByteArray ZEEngineBridge::shiftJis(const QString& text) { return QByteArray::fromStdString(engineText(text).bytes()); }

// Any verdict other than Japanese counts as English, so Unknown never comes out of here and
// callers can branch on English alone.
int ZEEngineBridge::judge(const QString& text) {
    return ZelkoCommonModule::judgeTextDataEorJ(shiftJis(text)) == ZelkoCommonModule::Japanese ? Japanese : English;
}

// Works on a copy, for the callers that must leave the user's text alone; translateEngine changes
// its caller's string directly instead.
QString ZEEngineBridge::normalisedEnglish(const QString& text) const {
    QString copy = text;
    ZelkoCommonModule::assistEngTranslateSentence(copy);
    return copy;
}

// A missing answer and a failed write both give false, so an engine's optional result can be
// passed straight in.
bool ZEEngineBridge::writeAnswer(const QString& file, const std::optional<PlistValue>& answer) {
    if (!answer) return false;
    try {
        platform::writePlistFile(file.toStdString(), *answer);
        return true;
    } catch (const platform::PlistError&) {
        return false;
    }
}

bool ZEEngineBridge::runTextEngine(const QStringList& arguments) {
    QProcess engine;
    engine.setProgram(settings_.ejEnginePath);
    engine.setArguments(arguments);
    // Nothing here reads the engine's output, and QProcess would otherwise gather it in memory for
    // the whole run.
    engine.setStandardOutputFile(QProcess::nullDevice());
    engine.start();
    // A run that does not start, or is not done after 600000 ms (ten minutes), is killed and
    // recorded with code -1. The second wait gives the process up to five seconds to go before the
    // QProcess object is destroyed.
    if (!engine.waitForStarted() || !engine.waitForFinished(kEngineTimeoutMs)) {
        engine.kill();
        engine.waitForFinished(5000);
        return fail(Failure::Engine, -1);
    }
    // Only a run that ended normally with status 0 has written what the caller reads.
    if (engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0) return fail(Failure::Engine, engine.exitCode());
    return true;
}

// --- the text server module

bool ZEEngineBridge::setEnvironment(int style) {
    // Kept even when the module cannot be reached, because sendToModule sends the style again
    // ahead of each request.
    style_ = style;
    ProcessSerialNumber psn;
    ZETextServer& server = ZETextServer::shared();
    if (!server.ensureRunning(&psn)) return fail(Failure::TextServer);
    messaging::AppleEvent event{textserver::kClass, textserver::kSetStyle, {}, 0};
    event.setParam(textserver::kKeyPath, messaging::Descriptor::raw(messaging::typeText, settings_.stylePath().toUtf8()));
    event.setParam(textserver::kKeyStyle, messaging::Descriptor::integer(style));
    // Without the lock this setting could land between another document's style and the request
    // that depends on it.
    std::lock_guard lock(server.requestLock());
    return messaging::sendAppleEvent(psn.pid(), event, messaging::SendMode::WaitReply) == messaging::kNoErr;
}

// With readAnswer the reply is waited for and read into serverArray_ and, for a translation,
// dictInfoEJ_. Without it, true means only that the event was sent.
bool ZEEngineBridge::sendToModule(std::uint32_t eventID, const QByteArray& payload, bool readAnswer, bool translation) {
    ProcessSerialNumber psn;
    ZETextServer& server = ZETextServer::shared();
    if (!server.ensureRunning(&psn)) return fail(Failure::TextServer);
    const pid_t pid = psn.pid();

    // The module keeps one style for everyone: this document's goes in right before its
    // request, under the lock every document takes for the pair. The style setting is waited
    // for, so that it is in place before the request arrives.
    std::lock_guard lock(server.requestLock());
    // Until setEnvironment has been called there is no style to send, and the request runs with
    // the one the module already has.
    if (style_) {
        messaging::AppleEvent setStyle{textserver::kClass, textserver::kSetStyle, {}, 0};
        setStyle.setParam(textserver::kKeyPath, messaging::Descriptor::raw(messaging::typeText, settings_.stylePath().toUtf8()));
        setStyle.setParam(textserver::kKeyStyle, messaging::Descriptor::integer(*style_));
        if (messaging::sendAppleEvent(pid, setStyle, messaging::SendMode::WaitReply) != messaging::kNoErr)
            return fail(Failure::TextServer);
    }
    messaging::AppleEvent event{textserver::kClass, eventID, {}, 0};
    event.setParam(messaging::keyDirectObject, messaging::Descriptor::text(payload));
    if (!readAnswer)
        return messaging::sendAppleEvent(pid, event, messaging::SendMode::NoReply) == messaging::kNoErr || fail(Failure::TextServer);
    messaging::AppleEvent reply;
    if (messaging::sendAppleEvent(pid, event, messaging::SendMode::WaitReply, messaging::kDefaultTimeoutMs, &reply) !=
        messaging::kNoErr)
        return fail(Failure::TextServer);
    // The module answers a request its engine could not do with an error and no list.
    return readReply(reply, translation) || fail(Failure::Engine);
}

bool ZEEngineBridge::readReply(const messaging::AppleEvent& reply, bool translation) {
    const messaging::Descriptor* list = reply.param(messaging::keyDirectObject);
    if (!list || list->type() != messaging::typeList) return false;
    for (const messaging::Descriptor& item : list->items()) {
        if (item.type() != messaging::typeText) continue;  // a 'long' and other items carry nothing we use
        // An answer that does not read as a dictionary is a failure, not an empty answer.
        PlistValue answer;
        try {
            answer = platform::parsePlist(std::string_view(item.bytes().constData(), std::size_t(item.bytes().size())));
        } catch (const platform::PlistError&) {
            return false;
        }
        if (!answer.isDict()) return false;
        const PlistArray* sentences = answer.arrayAt("Sentence");
        // A dictionary without sentences empties the array, so those of an earlier request are not
        // taken for this answer.
        serverArray_ = sentences ? *sentences : PlistArray{};
        if (translation) {
            // Only a translation replaces this, so splitting a text in between keeps the
            // dictionary information of the last translation.
            const PlistValue* info = answer.find("DictInfoEJ");
            dictInfoEJ_ = info && info->isDict() ? *info : PlistValue(platform::PlistDict{});
        }
    }
    return true;
}

// The module is asked to split the text, not to find its language; judgeEngine has settled the
// direction by then.
bool ZEEngineBridge::doJudge(const QByteArray& shiftJis) { return sendToModule(textserver::kSplit, shiftJis, true, false); }

bool ZEEngineBridge::doTranslate(const QByteArray& shiftJis) {
    return sendToModule(textserver::kTranslate, shiftJis, true, true);
}

// Goes as an XML property list, and no reply is awaited.
bool ZEEngineBridge::doLearning(const PlistValue& request) {
    const std::string xml = platform::toXmlPlist(request);
    return sendToModule(textserver::kLearn, QByteArray(xml.data(), qsizetype(xml.size())), false, false);
}

// --- the operations

bool ZEEngineBridge::judgeEngine(const QString& text, int& direction, const QString&) {
    // The folding and the restoring below must both start from this converted text, or the
    // sentences would be matched against a different string.
    const QString converted = gZelkoCommonModule ? gZelkoCommonModule->convertEntities(text) : text;
    const mj::EngineText folded = engineText(converted);
    const QByteArray data = QByteArray::fromStdString(folded.bytes());
    // The judged direction goes back through the reference and tells the caller where to look: for
    // English the answer is in serverArray_, for Japanese in the result file.
    if (direction == Unknown)
        direction = ZelkoCommonModule::judgeTextDataEorJ(data) == ZelkoCommonModule::Japanese ? Japanese : English;
    if (direction == English) {
        if (!doJudge(data)) return false;
        // The rows take the sentences as the user wrote them, not as the engine read them.
        if (serverArray_) mj::FoldedAnswers(utf16Of(converted), folded).restoreSentences(*serverArray_);
        return true;
    }
    // Japanese text is split as it is, without the entity conversion.
    auto lock = lockResultFile();
    return writeAnswer(resultPath_, qktEngine_->separatingSentencesJ(text.toStdString())) || fail(Failure::CacheFile);
}

bool ZEEngineBridge::translateEngine(QString& text, int& direction, int style) {
    if (direction == Unknown) direction = judge(text);
    if (direction == English) {
        // Changed in the caller's own string, so that the word positions restored below fit the
        // text the caller goes on with.
        ZelkoCommonModule::assistEngTranslateSentence(text);
        const mj::EngineText folded = engineText(text);
        if (!doTranslate(QByteArray::fromStdString(folded.bytes()))) return false;
        // Each sentence's words are placed in the user's text (the engine counted them in the
        // folded one), and its source is what the user wrote.
        if (serverArray_) mj::FoldedAnswers(utf16Of(text), folded).restoreTranslations(*serverArray_);
        return true;
    }
    // A missing or refused answer returns before the result file is touched, so what it held
    // stays.
    const std::optional<PlistValue> answer = serviceAnswer(qktEngine_->translatingSentencesJ(text.toStdString(), style));
    if (!answer) return false;
    // Taken only after the service has answered, so the file is not held during a slow request.
    auto lock = lockResultFile();
    return writeAnswer(resultPath_, answer) || fail(Failure::CacheFile);
}

bool ZEEngineBridge::confirmEngine(const QString& text, int direction, const QString& styleID) {
    // The direction is a copy here: unlike in judgeEngine and translateEngine, the caller does not
    // get the judged value.
    if (direction == Unknown) direction = judge(text);
    if (direction != English) {
        const std::optional<PlistValue> answer =
            serviceAnswer(qktEngine_->translatingSentencesJ(text.toStdString(), styleNumber(styleID)));
        if (!answer) return false;
        // Confirmations have a file of their own, so they never replace the result of a
        // translation or of an alternatives request.
        return writeAnswer(confirmPath_, answer) || fail(Failure::CacheFile);
    }
    if (!writeShiftJisFile(confSourcePath_, shiftJis(normalisedEnglish(text)))) {
        qWarning().noquote() << QStringLiteral("write error 3:%1").arg(confSourcePath_);
        return fail(Failure::CacheFile);
    }
    // The engine gets its source as a file and writes its answer to confirmPath_ itself. QProcess
    // passes each argument as it is, without a shell, so spaces in the paths need no quoting.
    QStringList args{QStringLiteral("-m"), QStringLiteral("-i"), settings_.stylePath(), QStringLiteral("-s"), styleID,
                     QStringLiteral("-e"), confSourcePath_,    QStringLiteral("-y"), QStringLiteral("-r"), confirmPath_};
    // With no useTMA callback the option is left out, just as when the callback returns true.
    if (settings_.useTMA && !settings_.useTMA()) args << QStringLiteral("-a");
    return runTextEngine(args);
}

bool ZEEngineBridge::alternateEngine(const QString& text, bool english, int start, int end, int number,
                                     const QString& styleID) {
    // Japanese text goes to the service whole, and start, end and number are not used. For English
    // they travel with the source in a request file that the engine reads.
    if (!english) {
        const std::optional<PlistValue> answer =
            serviceAnswer(qktEngine_->translatingAltSentencesJ(text.toStdString(), styleNumber(styleID)));
        if (!answer) return false;
        auto lock = lockResultFile();
        return writeAnswer(resultPath_, answer) || fail(Failure::CacheFile);
    }
    platform::PlistDict request;
    request["Source"] = normalisedEnglish(text).toStdString();
    // The step through unsigned keeps a negative value from being written as one: -1 becomes
    // 4294967295.
    request["Start"] = std::int64_t(unsigned(start));
    request["End"] = std::int64_t(unsigned(end));
    request["Number"] = std::int64_t(unsigned(number));
    if (!writeAnswer(alternatePath_, PlistValue(std::move(request)))) {
        qWarning().noquote() << QStringLiteral("write error 4:%1").arg(alternatePath_);
        return fail(Failure::CacheFile);
    }
    QStringList args{QStringLiteral("-m"), QStringLiteral("-i"), settings_.stylePath(), QStringLiteral("-s"), styleID,
                     QStringLiteral("-t"), alternatePath_,     QStringLiteral("-r"), resultPath_};
    if (settings_.useTMA && !settings_.useTMA()) args << QStringLiteral("-a");
    // Held over the whole run, because the engine writes the result file itself and the code below
    // reads it back and rewrites it.
    auto lock = lockResultFile();
    if (!runTextEngine(args)) return false;
    // The alternatives' words are placed in the user's text, which the engine read folded.
    std::optional<PlistValue> answer = platform::tryReadPlistFile(resultPath_.toStdString());
    PlistValue* alternatives = answer ? answer->find("Alternate") : nullptr;
    // Without an array of alternatives there are no words to place, and the engine's result stands
    // as it is.
    if (!alternatives || !alternatives->isArray()) return true;
    // The engine read the normalised text, so its positions must be mapped onto that form and not
    // onto the text as passed in.
    const QString source = normalisedEnglish(text);
    // The array lies inside answer, so restoring it in place changes what is written back next.
    mj::FoldedAnswers(utf16Of(source), engineText(source)).restoreAlternatives(alternatives->array());
    return writeAnswer(resultPath_, answer) || fail(Failure::CacheFile);
}

// The choice is not an argument: it is read from the file at learningPath_, which must be written
// before the call. A request that lacks a needed part is dropped without recording a failure.
// Clearing needs only the style and does not read the file.
void ZEEngineBridge::learningEngine(bool, const QString& styleID, bool clear) {
    if (clear) {
        qktEngine_->clearLearningDic(styleNumber(styleID));
        return;
    }
    const std::optional<PlistValue> request = platform::tryReadPlistFile(learningPath_.toStdString());
    if (!request || !request->isDict()) return;
    const PlistValue* post = request->find("PosInf");
    if (!post || !post->isDict()) return;
    const PlistArray* alternatives = post->arrayAt("AltInf");
    // A missing index becomes -1 and is refused below like any other outside the list: with three
    // alternatives, 0 to 2 pass and 3 does not.
    const std::int64_t index = request->integerAt("AltIdx").value_or(-1);
    if (!alternatives || index < 0 || std::size_t(index) >= alternatives->size()) return;
    const PlistValue& chosen = (*alternatives)[std::size_t(index)];
    // A number missing from the request is passed on as 0 and does not stop the learning.
    auto number = [](const PlistValue& dict, const char* key) { return int(dict.integerAt(key).value_or(0)); };
    qktEngine_->learningChoice(request->stringAt("Src").value_or(""), styleNumber(styleID),
                               chosen.stringAt("Wd").value_or(""), number(*post, "sPtr"), number(*post, "sLen"),
                               number(*post, "sPOS"), number(*post, "rPOS"), number(chosen, "mID"), 0);
}
