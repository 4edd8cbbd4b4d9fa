// What the launcher does once at start, apart from its windows: the style-file clean-up, the
// first-run copies of preset feeds and module dictionaries, the detection of an installed
// medical dictionary, the desktop link and the emptying of its cache folder. Plain functions
// over paths, so that each is tested on a folder of its own.
#pragma once

#include <QString>

#include <functional>

// The user's style file is moved aside (never deleted) when both it and the installed one
// name their version and the names differ. Answers the new path of the moved file, or a null
// string when nothing was moved.
QString cleanUpUserStyleFile(const QString& installedFile, const QString& userFile);

// Copies every entry of `from` into `to` under its own name; an entry whose name already
// exists there is left alone (nothing of the user's is overwritten). Answers the number of
// entries copied; a missing or unreadable `from` copies nothing.
int copyMissingEntries(const QString& from, const QString& to);

struct PelmarkDetection {
    int item = 0;  // 0 none, 1 edition 5, 2 edition 6 application, 3 edition 6 in the browser
    QString path;  // as a path of this machine
};
// `storedPath`: the defaults' "ZMPrefPelmarkPath" (null when absent); `localized`: the
// string table, whose path values name installation paths.
PelmarkDetection detectPelmark(const QString& storedPath, const std::function<QString(const QString&)>& localized);

// Removes everything inside the folder (not the folder); failures are skipped.
void clearFolder(const QString& folder);

// Makes, in `desktopFolder`, a symbolic link to `target` named with the target's display name
// (a bundle's name without ".app"). An existing entry of that name is left alone. Answers
// whether a link was made; the launcher does not report a failure.
bool makeDesktopLink(const QString& desktopFolder, const QString& target);

// The drawing of the news button's badge: the on image with the count, or the off image.
struct NewsBadge {
    bool on = false;
    QString text;        // the count, "%d"
    int fontSize = 0;    // Helvetica-Bold, white
    int x = 0, y = 0;    // the text's origin, from the image's bottom-left corner
};
NewsBadge newsBadge(int count);
