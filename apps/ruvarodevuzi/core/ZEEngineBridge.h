// The engine bridge of one document: every split, translation, back-translation, alternative
// translation and learning request goes through it to one of three engines.
//
//                     English text                        Japanese text
//   split             text server module 'svEE'           QKTEngine::separatingSentencesJ
//   translate         text server module 'svEJ'           QKTEngine::translatingSentencesJ
//   back-translate    textengine -y                       QKTEngine::translatingSentencesJ
//   alternatives      textengine -t                       QKTEngine::translatingAltSentencesJ
//   learn             text server module 'svLE'           QKTEngine::learningChoice / clearLearningDic
//
// Answers for English text sent to the text server module land in serverArray() and
// dictInfoEJ(); every other answer is a property-list file in the editor's cache folder
// (resultPath(), confirmPath()). Each document has its own files, numbered by its document
// number. Every call blocks the calling thread until its answer is in: the module's events
// wait at most the default time-out, textengine runs are waited for, the service client works
// synchronously.
//
// Directions: 0 not yet known (the bridge judges the text and writes the answer back), 1
// English, 2 Japanese.
#pragma once

#include "platform/PropertyList.h"
#include "platform/messaging/AppleEvent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace translate {
class QKTEngine;
}

class ZEEngineBridge {
public:
    enum Direction { Unknown = 0, English = 1, Japanese = 2 };

    struct Settings {
        QString cachePath;            // the editor's cache folder
        unsigned documentNumber = 1;  // the document's number
        QString ejEnginePath;         // textengine
        std::function<QString()> stylePath;  // the translation-style property list, as it is now
        std::function<bool()> useTMA; // the preference to use translation memories
        std::string account;          // the service account the document's client uses
    };
    explicit ZEEngineBridge(Settings settings);
    ~ZEEngineBridge();

    const QString& confSourcePath() const { return confSourcePath_; }
    const QString& alternatePath() const { return alternatePath_; }
    const QString& resultPath() const { return resultPath_; }
    const QString& confirmPath() const { return confirmPath_; }
    const QString& learningPath() const { return learningPath_; }
    translate::QKTEngine& qktEngine() { return *qktEngine_; }

    // The module's answer list (nothing until an answer carried one) and the dictionary
    // information of its last translation.
    const std::optional<platform::PlistArray>& serverArray() const { return serverArray_; }
    void clearServerArray() { serverArray_.reset(); }
    const platform::PlistValue& dictInfoEJ() const { return dictInfoEJ_; }

    // Held by a caller that reads the result file after a call that wrote it, so that no other
    // call of the document writes it in between. The calls themselves take it too.
    std::unique_lock<std::recursive_mutex> lockResultFile() { return std::unique_lock(resultMutex_); }

    // The style of the requests to the module: sent now, and again before each request.
    bool setEnvironment(int style);
    bool judgeEngine(const QString& text, int& direction, const QString& styleID);
    // English text is normalised in place for the engine.
    bool translateEngine(QString& text, int& direction, int style);
    bool confirmEngine(const QString& text, int direction, const QString& styleID);
    bool alternateEngine(const QString& text, bool english, int start, int end, int number, const QString& styleID);
    // Japanese learning from the learning file (clear: the style's learned choices are
    // forgotten). The first argument is kept for the callers; it is always NO.
    void learningEngine(bool english, const QString& styleID, bool clear);

    // The text server transports.
    bool doJudge(const QByteArray& shiftJis);
    bool doTranslate(const QByteArray& shiftJis);
    bool doLearning(const platform::PlistValue& request);

    // Why the last call that failed failed, for the message the user reads (what the callers
    // log stays their own line).
    enum class Failure {
        None,
        TextServer,    // the text server module could not be started or reached
        NoService,     // no translation service address is set
        ServiceSilent, // the translation service gave no usable answer
        ServiceError,  // the translation service refused the text (failureCode())
        Engine,        // textengine failed
        CacheFile,     // a file in the cache folder could not be written
    };
    Failure lastFailure() const;
    int failureCode() const;

    // The language of a text: English (1) or Japanese (2).
    static int judge(const QString& text);
    // Text as an engine is given it: characters Shift-JIS lacks folded (see MacJapaneseFolding.h).
    static QByteArray shiftJis(const QString& text);

private:
    bool sendToModule(std::uint32_t eventID, const QByteArray& payload, bool readAnswer, bool translation);
    bool readReply(const messaging::AppleEvent& reply, bool translation);
    bool writeAnswer(const QString& file, const std::optional<platform::PlistValue>& answer);
    bool runTextEngine(const QStringList& arguments);
    QString normalisedEnglish(const QString& text) const;

    Settings settings_;
    QString confSourcePath_, alternatePath_, resultPath_, confirmPath_, learningPath_;
    std::unique_ptr<translate::QKTEngine> qktEngine_;
    std::optional<platform::PlistArray> serverArray_;
    platform::PlistValue dictInfoEJ_;
    std::optional<int> style_;  // the style set with setEnvironment
    std::recursive_mutex resultMutex_;
    // Calls come from a run's worker and from the main thread.
    bool fail(Failure failure, int code = 0);
    // The service's answer, or nothing with the reason kept.
    std::optional<platform::PlistValue> serviceAnswer(std::optional<platform::PlistValue> answer);
    mutable std::mutex failureMutex_;
    Failure failure_ = Failure::None;
    int failureCode_ = 0;
};
