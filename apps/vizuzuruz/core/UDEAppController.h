// The dictionary editor's application controller without a window: the dictionaries found in
// the user-dictionary folder, the filters and the entry list, the showing of an entry, the
// flows New, Edit, Save and Delete with their questions and modes, the menu commands and their
// validation, and the word other applications hand over. The window mirrors its state and
// shows what it asks for through its signals.
#pragma once

#include "apps/vizuzuruz/core/UDEItemArray.h"
#include "apps/vizuzuruz/core/UDEItemE.h"
#include "apps/vizuzuruz/core/UDEJServerSync.h"
#include "apps/vizuzuruz/core/UDEModuleClient.h"
#include "apps/vizuzuruz/core/UDETJController.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vizuzuruz {

// A dictionary found: 0 English-to-Japanese (".eud2"), 1 Japanese-to-English (".jud2").
struct UDEDictRecord {
    QString path;
    int type = 0;
    QString name() const;  // the file name, extension included
};

// The dictionaries of a folder, English-to-Japanese first; the extensions are matched with
// their case, and each group is sorted by name (the listing itself is unordered here).
QList<UDEDictRecord> discoverDictionaries(const QString& folder);

// Whether a headword passes the text filter: mode 4 all; 0 begins with (contains, for a
// Japanese-to-English dictionary); 1 ends with; 2 equals; any other mode nothing. An empty
// query is found nowhere.
bool passesTextFilter(const QString& headword, int mode, const QString& query, bool japaneseToEnglish);

// The menu items' tags.
enum UDEMenuTag {
    kMenuNew = 200,
    kMenuEdit = 202,
    kMenuSave = 203,
    kMenuDelete = 204,
    kMenuNewDictionary = 205,
    kMenuImport = 210,
    kMenuExport = 211
};

// Why a name cannot become a new English-to-Japanese dictionary (a string-table key), or
// nothing when it can: empty; a ".", ":", "/" or "\\" in it; 31 or more bytes in Shift-JIS; or a
// dictionary of that name in the folder already (letter case ignored).
std::optional<QString> newDictionaryNameProblem(const QString& name, const QString& folder);

class UDEAppController : public QObject {
    Q_OBJECT
public:
    // client and styleFile: the service account and the relation of the service's copies.
    UDEAppController(const TJStrings& strings, std::unique_ptr<translate::QKTDictionary> client, QString styleFile,
                     QObject* parent = nullptr);

    // Start values, the module launched (when asked, without waiting for it) and the
    // dictionaries of the folder listed; none without a folder. The folder is made when
    // missing and watched: dictionaries made or removed elsewhere are listed as they come.
    void awakeFromNib(const QString& userDictionaryFolder, bool launchModule);
    // The first dictionary chosen and its first entry shown; then the words other
    // applications handed over meanwhile.
    void applicationDidFinishLaunching();
    bool launched() const { return launched_; }

    // Lists the folder again, keeping the chosen dictionary (by its path) when it is still there.
    void refreshDictionaries();
    // The empty English-to-Japanese dictionary a new one is copied from.
    void setStationery(const QString& path) { stationery_ = path; }
    // Makes an English-to-Japanese dictionary of that name (".eud2" added) in the folder and
    // chooses it; answers the key of the problem when it cannot.
    std::optional<QString> createDictionary(const QString& name);
    const QString& folder() const { return folder_; }

    // ---- the module
    // Whether the module is coming up (the window shows it is busy; what needs the module
    // waits for it, typing does not).
    bool moduleBusy() const;

    // ---- dictionaries
    const QList<UDEDictRecord>& dictionaries() const { return dictionaries_; }
    int selectedDictionary() const { return selected_; }
    // The selected record, or null (then treated as English-to-Japanese with no path).
    const UDEDictRecord* selectedRecord() const;
    int selectedType() const { return selectedRecord() ? selectedRecord()->type : 0; }
    // The pop-up's choice: selects and runs dictionaryAction.
    void chooseDictionary(int index);
    void dictionaryAction();
    bool openUserDict(bool dirE, const QString& path);
    int numberUser(bool dirE);

    // ---- filters
    void directionAction(int tag);
    void posAction(int tag);
    void controlTextDidChange(const QString& query);
    int directionTag() const { return directionTag_; }
    bool queryEnabled() const { return directionTag_ != 4; }
    const QString& query() const { return query_; }
    // The pos pop-up's menu: the Japanese-to-English one, or the English-to-Japanese one.
    bool jeMenu() const { return jeMenu_; }
    int posFilter() const { return jeMenu_ ? jePosTag_ : ejPosTag_; }

    // ---- the entry list and the dictionary table
    void reloadData();
    UDEItemArray& itemArray() { return itemArray_; }
    struct DictRow {
        QString name;
        int count = 0;  // -1 while the module that knows it is coming up
    };
    const QList<DictRow>& dictRows() const { return dictRows_; }
    // A cell of the entry list by its column identifier.
    QString cellValue(const QString& column, int row) const;
    // Answers whether the row may become selected; shows its entry or asks to save.
    bool tableViewShouldSelectRow(int row);
    // The row the list has selected (-1: none), as the window reports it.
    void setSelectedRow(int row) { selectedRow_ = row; }
    int selectedRow() const { return selectedRow_; }
    void clickedItemList();
    bool canNew() const { return !pendingSave_ && firstOfType(newModeJE_ ? 1 : 0) >= 0; }
    bool canEdit() const { return selectedRow_ >= 0 && !modeEdit; }
    bool canSave() const { return modeEdit && selectedRecord(); }
    bool canDelete() const { return selectedRow_ >= 0; }

    // Whether an entry being entered or changed differs from what it was when that began.
    bool hasUnsavedEntry();
    // Runs `then` once no unsaved entry is left: at once when there is none, else after asking
    // Save / NotSave / Cancel (`messageKey` says why): after a save that succeeded (also one the
    // module's start put off), or after NotSave, which ends the editing. Cancel runs nothing.
    void whenEntryPutAway(const char* messageKey, std::function<void()> then);

    // ---- flows
    void entryEjNew();
    void entryJeNew();
    void entryEdit();
    void entrySave();
    void entryDelete();
    void saveAlertSheetDidEnd(int returnCode);
    void deleteAlertSheetDidEnd(int returnCode);
    void setEditMode(int mode);
    // From an English-to-Japanese pane's pop-up (the chosen code) or a Japanese-to-English
    // pane's (the tab tag, 100 + code).
    void changePartOfSpeechE(int code);
    void changePartOfSpeechJ(int tabTag);

    // ---- toolbar and menus
    bool newModeJE() const { return newModeJE_; }
    void actionNew() { newModeJE_ ? entryJeNew() : entryEjNew(); }
    void menuDict(int tag);
    bool validateMenuItem(int tag) const;
    // Import (tag 210) and export (tag 211) of the chosen file.
    void procImportFile(const QString& path);
    bool procExportFile(const QString& path);

    // 'misc'/'zRud': the word for a new entry of the dictionary of that file name. Until the
    // start has ended the words wait, in order; an unsaved entry is asked about first; a name
    // that matches no dictionary, even after the folder was listed again, is said.
    void handleAddWord(const QString& word, const QString& dictionaryName);

    // The panes.
    UDEItemEBase* ejPane(int code);
    UDETJController& tj() { return tj_; }
    UDEModuleClient& module() { return module_; }
    UDEJServerSync& sync() { return *sync_; }

    // The status messages (showTJAlert:) and the English-to-Japanese check alerts.
    void showTJAlert(int status);

    int currentTag = 0;
    bool modeEdit = false;
    bool modeUpdate = false;
    bool panelFlag = false;
    // The Japanese-to-English entry as it was when Edit started.
    std::string oldXmlDoc;

signals:
    // A word was handed over: the window comes to the front.
    void wordArrived();
    // moduleBusy() or the module's state changed.
    void busyChanged();
    void listChanged();
    void dictionariesChanged();  // pop-up items or choice, pos menu, New image
    void selectionCleared();
    void tabShown(int tag);
    void paneScrolled(int tag);
    void headwordFocused(int tag);
    void entryListFocused();
    void panesChanged();
    void toolbarChanged();
    void alertRequested(const vizuzuruz::SyncAlert& alert);

private:
    QString text(const char* key) const { return strings_(QString::fromLatin1(key)); }
    void addWord(const QString& word, const QString& dictionaryName);
    void moduleStateChanged();
    // The state of every pane of the direction in use, to tell a changed entry.
    QString entryFingerprint();
    void beginEditing();
    void alert(const QString& title, const QString& message, const QStringList& buttons,
               std::function<void(int)> done = {});
    bool openSelected(bool dirE);
    void reloadEtoJ(const UDEDictRecord* record);
    void reloadJtoE(const UDEDictRecord* record);
    void countDictionaries();
    void endEditing();
    void takeSnapshot();
    int firstOfType(int type) const;
    void watchFolder();

    const TJStrings& strings_;
    UDEModuleClient module_;
    UDETJController tj_;
    std::unique_ptr<UDEJServerSync> sync_;
    UDEItemENoun eNoun_;
    UDEItemEVerb eVerb_;
    UDEItemEAdjective eAdjective_;
    UDEItemEAdverb eAdverb_;
    UDEItemEPreposition ePreposition_;
    UDEItemEConjunctive eConjunctive_;
    UDEItemEPrePhrase ePrePhrase_;
    UDEItemArray itemArray_;

    QList<UDEDictRecord> dictionaries_;
    int selected_ = -1;
    QList<DictRow> dictRows_;
    int directionTag_ = 4;
    QString query_;
    bool jeMenu_ = false;
    int ejPosTag_ = 100;
    int jePosTag_ = 0;
    int selectedRow_ = -1;
    bool newModeJE_ = false;

    QString folder_;
    QString stationery_;
    QFileSystemWatcher watcher_;
    QTimer rescan_;
    bool launched_ = false;
    std::vector<std::pair<QString, QString>> waitingWords_;
    QString editFingerprint_;
    // The module index of the entry being changed, taken when Edit began.
    int editLoc_ = -1;
    // Put off until the module answers.
    bool pendingReload_ = false;
    bool pendingSave_ = false;
    std::optional<int> pendingDelete_;
    std::function<void()> afterSave_;
};

}  // namespace vizuzuruz
