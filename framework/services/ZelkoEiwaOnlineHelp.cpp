/*
 * Chooses between a web page and an installed page for an applet's help. helpKey maps the applet
 * to a string key, checkOnlineHelp fetches the home page with libcurl to see whether the site
 * answers, and helpPageOf turns that answer into an address or a path. onlinehelp does all this in
 * one blocking call; onlinehelpLater moves only the probe to a pool thread and does the rest on
 * the context's thread. The probe timeout and the alert presenter are shared by the whole process.
 */
#include "framework/services/ZelkoEiwaOnlineHelp.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPath.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

struct HelpKey {
    std::int32_t applet;
    const char* key;
};

constexpr HelpKey kHelpKeys[] = {
    {ZELKO_APPLET_TE, "OnlineRuvarodevuzi"},   {ZELKO_APPLET_TMA, "OnlineDazedizo"},
    {ZELKO_APPLET_UD, "OnlineVizuzuruz"},      {ZELKO_APPLET_IP, "OnlineDolmetra"},
    {ZELKO_APPLET_ZM, "OnlineOrvantideMenu"},  {ZELKO_APPLET_ZU, "OnlineOrvantideUpdater"},
    {ZELKO_APPLET_ZEM, "OnlineFashioner"},     {ZELKO_APPLET_SB, "OnlineZodaziv"},
    {ZELKO_APPLET_ZEC, "OnlineHandkit"},       {ZELKO_APPLET_GR, "OnlineQuernel"},
    {ZELKO_APPLET_TME, "OnlineExemplon"},
};

std::chrono::milliseconds gProbeTimeout{10000};

void defaultAlert(const QString& header, const QString& contents) {
    qWarning("%s: %s", qPrintable(header), qPrintable(contents));
}

// A function-local static, so the default is in place at the first use, even during static
// initialisation elsewhere.
ZelkoEiwaOnlineHelp::AlertPresenter& alertPresenter() {
    static ZelkoEiwaOnlineHelp::AlertPresenter presenter = defaultAlert;
    return presenter;
}

// Fills the "%@" places of a format in order.
QString fill(QString format, const QStringList& args) {
    for (const QString& a : args) {
        // The search restarts at the beginning each time: "%@/%@" with "A" and "b" becomes "A/%@",
        // then "A/b". An argument that itself holds "%@" would therefore take in the next one.
        // Surplus arguments are dropped, and places without an argument stay.
        const qsizetype at = format.indexOf(QLatin1String("%@"));
        if (at < 0) break;
        format.replace(at, 2, a);
    }
    return format;
}

// libcurl takes a return value other than the byte count as a write error and ends the transfer.
// It passes size as 1, so the item count from fwrite is the byte count.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

}  // namespace

QString ZelkoEiwaOnlineHelp::helpKey(std::int32_t applet) {
    for (const auto& k : kHelpKeys)
        if (k.applet == applet) return QString::fromLatin1(k.key);
    return {};
}

void ZelkoEiwaOnlineHelp::setAlertPresenter(AlertPresenter presenter) {
    alertPresenter() = presenter ? std::move(presenter) : AlertPresenter(defaultAlert);
}

void ZelkoEiwaOnlineHelp::setProbeTimeout(std::chrono::milliseconds timeout) { gProbeTimeout = timeout; }

bool ZelkoEiwaOnlineHelp::checkOnlineHelp() {
    static std::once_flag curlReady;
    // curl_global_init has to come before other libcurl use, and probes can start both on a
    // caller's thread and on pool threads.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    QString address = gZelkoPath ? zelkoPathHomepageURL() : QString();
    if (address.isEmpty()) address = QLatin1String(kDefaultHomepage);

    // A fresh private file for every probe, so nothing left from an earlier one can answer.
    platform::TempFile probe;
    try {
        probe = platform::makeTempFile("qkOnline", ".html");
    } catch (const std::system_error&) {
        return false;
    }
    // Once this succeeds the stream owns the descriptor and fclose closes it; only the failure
    // branch closes it by hand.
    std::FILE* out = ::fdopen(probe.fd, "wb");
    if (!out) {
        ::close(probe.fd);
        std::filesystem::remove(probe.path);
        return false;
    }
    CURL* curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    if (curl) {
        const QByteArray url = address.toUtf8();
        const long timeout = long(gProbeTimeout.count());
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // An error page is no sign that the maker's site is there.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        // Keeps libcurl from using signals for its timeouts, which matters because onlinehelpLater
        // runs the probe off the main thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
        result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    // The flush brings out late write errors, such as a full disk, and the position gives the
    // size. An empty answer counts as unreachable even with CURLE_OK.
    const bool gotPage = std::fflush(out) == 0 && std::ftell(out) > 0;
    std::fclose(out);
    std::error_code ec;
    std::filesystem::remove(probe.path, ec);
    return result == CURLE_OK && gotPage;
}

QString ZelkoEiwaOnlineHelp::onlinehelp(std::int32_t applet, const QString& packageName, bool* internet) {
    if (internet) *internet = false;
    const QString key = helpKey(applet);
    // Tested before the probe, so an applet without a page costs no wait on the network.
    if (key.isEmpty() || hesperonLocalizedString(key).isEmpty()) return {};
    return helpPageOf(applet, packageName, checkOnlineHelp(), internet);
}

void ZelkoEiwaOnlineHelp::onlinehelpLater(std::int32_t applet, const QString& packageName, QObject* context,
                                          std::function<void(const QString& page, bool internet)> done) {
    const QString key = helpKey(applet);
    // In this case done runs at once, before the function returns; otherwise it is called later
    // from the event loop.
    if (key.isEmpty() || hesperonLocalizedString(key).isEmpty()) return done({}, false);
    // The watcher belongs to the context: gone with it, it delivers nothing.
    auto* watcher = new QFutureWatcher<bool>(context);
    // Connected before setFuture, so that even a probe that ends at once is noticed.
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, context,
                     [watcher, applet, packageName, done = std::move(done)] {
                         watcher->deleteLater();
                         bool internet = false;
                         const QString page = helpPageOf(applet, packageName, watcher->result(), &internet);
                         done(page, internet);
                     });
    watcher->setFuture(QtConcurrent::run([] { return checkOnlineHelp(); }));
}

QString ZelkoEiwaOnlineHelp::helpPageOf(std::int32_t applet, const QString& packageName, bool online,
                                        bool* internet) {
    if (internet) *internet = false;
    const QString page = hesperonLocalizedString(helpKey(applet));
    if (page.isEmpty()) return {};

    // Only the home page was probed; the address of the applet's own page is returned without a
    // check.
    if (online) {
        if (internet) *internet = true;
        return fill(hesperonLocalizedString(QStringLiteral("OnlineBase")), {packageName, page});
    }
    // The test is case-sensitive: a package name containing "Medical" or "Hesperon" uses the
    // Hesperon folder, any other name the ZelkoEiwa folder.
    const bool medical = packageName.contains(QLatin1String("Medical")) || packageName.contains(QLatin1String("Hesperon"));
    const QString folder = medical ? QStringLiteral("Hesperon") : QStringLiteral("ZelkoEiwa");
    const QString local = fill(hesperonLocalizedString(QStringLiteral("LocalBase")), {folder, page});
    const QString path = QString::fromStdString(platform::resolveInstallPath(local.toStdString()).string());
    if (local.isEmpty() || !QFileInfo::exists(path)) {
        alertPresenter()(hesperonLocalizedString(QStringLiteral("OnlineHelp Alert Header")),
                         hesperonLocalizedString(QStringLiteral("OnlineHelp Alert Contents")));
        return {};
    }
    return path;
}
