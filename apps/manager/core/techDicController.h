// The model of the dictionary-list window, in which the user ticks further dictionaries for a
// style, makes a new user dictionary or memory, and deletes a Japanese-to-English user
// dictionary. The window (views/TechDicWindow) shows it and asks it.
#pragma once

#include "apps/manager/core/ManagerResources.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace manager {

// An alert the window shows: header and message keys (or, for the header, a ready text) and
// whether a beep comes first. The button is always "AlertClose".
struct NameAlert {
    QString header;
    QString message;
    bool beep = false;
};

// The checks of a new user dictionary's (kind 1) or memory's (kind 2) name, in their order;
// `name` comes back trimmed. The first that fails answers its alert; when all pass,
// `fileName` holds the file name to create. The style pane's own sheet also refuses a
// backslash (`refuseBackslash`).
std::optional<NameAlert> checkNewDictionaryName(const ManagerResources& resources, QString& name, int kind,
                                                bool english, bool refuseBackslash, QString& fileName);

// The user info of "newDicNotification": the kind (1 or 2) and direction of the name, so that
// the controller of that kind and direction makes the file.
inline constexpr const char* kNewDicKindKey = "kind";
inline constexpr const char* kNewDicEnglishKey = "english";

struct ListRow {
    QString name;
    bool checked = false;
};

class techDicController {
public:
    explicit techDicController(ManagerResources resources);

    // The rows of one kind (0 technical, 1 user dictionaries, 2 memories) become one unticked
    // row per name; other kinds are ignored.
    void setNotSelectedArray(const QStringList& names, int kind);
    QStringList getCheckedArray(int kind) const;
    const QList<ListRow>& rows(int kind) const;
    void setChecked(int kind, int row, bool checked);

    // Page 1 technical, 2 user dictionaries, 3 memories: the localized window title key.
    static QString windowTitleKey(bool english, int page);
    bool isEJ() const { return isEJ_; }
    void setIsEJ(bool english) { isEJ_ = english; }

    // The new-dictionary sheet: kind 1 or 2 from the button's tag (2 or 3).
    void newUD(int tag) { dTypeNum_ = tag - 1; }
    int dTypeNum() const { return dTypeNum_; }
    // The keys of the sheet's texts for the kind: title, folder name, folder title.
    std::array<QString, 3> sheetTextKeys() const;

    // The checks of the OK button in their order; `name` comes back trimmed. The first that
    // fails answers its alert; when all pass, fDictName() holds the file name to create.
    std::optional<NameAlert> checkNewName(QString& name);
    const QString& fDictName() const { return fDictName_; }
    // The checks one by one (true: the name passes).
    static bool checkDicNameEnough(QString& name);
    static bool checkInvalidName(const QString& name, bool refuseBackslash = false);
    bool checkIsCommonDicName(const QString& name) const;
    static bool checkIsOverCountName(const QString& name);
    bool checkExistsNewDic(const QString& name);

    // Ends the sheet: with code 1 posts "newDicNotification" with fDictName() and, in its user
    // info, the sheet's kind and the window's direction.
    void sheetDidEnd(int returnCode);

    // Deletes the Japanese-to-English user dictionary of row `row` of the user-dictionary list:
    // its relation entry (with "DeleteUDNoti"), "WritePlistNoti", the row and the file.
    bool removeUserDictionary(int row);

    // Enters a new dictionary as a ticked row of kind 1 or 2. Answers true when the user
    // dictionary editor runs (the window then warns that it must be restarted).
    bool setCreatedDictionary(const QString& name, int kind);
    // Whether the applet's application, at its registered path, is running.
    static bool isStartedApplication(int applet);

    // The folder of a kind's files (0 technical, of the list's language; 1 user dictionaries;
    // 2 memories), and the action of the list's "Open Folder" button: it opens that folder in
    // the user's file browser. False when the folder is unknown.
    QString folderOfKind(int kind) const;
    bool openFolder(int kind) const;

    // The name a row shows: without its extension; the Pelmark files by their display name.
    QString displayName(const QString& fileName) const;

private:
    QList<ListRow>& rowsOf(int kind);

    ManagerResources resources_;
    std::array<QList<ListRow>, 3> rows_;
    bool isEJ_ = true;
    int dTypeNum_ = 1;
    QString fDictName_;
};

}  // namespace manager
