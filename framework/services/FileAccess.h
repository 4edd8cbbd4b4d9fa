// The suite's per-user cache and document folders, made on first use.
#pragma once

#include <QString>

class FileAccess {
public:
    // ~/Library/Preferences/Orvantide/Cache/QKED (each level made); "/tmp" when it cannot be.
    static QString filePathCacheQKED();
    // ~/Library/Preferences/Orvantide/Cache/LAW (each level made); "/tmp" when it cannot be.
    static QString filePathCacheLAW();
    // ~/Documents/Orvantide, made; the home folder when it cannot be.
    static QString filePathDocument();
    // ~/Documents/Orvantide/LAW, made; the home folder when it cannot be.
    static QString filePathDocumentLAW();
    // "jp.orvantide.QKED" in this user's private temporary folder (prepared copies of books);
    // "/tmp" when it cannot be made.
    static QString filePathTemporaryQKED();
    // ~/Library/<application identifier> and ~/Library/Caches/<application identifier>.
    static QString filePathAppLibrary();
    static QString filePathAppLibraryCaches();
    // <folder>/<name>.app with Contents, Contents/MacOS and Contents/Resources; answers the
    // Resources folder, the package when a level below it fails, "/tmp" when the package fails.
    static QString createPackageFolder(const QString& folder, const QString& packageName);
};
