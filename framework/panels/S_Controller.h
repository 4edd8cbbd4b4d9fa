// The look-up panel: looks a query up in one dictionary of the user's list at a time and keeps
// the hits of all of them in one result list. Three kinds of dictionary:
//
//   "oType"  the standard dictionary, the dictionary library of gTarselModule
//   "tType"  the translation dictionary, a look-up run ("-w") of textengine (English query)
//            or of the Japanese-to-English text engine (Japanese query)
//   "sType"  a book (or a group of books) of the outside dictionary browser's list
//
// It also keeps the browser's list of books, its colours and its hit limit, and has the
// browser's preparation tool prepare the books that the dictionary tab lists as checked. The
// widgets (views/) derive from it; this class draws nothing.
//
//   S_Controller panel(controller.lookupShare());   // the book objects all look-up panels share
//   panel.initialize(setup);          // reads the browser's preferences
//   panel.clear();
//   int code = panel.lookup(sjisQuery, listItem, english, direction);
//
// Result codes of lookup: 0 hits, fewer than the limit; 1 the limit is reached (look no
// further); 2 the list is empty; 3 the engine dictionary list could not be written (general
// edition); 4 the source file could not be written; 6 this dictionary failed.
//
// Main thread only: the engine is awaited on the calling thread, for a bounded time.
#pragma once

#include "framework/bookdict/EntryRecords.h"
#include "framework/bookdict/QkedModule.h"
#include "framework/ejdict/module/TarselData.h"
#include "framework/panels/PanelParts.h"
#include "framework/panels/TransData.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <variant>
#include <vector>

namespace bookdict {
class ZelkoQkedEngine;
class ZelkoQkedPlugin;
}  // namespace bookdict

class LookupPanelShare;

using LookupHit = std::variant<TarselData, TransData, bookdict::WordData>;

class S_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    // `share`: what the look-up panels of the process share (never null).
    explicit S_Controller(std::shared_ptr<LookupPanelShare> share);
    ~S_Controller() override;

    // ZelkoPanel.
    void initialize(const PanelSetup& setup) override;
    int lookup(const QByteArray& query, const platform::PlistValue& dictItem, bool english,
               int direction) override;
    void clear() override;
    void setUnfound() override;
    bool showsUnfound() const override { return unfound_; }
    void setNewSelectRow(int row) override;
    int nowSelectedRow() const override { return selectedRow_; }
    void setDocStyle(int style) override { docStyle_ = style; }
    // The host document's style its next look-up runs with.
    int docStyle() const { return docStyle_; }
    void changeHeadView(int mode) override;
    platform::PlistArray qkedDictList() override;

    // The browser's preferences: its list of books, colours and hit limit.
    void readQKEDplist();
    const platform::PlistArray& qkedDictionaryArray() const { return qkedDictionaryArray_; }
    // Has the preparation tool prepare the checked books of the dictionary list.
    void decodeQked(const platform::PlistArray& dictList);

    // The result list.
    const std::vector<LookupHit>& results() const { return ssResultArray_; }
    // The "titleList" column: the dictionary a row's hit came from.
    QString dictionaryTitle(int row) const;
    // The "itemList" column's text for hits that are not book hits.
    QString indexTitle(int row) const;
    // The row the list shows selected (the views keep it); -1 for none.
    void setSelectedRow(int row) { selectedRow_ = row; }
    int ssHeadMode() const { return ssHeadMode_; }
    const QString& styleNumer() const { return styleNumer_; }

    // Shared by the look-up panels: the most hits the list keeps (400 unless the browser
    // says), the colours.
    int referenceMaxCount() const;
    // The key a look-up searches the standard and book dictionaries with: the query's first 50
    // bytes, fewer when the 50th would cut a double-byte character in two.
    static QByteArray lookupKey(const QByteArray& query);
    const bookdict::RGBA& headColor() const;
    const bookdict::RGBA& textColor() const;
    const bookdict::RGBA& refColor() const;
    // The shared book objects.
    bookdict::ZelkoQkedEngine* qkedEngine() const;
    bookdict::ZelkoQkedPlugin* qkedPlugin() const;
    LookupPanelShare& share() const { return *share_; }

    // Where the books' display plug-ins are looked for, from the next share on (the outside
    // browser's plug-ins folder unless set; empty restores it).
    static void setPluginsFolder(const QString& folder);
    static const QString& pluginsFolderForNewShare();
    // How long a look-up run of an engine may take before it is ended (60 seconds unless set).
    static void setEngineTimeout(std::chrono::milliseconds timeout);
    // Where the preparation tool lies, and the file it reads.
    static QString preparationToolPath();
    static QString decodeListPath();

signals:
    void progressStarted();
    void progressStopped();
    // The list was emptied or grew; views reload it.
    void listReloaded();
    // The result view shows "No entries".
    void unfoundShown();
    void rowSelected(int row);
    void headViewChanged(int mode);

protected:
    QObject* progress() const { return progress_; }

private:
    int lookupStandard(const QByteArray& query, bool english);
    int lookupTranslation(const QByteArray& query, bool english);
    int lookupBooks(const QByteArray& query, const QString& title, int direction);
    int limitResult() const;
    void startProgress();
    void stopProgress();

    std::shared_ptr<LookupPanelShare> share_;
    QPointer<QObject> progress_;
    // The engine files of the process's panel set, which outlives the panel.
    const PanelEnginePaths* enginePaths_ = nullptr;
    platform::PlistArray qkedDictionaryArray_;
    std::vector<LookupHit> ssResultArray_;
    int ssHeadMode_ = 0;
    int selectedRow_ = -1;
    bool unfound_ = false;
    unsigned long selectedDicID_ = 0;
    int docStyle_ = 0;
    QString styleNumer_;
};
