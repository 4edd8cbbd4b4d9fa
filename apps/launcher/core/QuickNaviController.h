// The navigation page of the launcher: a local page whose links are link files (property lists
// with the "Path" of a file or application to open), web links and further local pages. This
// class decides what becomes of each address the page's view is asked to load; the view
// (a web view in the result area) asks it.
//
// A link file counts only inside the installed navigation folder; its "Path" is opened, its
// "Script" never run (there is no script host here). Web addresses go to the user's browser.
// Main thread only.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QuickNaviController {
public:
    enum class Decision {
        Load,      // shown in the view
        LinkFile,  // opened through openLinkFile, not shown
        Browser,   // handed to the user's browser, not shown
        Ignore,    // neither
    };
    using Localizer = std::function<QString(const QString&)>;

    explicit QuickNaviController(Localizer localized);

    // The page of the string table's "NaviURL" (an installation path), as a file address; empty
    // when the table names none.
    QUrl naviURL() const;
    // The folder that holds the page: link files count only inside it.
    QString naviFolder() const;

    Decision decide(const QUrl& url) const;
    // Reads the link file and opens its "Path"; false when the file cannot be read, is not a
    // link file of the navigation folder, or names no path that exists.
    bool openLinkFile(const QUrl& url);
    // What opens a path (an application bundle is started, anything else opened with the
    // desktop's opener).
    void setOpener(std::function<bool(const QString& path)> opener) { opener_ = std::move(opener); }

private:
    bool insideFolder(const QString& path) const;

    Localizer localized_;
    std::function<bool(const QString&)> opener_;
};
