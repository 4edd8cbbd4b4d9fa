// The style pane of the manager without its widgets: the nine applications as segments, the
// style each of them translates with, the options of the style shown, renaming, the tab
// bookkeeping of the dictionary pages, the style requests of other applications and the
// synchronisation notifications. The plist itself lives in StyleStorage; the pane's view
// (views/StylePane) shows what this controller announces and calls its actions.
#pragma once

#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ManagerResources.h"
#include "apps/manager/core/StyleStorage.h"
#include "apps/manager/core/techDicController.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace appkit {
class AppDefaults;
}

namespace manager {

// One application of the pane: its key in "Selection" and the image shown for it.
struct StyleSegment {
    const char* key;
    const char* image;
};
inline constexpr std::array<StyleSegment, 9> kStyleSegments{{
    {"ZM", "ZM.tif"},
    {"SB", "SB.tif"},
    {"TE", "TE.tif"},
    {"GR", "Quernel32.tif"},
    {"TMA", "TMA.tif"},
    {"UD", "UD.tif"},
    {"TME", "TMEditor32.tif"},
    {"ADD", "Office.png"},
    {"MAIL", "Mail.png"},
}};
// The segments whose lower page lists all files of a kind instead of the style's lists.
inline constexpr int kAllUserDictionariesSegment = 5;
inline constexpr int kAllMemoriesSegment = 6;

// Defaults key of the segment last shown (its applet key).
inline constexpr const char* kSMSelectedTag = "SMSelectedTag";

// What a style request names: a segment, or the office pane.
struct StyleRequestTarget {
    bool office = false;
    int segment = 0;
};
// The code table of the requests: both editions' codes, unknown ones giving segment 0.
StyleRequestTarget styleRequestTarget(const QString& code);
// The request's text: UTF-16 after a byte-order mark, else Shift-JIS; nothing when the bytes
// do not decode.
std::optional<QString> decodeStyleRequest(const QByteArray& bytes);

// The six style lists: (side, key) of each, in the order they are shown.
struct StyleList {
    const char* side;  // "EJ" or "JE"
    const char* key;   // "TD", "UD" or "UserTMA"
    int kind;          // DicKind
    bool english;
};
inline constexpr std::array<StyleList, 6> kStyleLists{{
    {"EJ", "TD", kTechnicalDictionaries, true},
    {"EJ", "UD", kUserDictionaries, true},
    {"EJ", "UserTMA", kUserMemories, true},
    {"JE", "TD", kTechnicalDictionaries, false},
    {"JE", "UD", kUserDictionaries, false},
    {"JE", "UserTMA", kUserMemories, false},
}};

// What the buttons of one side allow.
struct DicButtonStates {
    bool up = false, down = false, remove = false, add = false;
};

class AppController : public QObject {
    Q_OBJECT
public:
    AppController(StyleStorage& storage, appkit::AppDefaults& defaults, ManagerResources resources,
                  QObject* parent = nullptr);
    ~AppController() override;

    // Loads the plist, sets up the lists and shows the stored segment. False when the plist
    // can be read neither from the user's file nor from the seed: the application then alerts
    // "ApplicationCautionHeader" and ends.
    bool awakeFromNib();

    // Segments.
    void setSelectSeg(int segment);
    // A click on segment `index` of control `control` (0 to 2).
    void appSegChange(int control, int index);
    void selectTableViewAction(int segment);
    int saveHit() const { return saveHit_; }
    const QString& currentID() const { return currentID_; }
    // The lower page: 0 the style's lists, 1 all user dictionaries, 2 all memories.
    int lowerPage() const;

    // The style menu: the position chosen, and each entry's title (empty for a separator).
    void changeStyle(int position);
    int selectedStyle() const { return selectedStyle_; }
    QStringList styleTitles() const;
    bool isSeparatorAt(int position) const;
    // Shows a style: options, lists (pruned of files that are gone).
    void setupStyleData2(int position);

    // Options of the style shown: the item of each English-to-Japanese pop-up and the tag of
    // each Japanese-to-English row (in the option table's order).
    int ejOption(int index) const { return ejOptions_[std::size_t(index)]; }
    int jeOptionTag(int row) const { return jeTags_[std::size_t(row)]; }
    // Pop-up `tag` (0 to 2) chose item `index`; row `row` chose tag `tag`.
    void optionPopupChange(int tag, int index);
    void selectJeOptionPopup(int row, int tag);

    // Renaming the style chosen in the menu: its current name, then the sheet's OK with the
    // field's text (trimmed in place). Refusals alert and keep the sheet open.
    QString editStyleName() const;
    enum class RenameResult { Renamed, NoName, Refused };
    RenameResult snOKButtonAction(QString& name);
    // False when `name` is the default style's name or that of a style at another position
    // (letter case ignored).
    bool checkStyleName(const platform::PlistArray& styles, int nonTargetIndex, const QString& name) const;
    bool styleNameEditable() const { return selectedStyle_ != 0; }

    // Tab bookkeeping: a page with this label key ("EJTab", "JETab", "TDTab", "UDTab",
    // "UTMATab") was selected.
    void tabViewDidSelect(const QString& labelKey);
    // The replay at start: the language page, then the two pages of the side shown.
    void changeLangTab(const QString& languageKey, const QString& editKey, const QString& dictTypeKey);
    int baseTabKey() const { return baseTabKey_; }
    int currentTabKey() const { return currentTabKey_; }
    int currentEJKey() const { return currentEJKey_; }
    int currentJEKey() const { return currentJEKey_; }

    // Menu validation: the style export and import items (titled with "StyleExportMenu" and
    // "StyleInportMenu") only while the window shows the style pane ("Fashioner"); every other
    // item always.
    bool validateMenuItem(const QString& title, const QString& selectedToolbarIdentifier) const;

    // 'misc'/'opTS': the request's bytes.
    void handleStyleRequest(const QByteArray& data);

    // Dictionary selections. The active list (index in kStyleLists) follows currentTabKey();
    // -1 for none. `row` is the row selected in its table, -1 for none.
    int activeList() const;
    DicButtonStates updateButton(int selectedRow) const;
    // Remove, up and down on the active list; up and down answer the row to select (-1 when
    // nothing moved). `je` names the side whose buttons were used.
    void removeTD(bool je, int row);
    int raiseUpTD(bool je, int row);
    int raiseDownTD(bool je, int row);
    // Dragging within a style table: refused while segment 5 or 6 is shown. A drop of `rows`
    // above row `dropRow` of the active list answers the moved rows' new positions; nothing
    // when refused.
    bool canDragRows() const;
    std::optional<QList<int>> acceptDrop(const QList<int>& rows, int dropRow);
    // Stores the active list in the style shown (side "JE" when `je`), or list `list` for
    // storeList().
    void writeUpdateDicZelkoPlist(bool je);
    void storeList(int list);

    // The dictionary-list window's model, and the add button of a side: the active list
    // rescanned, the window filled with the files of that direction the style does not list.
    // Answers the page to open (1 technical, 2 user dictionaries, 3 memories).
    techDicController& listWindow() { return listWindow_; }
    int loadTD(bool english);
    void setNonSelectionDic(bool english);
    // The window's OK: adds the checked files of the active list's kind (dicWindowOK) or of all
    // three kinds of the direction (dicWindowOK2). False when the window stays open.
    bool dicWindowOK();
    bool dicWindowOK2();
    void openMaxOverAlert(int kind);

    // The pane's new-dictionary sheet (tags 1, 2, 10 to 13): the keys of its title, folder name
    // and folder title; then its OK with the field's text (trimmed in place): an alert for the
    // first check that fails, else "newDicNotification" is posted.
    std::array<QString, 3> newUD(int tag);
    std::optional<NameAlert> newDicOKButtonAction(QString& name);
    bool isEJ() const { return isEJ_; }
    int dTypeNum() const { return dTypeNum_; }
    // "newDicNotification": makes the file with the controller of the kind and direction the
    // notification names (the pane's own when it names none).
    void newDicWindowOKAction(const QString& fileName, std::optional<int> kind, std::optional<bool> english);

    // The running-application warnings: 1 user dictionaries changed, 2 memories changed.
    void alertStartedApplication(int kind);

    // Export and import of one style. exportStyle() writes the style at `position` to `path`
    // (atomically); readImportStyle() checks the file and puts it in place of the style shown,
    // keeping that style's name and position. False (after the alert) on a failure.
    bool exportStyle(int position, const QString& path);
    bool readImportStyle(const QString& path);

    // The list controllers, by their index in kStyleLists.
    DictController& dictController(int list) { return *controllers_[std::size_t(list)]; }
    const DictController& dictController(int list) const { return *controllers_[std::size_t(list)]; }
    StyleStorage& storage() { return storage_; }

    // Whether the applet's application runs (the example editor's warning); replaceable.
    void setRunningCheck(std::function<bool(int applet)> check) { isStartedApplication_ = std::move(check); }

signals:
    // The style menu's entries changed (load, download, rename).
    void stylesReloaded();
    // A segment was selected (its page, icon and style shown).
    void segmentSelected(int segment);
    // A style's options and lists are shown.
    void styleShown(int position);
    // Beep and a one-button alert.
    void alertRequested(const QString& headerKey, const QString& messageKey);
    // The same with ready texts.
    void alertTextRequested(const QString& header, const QString& message);
    // A list's entries changed (index in kStyleLists); the views reload it.
    void listChanged(int list);
    // The view replays the tab bookkeeping with its selected pages (at start).
    void langTabReplayRequested();

private:
    void sendPlist();
    void showDownloadedStyles();
    int storedSegment();
    void alert(const char* header, const char* message);
    bool addCheckedFiles(int list, QStringList checked);

    StyleStorage& storage_;
    appkit::AppDefaults& defaults_;
    ManagerResources resources_;
    QString styleNamePublic_;
    QString currentID_;
    int saveHit_ = 0;
    int selectedStyle_ = 0;
    int baseTabKey_ = 0, currentTabKey_ = 1, currentEJKey_ = 1, currentJEKey_ = 1;
    bool isSegChange_ = false;
    bool isEJ_ = true;
    int dTypeNum_ = 1;
    QString fDictName_;
    techDicController listWindow_;
    std::array<int, 3> ejOptions_{};
    std::array<int, 36> jeTags_{};
    std::array<std::unique_ptr<DictController>, 6> controllers_;
    std::function<bool(int)> isStartedApplication_;
};

}  // namespace manager
