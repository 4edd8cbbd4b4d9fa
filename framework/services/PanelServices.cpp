#include "framework/services/PanelServices.h"

#include "framework/services/ChildProcess.h"
#include "framework/services/FeedCore.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WTModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

RSSCoreFactory& rssFactory() {
    static RSSCoreFactory factory;
    return factory;
}

AlertPresenter& alertPresenter() {
    static AlertPresenter presenter;
    return presenter;
}

URLOpener& urlOpener() {
    static URLOpener opener;
    return opener;
}

PageViewer& pageViewer() {
    static PageViewer viewer;
    return viewer;
}

// A failure reported later than this came from a browser that took the page and has ended
// since (xdg-open waits for a browser it starts itself): the page was shown.
constexpr int kBrowserAnswerMs = 20000;

// Starts `program url` apart from this process (a new session, with no descriptor of ours but
// the standard three: a web engine's sockets kept open in the browser would keep the engine's
// helpers alive) and calls `ended` on the event loop with whether it ended well, or false at
// once when it cannot be started. A middle process waits for the program and tells its exit
// status through a pipe, so that the program itself never becomes our zombie.
bool startWatched(const QString& program, const QString& url, std::function<void(bool ok)> ended) {
    const QByteArray path = QFile::encodeName(program);
    const QByteArray argument = url.toUtf8();
    char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(argument.constData()), nullptr};
    struct rlimit limit {};
    const int highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? int(std::min<rlim_t>(limit.rlim_cur, 65536))
                            : 65536;
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(told[0]);
        ::close(told[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here: the application may run other threads.
        ::setsid();
        int status = 127 << 8;
        const pid_t program = ::fork();
        if (program == 0) {
            resetForExec(highest);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        if (program > 0)
            while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
            }
        [[maybe_unused]] const ssize_t written = ::write(told[1], &status, sizeof status);
        ::_exit(0);
    }
    ::close(told[1]);
    auto* notifier = new QSocketNotifier(told[0], QSocketNotifier::Read, QCoreApplication::instance());
    QElapsedTimer since;
    since.start();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, child, since, ended = std::move(ended)] {
        notifier->setEnabled(false);
        int status = 0;
        const bool told = ::read(int(notifier->socket()), &status, sizeof status) == ssize_t(sizeof status);
        ::close(int(notifier->socket()));
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        notifier->deleteLater();
        const bool ok = told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ended(ok || since.elapsed() > kBrowserAnswerMs);
    });
    return true;
}

}  // namespace

void setRSSCoreFactory(RSSCoreFactory factory) { rssFactory() = std::move(factory); }

std::shared_ptr<RSSCore> makeRSSCore() {
    if (rssFactory()) return rssFactory()();
    return std::make_shared<FeedCore>();
}

void setAlertPresenter(AlertPresenter presenter) { alertPresenter() = std::move(presenter); }

void showFrameworkAlert(const QString& header, const QString& contents, const QString& button) {
    if (alertPresenter()) return alertPresenter()(header, contents, button);
    qWarning().noquote() << hesperonLocalizedStringOrKey(header) + ": " + hesperonLocalizedStringOrKey(contents);
}

void setURLOpener(URLOpener opener) { urlOpener() = std::move(opener); }

void setPageViewer(PageViewer viewer) { pageViewer() = std::move(viewer); }

void showPageWithoutBrowser(const QString& url) {
    if (pageViewer() && pageViewer()(url)) return;
    QString contents = hesperonLocalizedStringOrKey(QStringLiteral("Browser NotOpened Contents"));
    contents.replace(QStringLiteral("%@"), url);
    qWarning().noquote() << "no browser took " + url;
    showFrameworkAlert(QStringLiteral("Browser NotOpened Header"), contents, QStringLiteral("OK"));
}

void openURLInBrowser(const QString& url) {
    if (url.isEmpty()) return;
    if (urlOpener()) return urlOpener()(url);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const bool started = !opener.isEmpty() && QCoreApplication::instance() &&
                         startWatched(opener, url, [url](bool ok) {
                             if (!ok) showPageWithoutBrowser(url);
                         });
    if (!started) showPageWithoutBrowser(url);
}

void openURLInBrowserApplet(const QString& url) {
    if (url.isEmpty()) return;
    if (urlOpener()) return urlOpener()(url);
    if (!WTModule::goWebTranslator(url)) openURLInBrowser(url);
}

void zelkoMakeWebServices(const QString& ownerPath, const QString& translationCachePath, const QString& rssPath,
                          std::optional<ZelkoColor> color) {
    if (!gTranslationController2) {
        gTranslationController2 = new TranslationController2();
        gTranslationController2->setOwnserPath(ownerPath);
        gTranslationController2->setTranslationCachePath(translationCachePath);
        gTranslationController2->setTranslationRSSPath(rssPath);
        gTranslationController2->setTranslationColor(color);
    }
    if (!gRSSSubscriber2) gRSSSubscriber2 = new RSSSubscriber2();
}
