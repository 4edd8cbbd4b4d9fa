/*
 * Follows a dictionary link from its address to the events sent to an outside browser. parse
 * splits the address into book and search text, openLink launches the browser, and the text is cut
 * to the byte limit before it goes into an event. Launching and sending run through replaceable
 * functions, which the constructor fills with the real ones. For one book the search is sent later
 * from a timer, so it depends on this object still existing then.
 */
#include "apps/ruvarodevuzi/core/ReadingLinks.h"

#include "framework/panels/PanelEvents.h"
#include "framework/services/ZelkoCommonModule.h"
#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"

#include <QTimer>
#include <QUrl>

using messaging::AppleEvent;
using messaging::Descriptor;

namespace {

struct Prefix {
    const char* text;
    ZEReadingLinks::Book book;
};
// Tried in this order; the first prefix found anywhere in the address decides the book.
constexpr Prefix kPrefixes[] = {
    {"qked.pmk6.", ZEReadingLinks::Book::Pelmark6},
    {"qked.tav1.", ZEReadingLinks::Book::Tavmed19},
    {"qked.tav2.", ZEReadingLinks::Book::Tavmed20},
};

const char* dictionaryKey(ZEReadingLinks::Book book) {
    switch (book) {
    case ZEReadingLinks::Book::Pelmark6: return "Pelmark6Dictionary";
    case ZEReadingLinks::Book::Tavmed19: return "TAVMED19Dictionary";
    case ZEReadingLinks::Book::Tavmed20: return "TAVMED20Dictionary";
    }
    return "";
}

}  // namespace

// "qked.tav1.3=heart%20rate" gives Tavmed19 and "heart rate". The number before the "=" is
// skipped.
std::optional<ZEReadingLinks::Link> ZEReadingLinks::parse(const QString& address) {
    for (const Prefix& prefix : kPrefixes) {
        const qsizetype at = address.indexOf(QLatin1String(prefix.text));
        if (at < 0) continue;
        // The search starts behind the prefix, so an earlier "=" in the address is not taken;
        // later ones stay part of the text.
        const qsizetype equals = address.indexOf(QLatin1Char('='), at + qsizetype(qstrlen(prefix.text)));
        if (equals < 0) return std::nullopt;
        // The page writes the text percent-encoded; "%20" is the space of a term of two words.
        const QString encoded = address.mid(equals + 1);
        return Link{prefix.book, QUrl::fromPercentEncoding(encoded.toUtf8())};
    }
    return std::nullopt;
}

QByteArray ZEReadingLinks::cutShiftJis(const QString& text, int limit) {
    // The dictionaries are given the word folded, as the engines are.
    const std::string bytes = platform::macjapanese::engineBytes(text.toStdU16String());
    std::size_t end = 0;
    while (end < bytes.size()) {
        // A lead byte counts together with its trail byte. With a limit of 50, a two-byte
        // character starting after 49 bytes is left out whole.
        const std::size_t width = platform::macjapanese::isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + width > std::size_t(limit)) break;
        end += width;
    }
    return QByteArray::fromStdString(bytes.substr(0, end));
}

ZEReadingLinks::ZEReadingLinks(Localize localize, QObject* parent) : QObject(parent), localize_(std::move(localize)) {
    // The launcher's -1 becomes an empty result, which openLink answers with false.
    launch_ = [](const QString& path) -> std::optional<pid_t> {
        ProcessSerialNumber psn;
        if (ZelkoCommonModule::launchedApplication(path, psn, true) == -1) return std::nullopt;
        return psn.pid();
    };
    send_ = [](pid_t process, const AppleEvent& event) {
        // Errors of the messaging end the request silently.
        if (process > 0) panelevents::sendToLaunched(process, event);
    };
}

QString ZEReadingLinks::localized(const char* key) const {
    return localize_ ? localize_(QString::fromLatin1(key)) : QString();
}

AppleEvent ZEReadingLinks::searchEvent() const {
    return AppleEvent{panelevents::kBrowserClass, panelevents::kBrowserSearch, {}};
}

// Both the address and the launch are settled before the first event, so a false result means that
// nothing was sent.
bool ZEReadingLinks::openLink(const QString& address) {
    const std::optional<Link> link = parse(address);
    if (!link) return false;
    const std::optional<pid_t> browser = launch_ ? launch_(localized("QKEDBrowser")) : std::nullopt;
    if (!browser) return false;
    const Descriptor dictionary = Descriptor::textFromString(localized(dictionaryKey(link->book)));
    const Descriptor text = Descriptor::text(cutShiftJis(link->text, panelevents::kBrowserQueryBytes));
    AppleEvent event = searchEvent();
    event.setParam(panelevents::kBrowserDictionary, dictionary);
    // These two books take dictionary, direction and text in a single event.
    if (link->book != Book::Tavmed20) {
        event.setParam(panelevents::kBrowserDirection, Descriptor::textFromString(localized("ForwardSearchAE")));
        event.setParam(panelevents::kBrowserText, text);
        send_(*browser, event);
        return true;
    }
    // The browser opens the book first and is asked for the partial search once it has.
    send_(*browser, event);
    // A new event without the dictionary, which the first one has already named.
    AppleEvent search = searchEvent();
    search.setParam(panelevents::kBrowserDirection, Descriptor::textFromString(localized("BubunSearchAE")));
    search.setParam(panelevents::kBrowserText, text);
    const pid_t process = *browser;
    // With this object as context the timer does not fire after its destruction. Process and event
    // are captured by value because the locals are gone by then.
    QTimer::singleShot(secondDelayMs_, this, [this, process, search] { send_(process, search); });
    return true;
}
