// The panels' preferences window: a toolbar of four tabs (dictionaries, translation, search,
// RSS) over the four tab views, sized to the chosen tab's design size; the dictionary and RSS
// tabs can also be shown alone in a floating panel, and the launcher takes the four views
// over into its own preferences window. Each panel window controller has one.
#pragma once

#include <QHash>
#include <QObject>
#include <QSize>

class QAction;
class QMainWindow;
class QStackedWidget;
class QToolBar;
class QWidget;
class ZFWBaseTabView;
class ZelkoEiwaController;

// Tab identifiers, in toolbar order.
inline constexpr const char* ZFWDictTabIdentifier = "DictTab";
inline constexpr const char* ZFWTransTabIdentifier = "TransTab";
inline constexpr const char* ZFWSearchTabIdentifier = "SearchTab";
inline constexpr const char* ZFWRssTabIdentifier = "RssTab";

// The window's sizes for a tab of design size W x H, a title bar of T and a toolbar of B
// points: frame W x (H + T + B), minimum W x (H + T), maximum the same for the translation and
// search tabs and unbounded (empty) for the others.
struct PrefWindowSizes {
    QSize frame;
    QSize minimum;
    QSize maximum;  // empty: unbounded
};
PrefWindowSizes prefWindowSizes(const QString& identifier, QSize design, int titlebar, int toolbar);

class ZFWPrefController : public QObject {
    Q_OBJECT
public:
    // Without a panel window controller: a window without settings to load.
    explicit ZFWPrefController(ZelkoEiwaController* zelkoEiwa = nullptr);
    ~ZFWPrefController() override;

    ZFWBaseTabView* dictTabView() const { return tabViews_[0]; }
    ZFWBaseTabView* transTabView() const { return tabViews_[1]; }
    ZFWBaseTabView* searchTabView() const { return tabViews_[2]; }
    ZFWBaseTabView* rssTabView() const { return tabViews_[3]; }
    QMainWindow* window() const { return zfwPrefWindow_; }
    QWidget* panel() const { return zfwPrefPanel_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* toolbarItem(const QString& identifier) const {
        return toolbarItems_.value(identifier);
    }
    QString selectedTab() const;

    void showAllTab();
    // Shows one tab view alone in the floating panel.
    void showPanel(QWidget* tabView);
    Q_INVOKABLE void hidePanel();
    // The dictionary-list button of the panel window: one tab alone in the floating panel.
    Q_INVOKABLE void showDictTabPanel();
    Q_INVOKABLE void showRssTabPanel();
    // Selects the tab and sizes the window for it.
    void handlePref(const QString& identifier);

    double toolbarHeight() const;
    double titlebarHeight() const;

private:
    ZelkoEiwaController* zfwZelkoEiwa_;
    QMainWindow* zfwPrefWindow_ = nullptr;
    QStackedWidget* zfwPrefTab_ = nullptr;
    QWidget* zfwPrefPanel_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    ZFWBaseTabView* tabViews_[4] = {};
    QHash<QString, QAction*> toolbarItems_;
};
