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
// never answers leaves the panel usable. Main thread only.
#pragma once

#include "framework/services/QkcTypes.h"
#include "platform/messaging/AppleEvent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace rezovarev {

inline constexpr messaging::FourCC kCandidates = messaging::fourCC("svJS");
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

struct CandidateReply {
    int status = 0;   // 1 found; 0 busy, -1 no style, -2 the look-up failed
    QByteArray text;  // at most kCandidateTextBytes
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

// One translation through the server: takes the lock, sends the text (its first
// kTranslationBytes Shift-JIS bytes), and gives the lock back whatever happened. Nothing when
// the server cannot be reached, refuses the lock, answers a status other than 1 or a reply
// that cannot be read. Logs nothing.
std::optional<QString> translate(const QString& text, bool toJapanese);

}  // namespace rezovarev
