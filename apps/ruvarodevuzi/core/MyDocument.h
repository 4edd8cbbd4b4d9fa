// One translation document and the commands its menus and toolbar offer. The document window
// (views/DocumentWindow) shows it and lays its rows out; the decisions live here, most of them
// in the parts the document owns, each the one keeper of its state:
//   rows()                the rows, the current row, the row and column selection (DocumentRows.h)
//   status()              the status line and why the last engine call failed (StatusLine.h)
//   runs()                the translation runs' worker and what failed in a run (RunWorker.h)
//   documentFile(), documentImport(), bridge()   its files, imports and engines
//   the drawers, the confirmation settings and the reading views (DocumentDrawers.h,
//   ConfirmationSettings.h, ReadingViews.h).
// The document ties them together: its commands and its answers to the views' notifications
// use the parts in turn.
//
// The document observes the row views' and drawers' notifications for as long as its window
// is set up, and acts only on those whose object is itself (or, for the drawers, that name
// it). The command methods are the entry points of the menus and the toolbar; perform() maps
// an action name of the tables in DocumentCommands.h to them.
#pragma once

#include "apps/ruvarodevuzi/core/ConfirmationSettings.h"
#include "apps/ruvarodevuzi/core/DictionaryInfo.h"
#include "apps/ruvarodevuzi/core/DocumentCommands.h"
#include "apps/ruvarodevuzi/core/DocumentDrawers.h"
#include "apps/ruvarodevuzi/core/DocumentRows.h"
#include "apps/ruvarodevuzi/core/ReadingPage.h"
#include "apps/ruvarodevuzi/core/RunWorker.h"
#include "apps/ruvarodevuzi/core/StatusLine.h"
#include "apps/ruvarodevuzi/core/SentenceArray.h"
#include "apps/ruvarodevuzi/core/UndoHistory.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ZEReadingLinks;
class QTextDocument;
class ZEAppController;
class ZEAltTransController;
class ZEAltWordController;
class ZETemplateWordController;
class ZEConfTransController;
class ZEDocumentFile;
class ZEDocumentImport;
class ZEEngineBridge;
struct ZEReadingViews;
class ZelkoEiwaController;
struct ZelkoNotification;

class MyDocument : public QObject {
    Q_OBJECT
public:
    // Made with one empty row; `factory` makes the row headers and lines (none for a document
    // without window).
    explicit MyDocument(ZEAppController& app, ZERowViewFactory factory = {}, QObject* parent = nullptr);
    ~MyDocument() override;

    ZEAppController& app() const { return app_; }
    SentenceArray& sentenceArray() { return rows_.sentenceArray(); }
    const SentenceArray& sentenceArray() const { return rows_.sentenceArray(); }
    // The rows, the current row and the selection.
    ZEDocumentRows& rows() { return rows_; }
    const ZEDocumentRows& rows() const { return rows_; }
    // The object under which the document's views post: notifications whose object is this
    // value concern this document.
    QVariant notificationObject() const { return QVariant::fromValue(static_cast<QObject*>(const_cast<MyDocument*>(this))); }
    bool concerns(const ZelkoNotification& note) const;

    // Row state.
    unsigned currentLine() const { return rows_.currentLine(); }
    void setCurrentLine(unsigned line) { rows_.setCurrentLine(line); }
    // The preferences' minimum line height, rounded up.
    double minLineHeight() const { return rows_.minLineHeight(); }
    bool lineSelectFlag() const { return rows_.lineSelectFlag(); }
    const QList<unsigned>& lineSelectArray() const { return rows_.lineSelectArray(); }
    bool srcSelectFlag() const { return rows_.srcSelectFlag(); }
    bool dstSelectFlag() const { return rows_.dstSelectFlag(); }
    bool conSelectFlag() const { return rows_.conSelectFlag(); }

    // Window state.
    bool threeSeparate() const { return confirmation_.columnShown(); }
    void setThreeSeparate(bool three) { confirmation_.setColumnShown(three); }
    bool threadFlag() const { return runs_.running(); }
    void setThreadFlag(bool running) { runs_.setRunning(running); }
    // Which reading view the window shows, if any (the reading views keep it).
    bool readingMode() const;
    bool readingMedicalMode() const;
    bool stopRefresh() const { return stopRefresh_; }
    void setStopRefresh(bool stop) { stopRefresh_ = stop; }
    bool terminateFlag() const { return terminateFlag_; }
    void setTerminateFlag(bool flag) { terminateFlag_ = flag; }
    bool isDocumentEdited() const { return edited_; }
    void updateChangeCount(bool edited = true);

    // The number the application gave the document, 0 until the window was set up.
    unsigned documentNumber() const { return documentNumber_; }
    void takeDocumentNumber();
    // The number in an untitled document's name (0: none given).
    unsigned untitledNumber() const { return untitledNumber_; }
    void setUntitledNumber(unsigned n) { untitledNumber_ = n; }
    // Without a file of its own.
    bool isUntitled();
    // As it was made: untitled, unchanged, one empty row, no page in its web pane.
    bool isUntouched();

    // The embedded dictionary panels, made for the tools drawer with the tabs look-up,
    // literature search and example archives.
    ZelkoEiwaController* zec() const { return zec_.get(); }
    void embedPanels(const QRect& drawerFrame);

    // --- rows on screen: placing, merging, stacking, the header selection, locks, deleting

    // Inserts a row with source `text` after row `index` and places it roughly below it,
    // `lines` lines high; the caller stacks the rows afterwards (resizeView), once per batch.
    void newSentence(const QString& text, unsigned index, unsigned lines) { rows_.newSentence(text, index, lines); }
    // Removes row `index` (>= 1) and appends `text` to the source of the row above.
    void delSentence(const QString& text, unsigned index) { rows_.delSentence(text, index); }
    void resizeView() { rows_.resizeView(); }
    void clearLineClick() { rows_.clearLineClick(); }
    // Unselects the row and removes the entry at `position` of the selection list.
    void clearLine(unsigned row, qsizetype position) { rows_.clearLine(row, position); }
    // Selects the row (appended to the list; sortAndUniq orders it) and answers its source view.
    QObject* selectLine(unsigned row, qsizetype) { return rows_.selectLine(row); }
    void sortAndUniq() { rows_.sortAndUniq(); }
    void setMakeFirstResponder(QObject* view) { rows_.setMakeFirstResponder(view); }
    QObject* preResponder() const { return rows_.preResponder(); }
    // The column-header command for every row.
    void selectAllSentence() { rows_.selectAll(); }

    // The document's file: its reader, the save formats and the settings it stores.
    ZEDocumentFile& documentFile();
    // Its imports of text, RTF, Word, PDF and template files.
    ZEDocumentImport& documentImport();

    // --- the engine bridge and translation runs

    // The document's bridge, made with its number on first use (main thread).
    ZEEngineBridge& bridge();
    // Applies one result sentence to one row (main thread).
    void updateAfterTranslate(const platform::PlistValue& result, unsigned row, bool checker);
    // The runs' worker: whether one is still going (it may outlast Stop by its current row),
    // waiting for it.
    ZERunWorker& runs() { return runs_; }
    // Stops a run and waits for its worker (the window closing).
    void endTranslation();
    // --- the confirmation column and the selection-translation drawer

    // Automatic back-translation of new translations (the mode switch: on = segment 0).
    bool modeConfTrans() const { return confirmation_.automatic(); }
    void setConfTransMode(bool on);
    // Shows or hides the confirmation column with automatic back-translation on or off (a
    // document read from a file).
    void setConfirmationColumn(bool on);
    // Back-translates `text` (English when `english`) into `storage`; a failure keeps it and
    // says why in the status line (false).
    bool doConfirmTranslation(const QString& text, bool english, QTextDocument* storage);
    // The user selected text in a pane (`mode`: 0 source, 1 translation, 2 confirmation).
    void displaySelectionRange(const QString& selected);
    void translationSelectionRange(const QString& selected, int mode);
    ZEConfTransController& confTransController() { return drawers_.confTrans(); }
    ZEAltTransController& altTransController() { return drawers_.altTrans(); }
    // --- alternative words, learning, template words

    ZEAltWordController& altWordController() { return drawers_.altWord(); }
    ZETemplateWordController& templateWordController() { return drawers_.templateWord(); }
    // Removes the word highlight and the alternatives of row `row`'s source and translation
    // views, and empties the alternative-word drawer.
    void clearAltWordSrcDst(unsigned row);
    // Whether the document was made from a template (its placeholders are clickable).
    bool templateDocumentFlag();

    // The dictionary information of the document: of the English-source engine (its last
    // translation) and of the Japanese-source one (its last translation of a run). The
    // document owns both: runs replace them, the file reads and writes them, the
    // alternative-word drawer is handed them. An empty dictionary means none.
    ZEDictionaryInfo& dictInfo() { return dictInfo_; }
    const platform::PlistValue& dictInfoEJ() const { return dictInfo_.ej(); }
    const platform::PlistValue& dictInfoJE() const { return dictInfo_.je(); }

    // The fourteen observations of the window set-up; they end with the window.
    void observeNotifications();
    void stopObserving();

    // Menus and toolbar.
    ZECommandState commandState() const;
    // Tells whether the first responder of the window has selected text (the window sets it).
    void setSelectionProbe(std::function<bool()> probe) { window_.selectionProbe = std::move(probe); }
    // The selected text of the window's first responder and the index chosen in the style
    // pop-up (the window sets them).
    void setSelectedTextSource(std::function<QString()> source) { window_.selectedText = std::move(source); }
    void setStyleIndexSource(std::function<int()> source) { window_.styleIndex = std::move(source); }
    QString selectedText() const { return window_.selectedText ? window_.selectedText() : QString(); }
    int styleIndex() const { return window_.styleIndex ? window_.styleIndex() : -1; }
    bool validateMenuItem(int tag) const;
    // Validating an enabled translate item resets the status line to "Status Idle".
    bool validateToolbarItem(const QString& identifier);
    // The row items of a row's text view or header (`view`); which row it is decides the
    // translation items.
    std::vector<ZEMenuEntry> contextMenuLine(const QObject* view) const;
    std::vector<ZEMenuEntry> contextMenuTop(int tag) const;
    bool statusLineOfText(const QObject* view) const;
    bool statusLineOfHeader(const QObject* header) const;
    // Whether `view` is one of the rows' text views (not a header).
    bool isRowTextView(const QObject* view) const;

    // The style pop-up: the titles of the registry's styles, and the one selected.
    struct StyleMenu {
        QStringList titles;
        int selected = -1;
    };
    StyleMenu makeStyle();

    // The status line: a failure stays in it (the enabling rules do not put "Status Idle" over
    // it) until a command sets the status again.
    ZEStatusLine& status() { return status_; }
    const ZEStatusLine& status() const { return status_; }
    // The user's words for why the engine bridge's last call failed.
    QString bridgeFailureText();

    // The current row's text was edited in `pane`. An edited source has to be split and
    // translated again; an edited translation is the user's own and stays one (a run must not
    // replace it), though its words no longer match the records of the engine's.
    void textDidChange(ZEPane pane = ZEPane::Source);

    // Close-all: keeps the flag and asks the window to close.
    void performCloseFromAllClose(bool terminate);
    // A preference changed: the window lays out again.
    void doWindowResize() { emit relayoutRequested(); }

    // The action of a menu or toolbar item (the names of DocumentCommands.h); false when the
    // document has no such command.
    bool perform(const QString& action, int tag = 0);

    // Commands. Those of the translation runs, the drawers and the tools are made by their
    // own parts of the editor.
    virtual void allTranslation(int tag);
    virtual void selTranslation(int tag);
    virtual void stopTranslation();
    virtual void confirmTranslation();
    virtual void alternateTranslation();
    virtual void alternateWord();
    virtual void readTranslation();
    virtual void readMedical();
    virtual void doLookupWord();
    // The selected word (the empty text without one) to the user dictionary editor, with the
    // style of the pop-up.
    virtual void doUDEdit();
    virtual void doCaseEdit();
    virtual void doDocuSearch();
    virtual void doArchives();
    virtual void doZelkoNavi();
    // --- undo (core/EditCommands.cpp)

    // Whether there is a change to take back (and no run going, which changes rows itself).
    bool canUndo() const;
    // Takes back the last edit typed into a row, or the last change to the rows: a run, a
    // paste, a row split, merged or deleted, an alternative chosen.
    void undo();
    // The rows as they are now go into the history: the next undo brings them back.
    void rememberRows();
    // The user is about to edit a row's pane (`view`): the row as it is now goes into the
    // history when the edit changes its text; further edits of the same pane join that entry.
    void aboutToEditPane(QObject* view);
    // Cut while rows are selected: they are copied, then deleted (false without a selection).
    bool cutSelectedRows();

    // What the user wants when a run would replace translations made or chosen by hand.
    enum class HandWork { Replace, Keep, Cancel };
    // Asks the user about `rows` such rows and hands the answer on (the window shows the
    // question); without one, the hand-made translations are kept.
    using HandWorkQuestion = std::function<void(int rows, std::function<void(HandWork)> answer)>;
    void setHandWorkQuestion(HandWorkQuestion question) { handWorkQuestion_ = std::move(question); }

    // Copy while rows are selected: the selected rows, one line each with their shown panes
    // separated by tabs; while a column is selected, that column. False when neither is
    // selected (the focused pane copies its own selection then).
    bool copySelectedRows();
    QString selectedRowsText() const;
    virtual void doSrcCopy();
    virtual void doDstCopy();
    virtual void doConCopy();
    virtual void doLineDelete();
    // Opens or closes the tools drawer.
    void tools() {
        closeAltWordDrawer();
        emit toolsToggleRequested();
    }
    // Clears the highlight and alternatives of the current row.
    virtual void clearAltWord();
    // Closes the alternative-word drawer (the panel requests and the tools drawer do): the
    // two share the window's side, and the tools drawer would be left no height.
    void closeAltWordDrawer() { hideAlternateWord(); }
    // Colours a row's source and result by the dictionaries their words came from (the
    // preference relayout asks it of every row while all rows are coloured).
    virtual void colorStorage(unsigned row);
    // Colours the words of a post-info list by the kind of dictionary that gave them: the
    // one-technical, several-technical or user colour over each word's source and translation.
    void colorStorage(const platform::PlistArray& postInfo, bool english, QTextDocument* src, QTextDocument* dst);

    // --- the reading views (ReadingViews.cpp)

    // The page of the reading view shown ("Web" instead of "Text"): built, written and loaded.
    bool readingTabShown() const;
    // The page file; empty until a reading view was first shown.
    QString readingPath() const;
    // The page being built (its text, row counter and ruby class).
    const ZEReadingPage& readingPage() const;
    void procReadingHtml();
    void procReadingMedicalHtml();
    // Writes the page built so far to the page file and asks the view to show it again.
    void readingWriteToReload();
    // The medical books the medical page looks its terms up in (the application's book manager
    // unless set).
    void setMedicalBooks(std::unique_ptr<ZEReadingPage::MedicalBooks> books);
    // Where the pages' headers, script and style sheet come from (the bundle's resources
    // unless set).
    static void setReadingResourceFolder(const QString& folder);
    static QString readingResourceFolder();
    // The focused view of the window, for the tool commands (the window sets it).
    void setFirstResponderSource(std::function<QObject*()> source) { window_.firstResponder = std::move(source); }
    // A word of a view's alternatives menu was chosen.
    virtual void replaceAltWord(const QString& word, int tag);
    // The caution mark of a source view was clicked.
    virtual void clickedJJStatus(QObject* view);

    // Handlers of the observed notifications (each called only for this document).
    virtual void keyDown(const ZelkoNotification& note);
    virtual void doubleClick(const ZelkoNotification& note);
    virtual void mouseDown(const ZelkoNotification& note);
    virtual void paste(const ZelkoNotification& note);
    virtual void selectAll(const ZelkoNotification& note);
    virtual void doAltWord(const ZelkoNotification& note);
    virtual void doAltWordClear(const ZelkoNotification& note);
    virtual void headerClick(const ZelkoNotification& note);
    virtual void lineClick(const ZelkoNotification& note);
    virtual void serialClick(const ZelkoNotification& note);
    virtual void lockClick(const ZelkoNotification& note);
    virtual void changeAltTrans(const ZelkoNotification& note);

    // Text another application sent (the application's 'zeTS' file) becomes the rows, and the
    // whole document is translated; the request is used once.
    void cachePaste();
    // The position, in the current row's word records, of the word last clicked.
    int postInfoCurrentNumber() const { return postInfoCurrentNumber_; }
    // The find notification of a row's text view: show the find panel, find next, or take
    // the selection of the focused row view as the search text (core/FindCommands.cpp).
    virtual void performFindPanelAction(const ZelkoNotification& note);
    virtual void doTemplateWord(const ZelkoNotification& note);

    // --- find and the menu commands that pass their work on (core/FindCommands.cpp,
    // core/MenuCommands.cpp)

    // The search text of the document's find panel (the panel's field shows it).
    const QString& findQuery() const { return findQuery_; }
    void setFindQuery(const QString& text);
    // Finds the search text after the selection of the focused row view (or of the current
    // row's source), selects it and makes its view the focus; beeps when it is nowhere.
    void nextFind();
    void prevFind() {}
    // Scrolls the rows so that `view` lies wholly in sight.
    void findAssist(QObject* view);
    // The style pop-up's choice goes to the embedded panels.
    void styleAction();
    // A translation command of the Translation menu, by the item's tag (210 to 219).
    void menuTranslation(int tag);
    void hideConfirmTranslation();
    void hideAlternateTranslation();
    virtual void hideAlternateWord();
    void hideTools();
    void fontLarger();
    void fontSmaller();
    // The selection of the focused row view to the tools application's world clock (looked
    // up as a city) or converter; nothing without a focused row view.
    void callWorldClock();
    void callConverter();
    // The row view that is the window's focus, if any, and the text selected in a row view.
    QObject* firstResponderRowView() const;
    QString selectedTextOfView(QObject* view) const;

    // --- printing, the web views' loads, the web pane's selection, the style-check sheet

    // The print command: `tag` 0 prints the HTML page, 1 source and result, 2 the sources, 3
    // the results (as text); the print panels are shown.
    void printDocument(int tag);
    // Asks the window to print the text (types 1 to 3) or the page, written to printPath().
    void printShowingPrintPanel(bool showPanels);
    int printType() const { return printType_; }
    bool printFlag() const { return printFlag_; }
    QString makePrintView() const;
    bool makePrintViewZelko(const QString& path) const;
    QString printPath();
    // The document's web views.
    enum class WebView { Pane, Reading, Print };
    // A web view starts loading `address`: the pane keeps it as its page, the reading view
    // sends the searches of a dictionary link.
    void webViewDidStartProvisionalLoad(WebView view, const QString& address);
    ZEReadingLinks& readingLinks();
    // The web pane's select-text action with the page's selected text: its sentences become
    // rows (row 0 and new rows after it, or new rows after the last row of a changed document).
    void actionSelectText(const QString& selected);
    QString webSelectText() const { return webSelectText_; }
    // The style-check sheet ended (1 OK: `proposal` replaces the current row's source, which
    // is translated again).
    void sheetDidEnd(int returnCode, const QString& proposal);

signals:
    // The window prints: the text of a text print, or the HTML page at `path`.
    void printTextRequested(const QString& text, bool showPanels);
    void printPageRequested(const QString& path, bool showPanels);
    // The window shows the style-check sheet.
    void styleCheckSheetRequested(const QString& findings, const QString& sentence, const QString& proposal);
    void statusTextChanged(const QString& text);
    void closeRequested();
    void relayoutRequested();
    void toolsToggleRequested();
    void editedChanged(bool edited);
    // A command that is not built yet was asked for (its name).
    void commandUnavailable(const QString& action);
    // A run started or ended: the toolbar and menus enable other commands.
    void runStateChanged();
    // The confirmation column was shown or hidden; the mode switch was set.
    void confirmationColumnChanged(bool shown);
    // The window lays its rows out again for a changed set of rows or columns.
    void windowResizeRequested();
    void confTransModeChanged(bool on);
    // The window shows the reading page (`web`) or the rows.
    void readingTabChanged(bool web);
    // The reading page file was written: the reading view loads it again.
    void readingPageWritten(const QString& path);
    // The panel requests open the tools drawer.
    void toolsOpenRequested();
    // The find panel comes to the front; its search text changed.
    void findPanelRequested();
    void findQueryChanged(const QString& text);
    // The tools drawer closes (the menu command, or another drawer takes its place).
    void toolsCloseRequested();

private:
    // The commands of core/MenuCommands.cpp by action name (perform).
    bool performMenuCommand(const QString& action, int tag);
    // The pane (0 to 2) of row `row` that `view` shows, -1 for none.
    int paneOfView(unsigned row, const QObject* view) const;

    // The status texts of a run, looked up on the main thread when it starts.
    struct RunTexts {
        QString translate, progress;
    };
    // The workers of the two runs; `style` is the style pop-up's index at the start.
    void procAllTranslation(int tag, int style, const RunTexts& texts);
    void procSelTranslation(int tag, int style, const RunTexts& texts);
    void startWorker(void (MyDocument::*body)(int, int, const RunTexts&), int tag);
    // Starts the worker once the user said what becomes of the hand-made translations.
    void startWorkerKeeping(void (MyDocument::*body)(int, int, const RunTexts&), int tag, HandWork choice);
    // The rows a run would give a new translation in place of one made or chosen by hand.
    QList<unsigned> handRowsReplacedBy(bool selectionRun) const;
    // Whether a run passes row `row` by, its hand-made translation kept (main thread).
    bool keptByHand(unsigned row) const;
    // Runs `work` on the main thread and waits for it; false when the document closed first.
    bool performOnMainThread(const std::function<void()>& work) { return runs_.performOnMainThread(work); }
    void postStatusText(const QString& text);
    // The row's source text, read on the main thread; nothing when the document closed first.
    std::optional<QString> sourceOfRow(unsigned row);
    // Splits row `row` (worker): false when the run must end; `inserted` the rows added.
    bool splitRow(unsigned row, int& direction, unsigned& inserted);
    // Translates row `row` (worker): false when the run must end; `translated` whether a
    // result was applied.
    bool translateRow(unsigned row, int& direction, int style, bool& translated);
    // A run's dictionary information goes to the alternative-word drawer (worker).
    void passDictInfo();
    void updateRow(const platform::PlistValue& result, unsigned row, bool checker);

    // Row editing: the word a click found (its record's position, its stretch in the clicked
    // pane and in the other one); its alternatives went to both menus and the drawer.
    struct ClickedWord {
        bool found = false;
        int position = -1;
        qint64 ptr = 0, len = 0, otherPtr = 0, otherLen = 0;
    };
    ClickedWord offerAlternatives(unsigned row, QObject* view);
    // The word's stretch of a pane's text.
    static QString textAt(QTextDocument* text, qint64 ptr, qint64 len);
    // The word record of the last click in the current row; null when there is none.
    platform::PlistValue* currentWordRecord();
    // Sends a learning request to the engine of the current row's source language.
    void learn(const platform::PlistValue& request, bool clear, const char* writeError);
    // Splits a text into sentences through the bridge; nothing on failure (logged).
    std::optional<QStringList> splitForRows(const QString& text, const char* readError);
    // Splits a pasted text: each of its paragraphs and lines of a letter on its own.
    std::optional<QStringList> splitBlocksForRows(const QString& text, const char* readError);
    // The current row takes the first sentence, new rows below it the others (marked split);
    // answers the row of the last sentence.
    unsigned fillRows(const QStringList& sentences);

    // The first result sentence of a back-translation; nothing on failure (logged, and its
    // reason kept by the status line).
    std::optional<QString> backTranslate(const QString& text, int direction);
    // A row's pane says that the engines gave it nothing, and why (an empty note goes).
    void notePane(unsigned row, ZEPane pane, const QString& note, const QString& reason = {});
    // The status line at the end of a run: idle, or what failed in it.
    void endRunStatus();

    // A row as the undo history keeps it, and a row set back to such a state.
    ZERowState rowState(unsigned row);
    void applyRowState(unsigned row, const ZERowState& state);
    // Whether row `row` is the same row as `state` keeps, and still as it was then.
    bool rowIs(unsigned row, const ZERowState& state) const;

    // The tool commands: the row pane that had the focus last takes it back when the focus is
    // elsewhere; the text selected there.
    QString toolSelection(bool restoreFocus);
    void postPanelRequest(const char* notification);
    void copyColumn(ZEPane pane);
    ZEReadingViews& reading();
    void openReadingFile();
    void leaveReadingTab();

    // Whether a drawer's notification names this document (its object, or "Doc" / the parent
    // window in a dictionary object).
    bool namesMe(const ZelkoNotification& note) const;

    ZEAppController& app_;
    ZEDocumentRows rows_;
    ZEStatusLine status_;
    ZEConfirmationSettings confirmation_;
    std::unique_ptr<ZelkoEiwaController> zec_;
    // What the window answers when asked (none for a document without window): whether its
    // first responder has selected text, that text, the style pop-up's index, the focused view.
    struct WindowAnswers {
        std::function<bool()> selectionProbe;
        std::function<QString()> selectedText;
        std::function<int()> styleIndex;
        std::function<QObject*()> firstResponder;
    } window_;
    std::unique_ptr<ZEReadingViews> reading_;
    bool stopRefresh_ = false;
    bool terminateFlag_ = false;
    bool edited_ = false;
    bool observing_ = false;
    unsigned documentNumber_ = 0;
    unsigned untitledNumber_ = 0;

    std::unique_ptr<ZEEngineBridge> bridge_;
    std::unique_ptr<ZEDocumentFile> file_;
    std::unique_ptr<ZEDocumentImport> import_;
    // While a run changes a row's texts, they are not the user's edits.
    bool applyingRun_ = false;
    ZEDictionaryInfo dictInfo_;
    ZEUndoHistory history_;
    // A row as it was before the user began to edit one of its panes, and the pane whose edits
    // have an entry in the history already (edits that follow join it).
    struct PendingEdit {
        ZERowState row;
        int pane = 0;
        unsigned line = 0;
    };
    std::optional<PendingEdit> pendingEdit_;
    QPointer<QTextDocument> editing_;
    HandWorkQuestion handWorkQuestion_;
    // The source texts of the rows the running run passes by, their hand-made translations kept.
    QList<QPointer<QTextDocument>> keptRows_;
    int postInfoCurrentNumber_ = -1;
    ZEDocumentDrawers drawers_{app_, *this};
    QString findQuery_;
    // Printing, the web pane's selection, the reading page's links (a child of the document).
    int printType_ = 0;
    bool printFlag_ = false;
    QString webSelectText_;
    ZEReadingLinks* readingLinks_ = nullptr;
    // Last, so that its worker has ended before anything the worker uses goes.
    ZERunWorker runs_{this};
};
