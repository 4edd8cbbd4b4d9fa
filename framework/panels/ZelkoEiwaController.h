// The panel window controller: what a host of the suite holds to show the dictionary and
// translation panels. It keeps the tab indexes of the eight panels, the host's target object
// by which requests are matched, the search field's text and the selected segment, receives
// the request notifications and routes each to one panel, and runs the look-up, search and
// drop actions. It draws nothing: the views library binds widgets to it (mode strip, search
// field, tab view of the self-contained form) or the host lays out the panels' views itself.
//
//   ZelkoEiwaController controller;                            // the process-wide objects
//   controller.initController(frame, document, {ZFDictTab, ZFDocuTab, ZFArchTab});
//   zelkoPostNotification(ZFDictLookupNotification,
//       QVariantMap{{ZFParentKey, zfParent(document)}, {ZFTextKey, "heart"}});
//
// Main thread only.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/services/ZelkoApplet.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class PanelProcess;
struct PanelEnginePaths;
class LookupPanelShare;
struct ZelkoNotification;

// Tab index values.
inline constexpr int kTabAbsent = -1;
inline constexpr int kTabHiddenBase = 100;

// The value a host puts under ZFParentKey: its own object, compared by identity.
inline QVariant zfParent(const void* target) {
    return QVariant::fromValue(const_cast<void*>(target));
}

class ZelkoEiwaController : public QObject {
    Q_OBJECT
public:
    enum class Form { None, SelfContained, HostLaid };

    // Makes the process-wide objects when missing, works out the host and its paths and
    // starts observing the requests.
    ZelkoEiwaController();
    ~ZelkoEiwaController() override;

    // Self-contained form: own mode strip (one segment per known name, in order), search field
    // and tab view; cache name "ZEFWresultO2008" unless given.
    bool initController(const QRect& frame, const void* target, const QStringList& segment,
                        const QString& ostrel = QStringLiteral("ZEFWresultO2008"));
    // Same, then numbers the known names of `unSegment` 100, 101, ...: hidden, but served.
    bool initController(const QRect& frame, const void* target, const QStringList& segment,
                        const QStringList& unSegment);
    // Host-laid form: the host places the panels' views and binds its own search field and
    // progress indicator.
    bool initControllerHostLaid(const QRect& frame, const void* target, QObject* progress,
                                const QString& ostrel);

    Form form() const { return form_; }
    bool hasTabView() const { return form_ == Form::SelfContained; }
    const void* target() const { return zelkoParent_; }
    void setTarget(const void* target) { zelkoParent_ = target; }
    int tabIndex(PanelTab tab) const { return segments_[static_cast<int>(tab)]; }
    // The shown tabs in segment order, and the mode strip's width in points.
    QList<PanelTab> shownTabs() const;
    int modeStripWidth() const { return 8 + 30 * static_cast<int>(shownTabs().size()); }
    QRect frame() const { return frame_; }
    QRect tabViewFrame() const;
    // The engine files the look-up and quick panels use: the process's panel set keeps them,
    // and every controller's set-up works them out again.
    PanelEnginePaths& enginePaths();
    // What the look-up panels of the process share; each look-up panel is made with it.
    std::shared_ptr<LookupPanelShare> lookupShare();

    ZelkoPanel* panel(PanelTab tab) const { return panels_[static_cast<int>(tab)].get(); }
    PanelMenus* menus() const { return menus_.get(); }
    DictionarySelection* dictionarySelection() const { return dictionarySelection_.get(); }
    QObject* zfwPrefController() const { return prefController_.get(); }
    // The container view of the self-contained form, when the views library is installed; the
    // host places it in its window (one left without a parent goes with the controller).
    QObject* mainView() const { return mainView_; }
    QObject* progress() const { return progress_; }

    void setQuickTransLayoutUpDown(bool flag) { quickTransUpDown_ = flag; }
    void setQuickTransTransportButtonHide(bool flag) { quickTransButtonHide_ = flag; }
    bool quickTransUpDown() const { return quickTransUpDown_; }
    bool quickTransButtonHide() const { return quickTransButtonHide_; }
    void setDocStyle(int style);

    // The search field.
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // The user edited the field: an emptied field clears the selected panel.
    void controlTextDidChange(const QString& text);
    // Return in the field; always handled.
    bool insertNewline();

    // The mode strip: the selected segment position (0 in the host-laid form, which has none).
    int selectedSegment() const { return selectedSegment_; }
    void selectSegment(int position);
    void selectMode();
    // The tab whose panel is in front.
    PanelTab frontTab() const { return frontTab_; }

    // Actions.
    void lookupButton(std::optional<int> row = std::nullopt);
    void searchButton();
    void doTranslate(const QString& text, bool english);

    // Writes a note for a portable player: UTF-8 after a byte-order mark, every ':' of the file
    // name made a blank (players refuse it), the folders made; false when they cannot be made
    // or the write fails.
    static bool iPodWriteToFile(const QString& path, const QString& body);

    // The applet number for a bundle signature; `current` when the signature is not one of
    // the suite's hosts.
    static int appletForSignature(const QString& signature, int current);
    void checkOwnApplet();

    // Messages to other applications. Each launches its receiver when it does not run (waiting
    // as ZelkoCommonModule::launchedApplication does) and sends one event without waiting for
    // a reply; failures are logged, with a beep where the user acted.
    //
    // The outside dictionary browser searches the query's first 50 bytes (Shift-JIS) in the
    // direction ticked in the look-up menu; a kind other than 64 is only logged. Always true.
    bool doOutsideApplet(int kind, const QByteArray& query, bool english);
    // The user dictionary editor searches the word (Shift-JIS); a freshly launched editor is
    // given 5 seconds first, on a timer. False when it cannot be launched.
    static bool lookupUD(const QByteArray& word);
    // The translation editor translates the bytes, handed over in the cache folder's
    // "QKAssistant.txt". Always true.
    static bool translateTE(const QByteArray& text);
    // The translation editor opens the file; false when it cannot be launched.
    static bool translateTEOfFile(const QString& path);
    // The launcher shows the bytes (Shift-JIS) in its assistant. Always true.
    static bool navigationZM(const QByteArray& text);
    // Writes the engine dictionary list (`paths.dictPath`) for the style at that position of the style
    // plist: its English-to-Japanese technical dictionaries and the three system dictionaries,
    // each with its learning file. False, with nothing written, when the style plist cannot be
    // read, has no such position, or the list cannot be written.
    static bool saveZP(int styleNumber, const PanelEnginePaths& paths);

signals:
    void searchTextChanged(const QString& text);
    void segmentSelected(int position);
    // The panel of this tab comes to front in the tab view.
    void panelShown(PanelTab tab);
    // The set-up has made the panels: a container view takes their views now.
    void panelsCreated();

private:
    void observeRequests();
    void setUp(const QRect& frame, const void* target, QObject* progress, const QString& ostrel);
    void computePaths();
    bool segmentIs(PanelTab tab) const {
        return tabIndex(tab) != kTabAbsent && tabIndex(tab) == selectedSegment_;
    }
    void showPanel(PanelTab tab);
    void startSiteUpdate();

    // Routing: the request dictionary when this controller serves it, after bringing the tab
    // to front; nothing otherwise.
    std::optional<QVariantMap> route(const ZelkoNotification& note, PanelTab tab,
                                     bool select = true);
    void handleDropOperation(const ZelkoNotification& note);
    void handleChangedFontSize();

    std::shared_ptr<PanelProcess> process_;
    Form form_ = Form::None;
    const void* zelkoParent_ = nullptr;
    std::array<int, kPanelTabCount> segments_;
    std::array<std::unique_ptr<ZelkoPanel>, kPanelTabCount> panels_;
    std::unique_ptr<PanelMenus> menus_;
    std::unique_ptr<DictionarySelection> dictionarySelection_;
    std::unique_ptr<QObject> prefController_;
    QPointer<QObject> mainView_;
    QObject* progress_ = nullptr;
    QRect frame_;
    QString searchText_;
    int selectedSegment_ = 0;
    PanelTab frontTab_ = PanelTab::Dict;
    bool quickTransUpDown_ = true;
    bool quickTransButtonHide_ = false;
};
