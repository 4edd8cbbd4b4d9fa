// The dictionary links of the medical reading page. A link's address holds "qked.pmk6.",
// "qked.tav1." or "qked.tav2.", a number, "=" and the search text (percent-encoded, "%20" a
// space); following one launches the outside dictionary browser and sends it a search
// ('QKae'/'ssTP') in the book the prefix names:
//
//   prefix        book (localized name)      events
//   qked.pmk6.    "Pelmark6Dictionary"       dictionary, "ForwardSearchAE", text
//   qked.tav1.    "TAVMED19Dictionary"       dictionary, "ForwardSearchAE", text
//   qked.tav2.    "TAVMED20Dictionary"       dictionary; 0.5 s later "BubunSearchAE", text
//
// The browser is the application at the path of the localized "QKEDBrowser". Its search
// parameters are Shift-JIS text; the search text is cut to at most 50 bytes, never inside a
// character.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>

class ZEReadingLinks : public QObject {
    Q_OBJECT
public:
    enum class Book { Pelmark6, Tavmed19, Tavmed20 };
    struct Link {
        Book book = Book::Pelmark6;
        QString text;
    };
    // The link an address holds, if any.
    static std::optional<Link> parse(const QString& address);
    // The Shift-JIS text of at most `limit` bytes that begins `text`.
    static QByteArray cutShiftJis(const QString& text, int limit);

    using Localize = std::function<QString(const QString& key)>;
    // Finds or launches the application and waits for it; nothing when it cannot be launched.
    using Launch = std::function<std::optional<pid_t>(const QString& applicationPath)>;
    using Send = std::function<void(pid_t process, const messaging::AppleEvent& event)>;

    explicit ZEReadingLinks(Localize localize, QObject* parent = nullptr);

    // Sends the searches of a link; false when the address holds none (or the browser could
    // not be launched: then nothing is sent).
    bool openLink(const QString& address);

    void setLocalize(Localize localize) { localize_ = std::move(localize); }
    void setLaunch(Launch launch) { launch_ = std::move(launch); }
    void setSend(Send send) { send_ = std::move(send); }
    // The pause before the second event of a "qked.tav2." link.
    void setSecondEventDelay(int ms) { secondDelayMs_ = ms; }

private:
    QString localized(const char* key) const;
    messaging::AppleEvent searchEvent() const;

    Localize localize_;
    Launch launch_;
    Send send_;
    int secondDelayMs_ = 500;
};
