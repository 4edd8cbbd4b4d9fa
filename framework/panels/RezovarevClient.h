// What the literature-search, server-translation and web-search panels ask of the translation
// server Rezovarev, by event 'misc' to its process:
//
//   svJS  English candidates of a Japanese word: [long status, TEXT lines each ended by CR]
//   svOL  take the server's application lock: long 1 granted, 0 refused
//   svTE  translate English to Japanese (lock holders only): [long status, TEXT result]
//   svTJ  the same, Japanese to English
//   svOR  give the lock back (no reply)
//
// The server runs under one creator code per edition; a server that is not running is launched
// from the path registry and waited for. Every wait for a reply is bounded, so a server that
// never answers leaves the panel usable. A request the server refuses as busy (an engine runs,
// another client holds it) is sent again after a growing, jittered wait (BusyRetry.h), until
// the retry budget is spent; the caller is then told that the server is busy. Main thread only.
#pragma once

#include "framework/services/QkcTypes.h"
#include "platform/messaging/AppleEvent.h"
#include "platform/messaging/BusyRetry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace rezovarev {

inline constexpr messaging::FourCC kCandidates = messaging::fourCC("svJS");
// What a panel shows when the server stayed busy for longer than the senders wait.
inline constexpr const char* kBusyText = "Busy: the translation server is serving other requests. Try again.";
inline constexpr messaging::FourCC kLock = messaging::fourCC("svOL");
inline constexpr messaging::FourCC kRelease = messaging::fourCC("svOR");
inline constexpr messaging::FourCC kTranslateEJ = messaging::fourCC("svTE");
inline constexpr messaging::FourCC kTranslateJE = messaging::fourCC("svTJ");

// Bytes of the candidate text taken from a reply (it is read into an area of one byte more,
// which ends with a NUL), and bytes of one candidate line.
inline constexpr int kCandidateTextBytes = 31743;
inline constexpr int kCandidateLineBytes = 255;
// Bytes of a text sent for translation, and of a translation taken from the reply.
inline constexpr int kTranslationBytes = 4095;

// The server's creator code: 'zUV8' in the medical edition, 'zTS8' in the general one.
messaging::FourCC serverCreator();

// The running server, or the one launched from HelperPath/PathTextTranslation and waited for;
// nothing when it cannot be launched or does not appear.
std::optional<ProcessSerialNumber> findOrLaunchServer();

// How long a waiting send waits for the server's reply; the messaging's default unless set.
int replyTimeoutMs();
void setReplyTimeoutMs(int milliseconds);  // 0 or less: the default again

// The longest start of Shift-JIS bytes that holds at most `maxBytes` and does not end inside a
// double-byte character.
QByteArray sjisPrefix(const QByteArray& bytes, int maxBytes);

// The Shift-JIS form of a text, characters without one replaced.
QByteArray toShiftJIS(const QString& text);

// The status of an answer the server gave with its installed style because the user's style
// file is damaged: a translation (or candidates) all the same.
inline constexpr int kInstalledStyleStatus = 2;
inline bool isAnswered(int status) { return status == 1 || status == kInstalledStyleStatus; }

// How the senders try again while the server is busy (process-wide; tests shorten it).
messaging::BusyRetryPolicy busyRetryPolicy();
void setBusyRetryPolicy(const messaging::BusyRetryPolicy& policy);

struct CandidateReply {
    int status = 0;     // 1 found (2 with the installed style); 0 refused, -1 no style, -2 the look-up failed
    QByteArray text;    // at most kCandidateTextBytes
    bool busy = false;  // refused as busy until the retry budget was spent
    bool found() const { return isAnswered(status); }
};

// One request of a panel to the server at a time (candidates or a translation). While the server
// refuses as busy the panel keeps running and the user may ask again; that request would run
// inside the first (a query listed twice and a second alert, a translation shown twice with the
// later one under the wrong source), so it is let go. The request that goes marks the panel as
// asking, and the mark is cleared when it ends; `changed` is told each way.
class OneServerRequest {
public:
    OneServerRequest(bool& asking, std::function<void(bool)> changed)
        : asking_(asking), changed_(std::move(changed)), goes_(!asking) {
        if (!goes_) return;
        asking_ = true;
        changed_(true);
    }
    ~OneServerRequest() {
        if (!goes_) return;
        asking_ = false;
        changed_(false);
    }
    OneServerRequest(const OneServerRequest&) = delete;
    OneServerRequest& operator=(const OneServerRequest&) = delete;
    bool goes() const { return goes_; }

private:
    bool& asking_;
    std::function<void(bool)> changed_;
    bool goes_;
};

// Asks the server for the English candidates of a Shift-JIS query. A failure is logged as
// "Rezovarev launch error.", "Rezovarev communication error." (not sent, no reply in time, a
// reply that is not a list of two items) or "AppleEvent error." (an item of the wrong kind),
// and gives nothing.
std::optional<CandidateReply> askCandidates(const QByteArray& query);

// The candidates of a reply text: every piece that a carriage return ends, decoded from
// Shift-JIS, in order; bytes after the last carriage return are no candidate. A piece longer
// than a line may be is cut to kCandidateLineBytes at a character boundary.
QStringList candidateLines(const QByteArray& text);

struct TranslationReply {
    enum Outcome { Translated, Busy, Failed };
    Outcome outcome = Failed;
    QString text;  // the translation when Translated
};

// One translation through the server: takes the lock, sends the text (its first
// kTranslationBytes Shift-JIS bytes), and gives the lock back whatever happened. Busy when the
// server refused as busy until the retry budget was spent; Failed when it cannot be reached,
// refuses otherwise, answers a status that is no success or a reply that cannot be read. Logs
// nothing.
TranslationReply translateText(const QString& text, bool toJapanese);
// The translation alone; nothing for Busy or Failed.
std::optional<QString> translate(const QString& text, bool toJapanese);

}  // namespace rezovarev
