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

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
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
enum UDEMenuTag { kMenuNew = 200, kMenuEdit = 202, kMenuSave = 203, kMenuDelete = 204, kMenuImport = 210, kMenuExport = 211 };

class UDEAppController : public QObject {
    Q_OBJECT
public:
    // client and styleFile: the service account and the relation of the service's copies.
    UDEAppController(const TJStrings& strings, std::unique_ptr<translate::QKTDictionary> client, QString styleFile,
                     QObject* parent = nullptr);

    // Start values, the module launched (when asked) and the dictionaries of the folder
    // listed; none without a folder.
    void awakeFromNib(const QString& userDictionaryFolder, bool launchModule);
    // The first dictionary chosen and its first entry shown.
    void applicationDidFinishLaunching();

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
        int count = 0;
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
    bool canEdit() const { return selectedRow_ >= 0 && !modeEdit; }
    bool canSave() const { return modeEdit; }
    bool canDelete() const { return selectedRow_ >= 0; }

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

    // 'misc'/'zRud': the word for a new entry of the dictionary of that file name.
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
    void alert(const QString& title, const QString& message, const QStringList& buttons,
               std::function<void(int)> done = {});
    bool openSelected(bool dirE);
    void reloadEtoJ(const UDEDictRecord* record);
    void reloadJtoE(const UDEDictRecord* record);
    void countDictionaries();
    void endEditing();
    void takeSnapshot();
    int firstOfType(int type) const;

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
};

}  // namespace vizuzuruz
