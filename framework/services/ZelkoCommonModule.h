// The toolbox every application of the suite shares: Shift-JIS text for the engines, the
// English/Japanese guess, text files of unknown encoding, the per-user folders, starting
// applications and finding running ones, colours stored as text, character entities.
//
// Shift-JIS here is the Mac Japanese variant the suite writes (platform/MacJapanese.h).
// One instance per process lives in gZelkoCommonModule; its only state is the entity table.
#pragma once

#include "framework/services/QkcTypes.h"
#include "framework/services/ZelkoColor.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <sys/types.h>

class ZelkoCommonModule {
public:
    enum Language { English = 1, Japanese = 2, Unreadable = 3 };
    enum class TextEncoding { ShiftJIS, UTF8, UTF16, EUCJP };

    // Loads the entity table from the framework's "Entity.plist"; usable without it. Without the
    // framework's resources at all there is nothing to load and nothing is logged.
    ZelkoCommonModule();

    // Text conversion. Null strings for bytes that are no valid Shift-JIS.
    static QString sjisToNSString(const char* bytes);
    static QString sjisDataToNSString(const QByteArray& data);
    // Copies at most size-1 bytes of the Shift-JIS form (characters without one become '?')
    // and a NUL; true when the converted text did not fit, that is was size-1 bytes or longer.
    static bool getSjisFromNSString(const QString& string, char* buffer, std::size_t size);
    static void trimHeadTail(QByteArray& data);
    static void trimInsideCheck(QByteArray& data);
    static void trimHeadTailCheckMiddleForEnglish(QByteArray& data);
    static void assistEngTranslateSentence(QString& sentence);

    // Language guess: English or Japanese; Unreadable for a file that cannot be read.
    static int judgeTextDataEorJ(const QByteArray& sjis);
    static int judgeTextStringEorJ(const QString& text);
    static int judgeTextStringEorJOfFile(const QString& path);
    // The file's text in the encoding the system's file-type tool reports; null when the file
    // cannot be read or is not valid in that encoding.
    static QString readTextOfFile(const QString& path);
    // The encoding named by a report of the file-type tool (without the file name in front).
    static TextEncoding encodingFromFileReport(const QByteArray& report);

    // The per-user folders (made where the name says so; the home folder when they cannot be).
    static QString homeFolder();
    static QString documentOrvantide();
    static QString libraryCachesFolder();
    static QString preferencesOrvantideCache();
    static QString preferencesOrvantideCash();
    static QString preferencesOrvantide();
    static QString preferencesFolder();
    // Every folder along the path exists or was made with `mode`; false at the first failure.
    static bool createDirectoriesAtPath(const QString& path, mode_t mode = 0777);
    // Removes the files directly inside the folder and keeps its sub-folders; false when one
    // could not be removed (the others still are).
    static bool removeFileInDirectory(const QString& folder);
    static bool unixPathToFSspec(const QString& path, QkcFileSpec& spec);
    // The classic colon path of an existing item, or null.
    static QString unixPathToClassic(const QString& path);

    // Applications and processes.
    static bool targetApplicationName(const QString& applicationFileName, ProcessSerialNumber& psn);
    // 1 running (launched or found), 0 not found, -1 could not be launched. With `wait`, looks
    // as messaging::launchPolling() says (every 3 seconds, 20 times at most), the event loop
    // running in between.
    static int launchedApplication(const QString& applicationPath, ProcessSerialNumber& psn, bool wait);
    OSStatus getPSN2Creator(OSType creator, OSType type, ProcessSerialNumber& psn) const;
    OSStatus getPSN2Name(const QString& name, ProcessSerialNumber& psn) const;
    bool getNextPSN(ProcessSerialNumber& psn) const;

    // "red green blue alpha" (0.0 to 1.0); an invalid colour for fewer than four numbers.
    static ZelkoColor stringToNSColor(const QString& text);
    // Every entity of the table replaced, in table order; null for null.
    QString convertEntities(const QString& text) const;
    static QString replaceEntities(const QString& text, const QList<QPair<QString, QString>>& table);
    // The "Entity" array of an entity plist ("entity" text, "character" replacement); a missing
    // file, an unreadable one and one without the array are logged and give an empty table.
    static QList<QPair<QString, QString>> readEntityTable(const QString& file);

    const QList<QPair<QString, QString>>& entityArray() const { return entityArray_; }

private:
    QList<QPair<QString, QString>> entityArray_;  // entity text, replacement
};

extern ZelkoCommonModule* gZelkoCommonModule;
