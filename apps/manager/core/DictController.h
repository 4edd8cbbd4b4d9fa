// The model of one dictionary list of a translation style: the technical dictionaries, user
// dictionaries or user translation memories of one direction found in one folder, which of
// them the style selects and in which order, the limits, and new user dictionaries and
// memories made from the application's templates.
#pragma once

#include "apps/manager/core/ManagerResources.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace manager {

// Technical dictionaries, user dictionaries, user translation memories.
enum DicKind { kTechnicalDictionaries = 0, kUserDictionaries = 1, kUserMemories = 2 };

// Most entries of one list that a style may select.
inline constexpr int TDMax = 8;
inline constexpr int UDMax = 5;
inline constexpr int UTMAMax = 5;

// Where outside dictionary installers register their dictionaries ("TRPath": absolute paths).
inline constexpr const char* kRegisteredDictionariesPlist =
    "/Library/Application Support/Orvantide/QKDictionary/TRInfo.plist";

// One row: the file name as found (or a name the scan adds), whether the style selects it,
// and its position in the style's list (-1 when not selected).
struct DictRow {
    QString name;
    bool checked = false;
    int order = -1;
};

class DictController {
public:
    explicit DictController(ManagerResources resources);

    // Sets the kind, folder and direction; for user dictionaries and memories makes the folder
    // when it is missing; then scans.
    void initializeDictController(int type, const QString& folder, bool isEnglish);
    void setDicType(int type) { dicType_ = type; }
    void setDicFolderPath(const QString& folder) { dicFolderPath_ = folder; }
    void setIsEJ(bool isEnglish) { isEnglish_ = isEnglish; }
    void setStylePlistPath(const QString& path) { stylePlistPath_ = path; }

    // Rescans the folder; true when the list has a row.
    bool initializeDictionary();

    // Names of the selected rows by their order; empty when none is selected.
    QStringList selectedDictionary() const;
    QStringList notSelectedDictionary() const;
    // Every row's name; a memory list leaves out the two learning-memory titles.
    QStringList getAllDictionary() const;

    void clearInformation();
    // Makes these names the selection, in this order; names without a dictionary are dropped.
    void updateDictionary(const QStringList& names);
    void updateAllDictionary();
    void loadDictionary(const QStringList& names);
    void unloadDictionary(const QString& name);
    void exchangeDictionary(int up, int down);

    // Whether the selection plus `names` would pass the list's limit; false without names.
    bool checkMaxOver(const QStringList* names) const;
    QString getDicPath(const QString& name) const;
    // Whether the dictionary exists; a missing common dictionary is created now.
    bool isExitsDic(const QString& name);
    // Makes a new dictionary from the template; never replaces an existing file.
    bool createDictionary(const QString& name, bool* isLoaded);
    bool addCreatedDictionary(const QString& name);

    int dicType() const { return dicType_; }
    bool isEnglish() const { return isEnglish_; }
    const QString& dicFolderPath() const { return dicFolderPath_; }
    const QString& stylePlistPath() const { return stylePlistPath_; }
    const QList<DictRow>& allDictionaries() const { return rows_; }
    int limit() const { return dicType_ == kTechnicalDictionaries ? TDMax : UDMax; }

    // Whether a listed file passes the list's kind and direction (the scan's file test).
    bool acceptsFile(const QString& name) const;
    // The template of this list: (name, type) in the bundle's resources.
    std::pair<QString, QString> templateName() const;
    // The localized names of the four common dictionaries.
    QStringList commonNames() const;

private:
    bool isPelmarkPresent(bool english) const;

    ManagerResources resources_;
    int dicType_ = kTechnicalDictionaries;
    QString dicFolderPath_;
    bool isEnglish_ = true;
    QString stylePlistPath_;
    QList<DictRow> rows_;
    bool ePmd_ = false, ePmdA_ = false, jPmd_ = false, jPmdA_ = false;
};

// The header test of a compiled technical dictionary: 15 bytes readable, byte 14 '4' or '5'.
bool hasCompiledDictionaryHeader(const QString& path);

// Copies `from` to a new file `to`; refuses when `to` exists, and leaves nothing behind on a
// failure.
bool copyToNewFile(const QString& from, const QString& to);
// Gives a new Japanese-to-English user dictionary its type 'ZRju' and a blank creator.
void setJapaneseUserDictionaryType(const QString& path);

// The Pelmark file names and the localized display-name key each stands for; empty when the
// name is none of them.
QString pelmarkDisplayKey(const QString& fileName);

}  // namespace manager
