// The events the suite's applications send each other: a class and an id (four-character
// codes such as 'misc'/'zSIG') and parameters keyed by four-character codes, each a typed
// value: text, a 32-bit 'long', a file specification or a list of such values.
//
// "Process serial number" in the suite's vocabulary is the process id here.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <sys/types.h>

namespace messaging {

using FourCC = std::uint32_t;

constexpr FourCC fourCC(const char (&s)[5]) {
    return (FourCC(std::uint8_t(s[0])) << 24) | (FourCC(std::uint8_t(s[1])) << 16) |
           (FourCC(std::uint8_t(s[2])) << 8) | FourCC(std::uint8_t(s[3]));
}
// "mTE8" for the code; the code for a text of exactly four Latin-1 characters, else nothing.
QString fourCCText(FourCC code);
std::optional<FourCC> fourCCFromText(const QString& text);

// Value types.
inline constexpr FourCC typeText = fourCC("TEXT");      // bytes in the suite's Shift-JIS
inline constexpr FourCC typeUTF8Text = fourCC("utf8");
inline constexpr FourCC typeLong = fourCC("long");      // signed 32-bit
inline constexpr FourCC typeFileSpec = fourCC("fss ");  // a POSIX path, UTF-8
inline constexpr FourCC typeList = fourCC("list");

// Parameter keys.
inline constexpr FourCC keyDirectObject = fourCC("----");
inline constexpr FourCC keyErrorNumber = fourCC("errn");

// Status codes of the messaging, the values the suite's callers compare against.
enum Status : int {
    kNoErr = 0,
    kProcessNotFound = -600,     // nobody runs under that code or process id
    kConnectionInvalid = -609,   // the receiver went away while we talked
    kMalformedMessage = -1704,   // what arrived is no event
    kEventNotHandled = -1708,    // the receiver has no handler for it
    kTimeout = -1712,            // no reply in time
    kAccessDenied = -5000,       // the other end is not who it should be
    kEventFailed = -10000,       // the handler failed
};

class Descriptor {
public:
    Descriptor() = default;
    static Descriptor text(QByteArray shiftJis);
    static Descriptor textFromString(const QString& text);  // lossy: '?' where Shift-JIS has no form
    static Descriptor utf8(const QString& text);
    static Descriptor integer(std::int32_t value);
    static Descriptor file(const QString& path);
    static Descriptor list(QList<Descriptor> items);
    // Any other type, carried as raw bytes.
    static Descriptor raw(FourCC type, QByteArray bytes);

    FourCC type() const { return type_; }
    const QByteArray& bytes() const { return bytes_; }
    const QList<Descriptor>& items() const { return items_; }

    // Readings; nothing (a null string) when the value has no such form.
    std::optional<std::int32_t> toInteger() const;  // 'long', or text holding a decimal number
    QString toString() const;                       // any text, or a file's path
    QString toFilePath() const;                     // 'fss ' only

    bool operator==(const Descriptor&) const = default;

private:
    FourCC type_ = 0;
    QByteArray bytes_;
    QList<Descriptor> items_;
};

struct AppleEvent {
    FourCC eventClass = 0;
    FourCC eventID = 0;
    std::map<FourCC, Descriptor> params;
    // Filled in on receipt from the connection's peer credentials, never from the message.
    pid_t senderPid = 0;

    const Descriptor* param(FourCC key) const;
    void setParam(FourCC key, Descriptor value) { params[key] = std::move(value); }
    // The reply's 'errn', 0 when it has none.
    int errorNumber() const;

    bool operator==(const AppleEvent&) const = default;
};

}  // namespace messaging
