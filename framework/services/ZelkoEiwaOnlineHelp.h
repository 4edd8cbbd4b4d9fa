// The help command of every application: the application's page on the maker's web site when
// the site can be reached, else the page installed with the suite. The caller opens what it
// gets (a web address in the browser, a file with the desktop).
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class QObject;

class ZelkoEiwaOnlineHelp {
public:
    // True when the maker's home page could be fetched (the path registry's "Homepage", else
    // kDefaultHomepage), within the probe's time limit.
    static bool checkOnlineHelp();
    // The help page of the applet: its web address (`*internet` true) or the local file's path
    // (`*internet` false); null for an applet without a page, or when offline and the local
    // page is missing (the user is told so).
    static QString onlinehelp(std::int32_t applet, const QString& packageName, bool* internet);
    // The same answer without holding up the window while the site is probed (up to the
    // probe's time limit when offline): the probe runs on a thread of its own, and `done`
    // gets the page afterwards on `context`'s thread, the missing-page alert shown there
    // first. Nothing runs when `context` has gone by then.
    static void onlinehelpLater(std::int32_t applet, const QString& packageName, QObject* context,
                                std::function<void(const QString& page, bool internet)> done);

    // The key of the applet's page name in the framework's strings; null when it has none.
    static QString helpKey(std::int32_t applet);

    // How the missing-page alert reaches the user: a line on the log by default; the views
    // library installs a message box. An empty presenter restores the default.
    using AlertPresenter = std::function<void(const QString& header, const QString& contents)>;
    static void setAlertPresenter(AlertPresenter presenter);
    static void setProbeTimeout(std::chrono::milliseconds timeout);

    static constexpr const char* kDefaultHomepage = "https://www.orvantide.jp/";

private:
    // The page of the applet once it is known whether the site answers.
    static QString helpPageOf(std::int32_t applet, const QString& packageName, bool online, bool* internet);
};
