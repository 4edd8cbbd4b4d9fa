/*
 * Sends Japanese text, web pages and look-ups to the translation service and runs sentence
 * splitting and style checks in the process. Requests go through exchange with the process-wide
 * account, and the Reply becomes a property list, plain text or a log line. The account and the
 * current style checker are shared by all engines, each behind its own mutex. Until
 * createCheckStyle has installed a checker, the style check finds nothing and proposes the text
 * unchanged.
 */
#include "translate/client/QKTEngine.h"

#include "translate/client/QKTSoapHelper.h"
#include "translate/client/ServiceLog.h"
#include "translate/client/StyleChecker.h"
#include "translate/client/TextSearch.h"

#include "translate/stylecheck/JapaneseSentences.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/Unicode.h"

#include <memory>
#include <mutex>
#include <vector>

namespace translate {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

std::mutex accountMutex;
// Empty until the first engine is constructed; nothing here resets it afterwards.
std::optional<std::string> engineAccount;

// The editor translates on one worker thread per document, and every checker shares one
// analyser; so one lock covers making, replacing and running the checker. The checker lives
// until the process ends and is never destroyed at exit, when the analyser's library may be
// gone already.
std::mutex checkerMutex;
// An owning pointer although it is raw: createCheckStyle deletes the old checker when it installs
// the next. Read and write it only with checkerMutex held.
StyleChecker* currentChecker = nullptr;

// Gives a refusal the same shape as a translation, a "Sentence" list with one record, so that code
// reading results needs no separate path. "Src" keeps the source text and "Rst" carries the
// formatted error message.
PlistValue failureResult(std::string_view text, const QKTObject::Reply& reply) {
    PlistDict record;
    record["Rst"] = QKTObject::translationFailure(reply.text, reply.code);
    record["Dir"] = false;
    record["Hd"] = "";
    record["Jge"] = true;
    record["Src"] = std::string(text);
    record["Sts"] = true;
    PlistDict result;
    result["Sentence"] = PlistArray{PlistValue(std::move(record))};
    // Tells a caller that stores results that this one is the service's refusal.
    result["Error"] = reply.code;
    return result;
}

// Runs the checks pass; answers whether it found anything.
bool styleCheckFinds(std::string_view text) {
    std::lock_guard lock(checkerMutex);
    if (!currentChecker) return false;
    QKCheckedList findings;
    // Only a positive result counts as a finding; zero and negative values both answer false.
    return currentChecker->AnalyzeStart(0, getwstring(text), findings) > 0;
}

}  // namespace

QKTEngine::QKTEngine(std::string_view account) {
    std::lock_guard lock(accountMutex);
    // Test and assignment happen under one lock, so two engines constructed at the same time
    // cannot both set the account.
    if (!engineAccount) engineAccount = upperAccount(account);
}

std::string QKTEngine::accountValue() {
    std::lock_guard lock(accountMutex);
    // The copy is made before the lock is released, so callers can use the string without holding
    // accountMutex. It is empty if no engine has been constructed.
    return engineAccount.value_or("");
}

std::string QKTEngine::systemCheckerDictionary() {
    return kDefaultMecabDictionary;
}

void QKTEngine::createCheckStyle(const std::string& folder) {
    std::unique_ptr<StyleChecker> checker = makeStyleChecker();
    std::lock_guard lock(checkerMutex);
    // The new checker exists before the old one goes, so the shared analyser stays.
    std::unique_ptr<StyleChecker> previous(currentChecker);
    // As previous is declared after the lock, the old checker is destroyed before the mutex is
    // released, and only after iniMecab has run on the new one. If no checker could be made, the
    // pointer becomes null and the style checks act as they did before the first one.
    currentChecker = checker.release();
    if (currentChecker) currentChecker->iniMecab(folder);
}

PlistValue QKTEngine::separatingSentencesJ(std::string_view text) const {
    // The spans count UTF-16 units, so the cutting must be done on this copy and not on the UTF-8
    // text. "はい。" is 3 units but 9 bytes: the span 0 to 3 covers the whole sentence here, but only
    // its first character in the UTF-8 bytes.
    const std::u16string units = platform::utf8ToUtf16(text);
    PlistArray sentences;
    for (const stylecheck::SentenceSpan& span : stylecheck::japaneseSentenceSpans(units))
        sentences.emplace_back(
            platform::utf16ToUtf8(std::u16string_view(units).substr(span.start, span.end - span.start)));
    PlistDict result;
    result["Sentence"] = std::move(sentences);
    return result;
}

// Shared path of both public translation calls: the flag selects the service operation and whether
// a style check is added. Service failures come back as a failureResult dictionary instead of
// being logged.
std::optional<PlistValue> QKTEngine::translate(std::string_view text, int styleNumber, bool alternatives) {
    std::string account = accountValue();
    Reply reply = alternatives
                      ? exchange(QKTSoapHelper::QKOTransAlt(account, "E1", styleNumber, text, ""),
                                 {"QKOTransAltResult", "strResult", "strResult"})
                      : exchange(QKTSoapHelper::QKOTrans(account, "E1", styleNumber, text, ""),
                                 {"QKOTransResult", "strResult", "strResult"});
    // Stays empty when the service gave no usable answer, when a success has no text, and when the
    // text is not a readable property list with a dictionary at the top.
    std::optional<PlistValue> result;
    if (reply.status == Reply::Status::Failure) {
        result = failureResult(text, reply);
    } else if (reply.status == Reply::Status::Success && reply.text) {
        std::string plist = std::move(*reply.text);
        // Alternatives carry the same engine texts as translations ("BP <140"): their signs
        // need the same escaping, or one of them makes the whole list unreadable.
        changeEncode(plist);
        // A parse error is swallowed on purpose of the return value: the caller sees the same
        // empty result as for no answer.
        try {
            PlistValue parsed = platform::parsePlist(plist);
            // Anything but a dictionary is no result the editor could store.
            if (parsed.isDict()) result = std::move(parsed);
        } catch (const platform::PlistError&) {
        }
    }
    // Checks the source text, not the translation, and also marks a failure dictionary. The
    // exchange is over by now, so checkerMutex is not held while waiting for the service.
    if (result && !alternatives) (*result)["Checker"] = PlistArray{PlistValue(styleCheckFinds(text))};
    return result;
}

std::optional<PlistValue> QKTEngine::translatingSentencesJ(std::string_view text, int styleNumber) {
    return translate(text, styleNumber, false);
}

std::optional<PlistValue> QKTEngine::translatingAltSentencesJ(std::string_view text, int styleNumber) {
    return translate(text, styleNumber, true);
}

void QKTEngine::learningChoice(std::string_view sourceText, int styleNumber, std::string_view strTrgWord,
                               int srcWordStart, int srcWordLen, int srcPOS, int trgPOS, int dictID,
                               int dictWordLen) {
    Reply reply = exchange(QKTSoapHelper::QKOLearningChoice(accountValue(), styleNumber, sourceText, strTrgWord,
                                                            srcWordStart, srcWordLen, srcPOS, trgPOS, dictID,
                                                            dictWordLen),
                           {"QKOLearningChoiceResult", "", "rtnMsg"});
    // The caller gets no result, so a refusal shows up only in the log; a missing answer leaves no
    // trace here.
    if (reply.status == Reply::Status::Failure)
        serviceLog("LearningChoice:" + translationFailure(reply.text, reply.code));
}

bool QKTEngine::clearLearningDic(int styleNumber) {
    Reply reply = exchange(QKTSoapHelper::QKOClearLearningDic(accountValue(), styleNumber),
                           {"QKOClearLearningDicResult", "", "rtnMsg"});
    if (reply.status != Reply::Status::Failure) return true;
    serviceLog("ClearLearningDic:" + translationFailure(reply.text, reply.code));
    return false;
}

// Runs the checker twice over the same text: the first pass collects the messages, the second
// fills in the corrected text.
PlistValue QKTEngine::checkStyleSentencesJ(std::string_view text) {
    PlistArray detailed;
    std::wstring corrected;
    {
        // Held across both passes, so createCheckStyle cannot swap the checker between them and
        // the messages and proposal come from the same one.
        std::lock_guard lock(checkerMutex);
        if (currentChecker) {
            QKCheckedList findings;
            if (currentChecker->AnalyzeStart(0, getwstring(text), findings) >= 1)
                for (const QKCheckedArray& f : findings) detailed.emplace_back(stringWithwstring(f.message));
            // The messages are already copied into detailed, so the second pass can start with an
            // empty list; what it puts there is not read.
            findings.clear();
            currentChecker->AnalyzeStart(0, getwstring(text), findings, corrected);
        } else {
            // Before any checker was made there is nothing to correct: the text is its own proposal.
            corrected = getwstring(text);
        }
    }
    PlistDict result;
    result["Detailed"] = std::move(detailed);
    result["Proposal"] = stringWithwstring(corrected);
    return result;
}

// Works in two steps on the reply in place: first rewrites a differing charset declared in the
// head, then adds a meta element if the reply still has no "charset=utf-8". webTranslate hands it
// to exchange as a callback.
void QKTEngine::repairPageCharset(std::string& reply) {
    std::size_t headStart = findNoCase(reply, "<head>");
    std::size_t headEnd = findNoCase(reply, "</head>");
    if (headStart != std::string::npos && headEnd != std::string::npos && headEnd > headStart) {
        // Moves the end past the closing tag, so the head is copied out and written back with both
        // its tags.
        headEnd += std::string_view("</head>").size();
        std::string head = reply.substr(headStart, headEnd - headStart);
        std::size_t valueStart = std::string::npos;
        // The quoted form must be tried first. The shorter pattern matches it too, but would leave
        // valueStart on the opening quote, and the search for the closing quote would then find an
        // empty value.
        if (std::size_t m = findNoCase(head, "charset=\""); m != std::string::npos) {
            valueStart = m + 9;
        } else if (std::size_t m2 = findNoCase(head, "charset="); m2 != std::string::npos) {
            valueStart = m2 + 8;
        }
        if (valueStart != std::string::npos) {
            // One search serves both forms: in content="text/html; charset=Shift_JIS" the quote
            // that closes the attribute also ends the value, giving "Shift_JIS".
            std::size_t valueEnd = head.find('"', valueStart);
            if (valueEnd != std::string::npos) {
                std::string_view declared(head.data() + valueStart, valueEnd - valueStart);
                if (!containsNoCase(declared, "utf-8")) {
                    head.replace(valueStart, valueEnd - valueStart, "utf-8");
                    // Only the copy has changed length so far, so headStart and headEnd still fit
                    // the reply. The view declared is stale after the edit of head and must not be
                    // used again.
                    reply.replace(headStart, headEnd - headStart, head);
                }
            }
        }
    }
    // Searches the whole reply, not just the head. The element goes directly before "<body>"; a
    // reply without that exact tag, letter case aside, is left as it is.
    if (!containsNoCase(reply, "charset=utf-8")) {
        std::size_t body = findNoCase(reply, "<body>");
        if (body != std::string::npos)
            reply.insert(body, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    }
}

std::optional<std::string> QKTEngine::webTranslate(std::string_view /*unused*/, std::string_view baseURL,
                                                   std::string_view sourceHtml, int translationMode) {
    Reply reply = exchange(QKTSoapHelper::WebTranslate(accountValue(), baseURL, translationMode, sourceHtml),
                           {"QKOWebTranslateResult", "strReturn", "strReturn"}, repairPageCharset);
    // A refusal and a missing answer both reach the caller as nothing; only the refusal is logged.
    if (reply.status == Reply::Status::Success) return reply.text;
    if (reply.status == Reply::Status::Failure)
        serviceLog("WebTranslate:" + translationFailure(reply.text, reply.code));
    return std::nullopt;
}

std::optional<std::string> QKTEngine::lookup(int styleNumber, std::string_view query) {
    Reply reply = exchange(QKTSoapHelper::LookUp(accountValue(), styleNumber, query),
                           {"QKOLookUpResult", "strResult", "strResult"});
    if (reply.status == Reply::Status::Success) return reply.text;
    if (reply.status == Reply::Status::Failure)
        serviceLog("Lookup:" + translationFailure(reply.text, reply.code));
    return std::nullopt;
}

// Makes the values parseable again without touching the markup around them: "<string>BP
// <140</string>" becomes "<string>BP &lt;140</string>". Ampersands stay as they are, so a value
// that already holds "&lt;" is not escaped twice.
void QKTEngine::changeEncode(std::string& text) {
    constexpr std::string_view open = "<string>";
    constexpr std::string_view close = "</string>";
    std::size_t tag = text.find(open);
    while (tag != std::string::npos) {
        std::size_t valueStart = tag + open.size();
        std::size_t valueEnd = text.find(close, valueStart);
        // Without a closing tag the end of the value is unknown, so the rest of the text stays
        // unchanged.
        if (valueEnd == std::string::npos) return;
        std::string value = text.substr(valueStart, valueEnd - valueStart);
        replaceAll(value, "<", "&lt;");
        replaceAll(value, ">", "&gt;");
        text.replace(valueStart, valueEnd - valueStart, value);
        // The replacement may have lengthened the text, which makes valueEnd stale, so the search
        // resumes at valueStart. The value no longer contains "<", so the next match lies beyond
        // its closing tag.
        tag = text.find(open, valueStart);
    }
}

}  // namespace translate
