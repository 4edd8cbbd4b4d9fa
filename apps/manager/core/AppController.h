// The style pane of the manager without its widgets: the nine applications as segments, the
// style each of them translates with, the options of the style shown, renaming, the tab
// bookkeeping of the dictionary pages, the style requests of other applications and the
// synchronisation notifications. The plist itself lives in StyleStorage; the pane's view
// (views/StylePane) shows what this controller announces and calls its actions.
#pragma once

#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ManagerResources.h"
#include "apps/manager/core/StyleStorage.h"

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
    // The view replays the tab bookkeeping with its selected pages (at start).
    void langTabReplayRequested();

private:
    void sendPlist();
    void showDownloadedStyles();
    int storedSegment();
    void alert(const char* header, const char* message);

    StyleStorage& storage_;
    appkit::AppDefaults& defaults_;
    ManagerResources resources_;
    QString styleNamePublic_;
    QString currentID_;
    int saveHit_ = 0;
    int selectedStyle_ = 0;
    int baseTabKey_ = 0, currentTabKey_ = 1, currentEJKey_ = 1, currentJEKey_ = 1;
    bool isSegChange_ = false;
    std::array<int, 3> ejOptions_{};
    std::array<int, 36> jeTags_{};
    std::array<std::unique_ptr<DictController>, 6> controllers_;
    std::function<bool(int)> isStartedApplication_;
};

}  // namespace manager
