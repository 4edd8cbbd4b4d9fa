// The window of one translation document: the toolbar, the column headers, the rows area
// (a scrolling view of row headers and text views, laid out in three or two columns), the
// style pop-up, the automatic-confirmation switch and the status line below, and the tools
// drawer with the embedded dictionary panels. It makes its document and shows it; the
// document decides what its menus and toolbar offer.
#pragma once

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowLayout.h"
#include "apps/ruvarodevuzi/core/SentenceArray.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

class MyDocument;
class QAction;
class QButtonGroup;
class QComboBox;
class QDockWidget;
class QFrame;
class QLabel;
class QScrollArea;
class QTextDocument;
class QTimer;
class MySplitView;
class ZEWebPane;
class QToolBar;
class ZEAppController;
class ZEHeaderView;
class ZETextView;
class ZETopHeader;
class ZEReadingView;

class DocumentWindow : public QMainWindow, public ZERowArea {
    Q_OBJECT
public:
    // Adds the application's menus to a document window's menu bar.
    using MenuBuilder = std::function<void(DocumentWindow&)>;

    // Makes the document and sets the window up (toolbar, panels, first row, layout).
    explicit DocumentWindow(ZEAppController& app, const MenuBuilder& menus = {}, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    MyDocument& document() { return *document_; }

    // Parts of the window.
    QWidget* zeView() const { return zeView_; }
    // The split view of the web pane (above) and the rows (below).
    MySplitView* zeSplit() const { return zeSplit_; }
    ZEWebPane* webPane() const { return zeWebBrowse_; }
    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* documentView() const { return documentView_; }
    ZETopHeader* topHeader(int tag) const { return topHeaders_[tag]; }
    QComboBox* zeStyle() const { return zeStyle_; }
    QButtonGroup* zeConfTransMode() const { return zeConfTransMode_; }
    QLabel* zeStatusText() const { return zeStatusText_; }
    QDockWidget* zeToolsDrawer() const { return zeToolsDrawer_; }
    // The reading view shown over the rows while a reading view is on.
    ZEReadingView* zeReadBrowse() const { return zeReadBrowse_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* toolbarAction(const QString& identifier) const { return toolbarItems_.value(identifier); }
    QAction* conToolbarItem() const { return conToolbarItem_; }
    // The identifiers of the toolbar's items, in order (separators and spaces included).
    QStringList toolbarItemIdentifiers() const { return toolbarOrder_; }

    ZEHeaderView* headerAt(unsigned row) const;
    ZETextView* viewAt(unsigned row, ZEPane pane) const;
    QFrame* lineAt(unsigned row) const;

    // Full layout after a size change (also after a document was read).
    void windowDidResize();
    // Full layout after a preference change: headers shown or hidden, fonts and colours.
    void doWindowResize();
    // ZERowArea: what the document asks of its rows on screen.
    void placeRow(unsigned row, double y, double h) override;
    // Stacks the rows again from the top at their present heights; the rows' view grows when
    // they need more room and never shrinks here.
    void resizeView() override;
    void fitRowHeights(unsigned first, unsigned last) override;
    void shrinkDocumentView(double height) override;
    void setPaneSelected(unsigned row, int pane, bool selected) override;
    void makeFirstResponder(QObject* view) override;
    void scrollRowToVisible(unsigned row) override;
    QRectF frameOfView(const QObject* view) const override;
    void showCaution(unsigned row, bool shown) override;
    void showPaneNote(unsigned row, int pane, const QString& note, const QString& reason) override;
    QObject* firstResponder() const override;
    QRectF visibleRect() const override;
    void scrollToPoint(const QPointF& point) override;
    // The row's text at its columns needs more height: it grows by one line unit at a time.
    void growRowOf(ZETextView* view);

    // Shows or hides a toolbar item (the user's customization); the arrangement is saved in the
    // application's defaults and every new window starts with it.
    void setToolbarItemShown(const QString& identifier, bool shown);
    void resetToolbar();
    // The customization menu of the toolbar: each allowed item to tick, and the default set.
    QMenu* toolbarCustomizationMenu();

    // Runs the enabling rules over the toolbar items (as the window does while it runs).
    void validateToolbar();
    // Enables the menu's tagged items by the document's rules.
    void validateMenu(QMenu* menu);
    void setConfTransMode(bool on);
    // The confirmation command's toolbar item while the column is shown or hidden.
    void showConfirmationColumn(bool shown);
    bool toolsDrawerOpen() const;
    void setToolsDrawerOpen(bool open);

    // Asks whether a run may replace `rows` translations made or chosen by hand (a sheet on the
    // window); the answer comes when the user gives it.
    void askAboutHandWork(int rows, std::function<void(MyDocument::HandWork)> answer);

    // Layout figures of the window: the line unit and the one-line row height.
    double lineUnit() const { return lineUnit_; }
    double columnHeadersHiddenBy() const { return headersHidden_ ? kZETopHeaderHeight : 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void windowControllerDidLoadNib(const MenuBuilder& menus);
    void buildContent();
    void placeContent();
    void placeFirstRow();
    void makeRowViews(unsigned row, const ZEColumns& columns, double y, double height);
    void makeToolbar();
    void arrangeToolbar(const QStringList& identifiers, bool save);
    void makeStyle();
    void buildDocumentMenus();
    void layoutRows(bool preferenceChange);
    void measureInit(const ZEColumns& columns);
    unsigned measure(QTextDocument& measuring, QTextDocument* text) const;
    void placeRow(unsigned row, const ZEColumns& columns, double y, double h, bool preferenceChange);
    void setHeadersVisible(bool visible);
    // The size and place the user left the last window at: a new window takes them.
    void placeAsTheUserLeftIt();
    void rememberFrameSoon();
    void rememberFrame();

    ZEAppController& app_;
    std::unique_ptr<MyDocument> document_;
    QWidget* content_ = nullptr;
    QWidget* zeView_ = nullptr;
    MySplitView* zeSplit_ = nullptr;
    ZEWebPane* zeWebBrowse_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    QWidget* documentView_ = nullptr;
    ZETopHeader* topHeaders_[4] = {};
    QWidget* bottomBar_ = nullptr;
    QComboBox* zeStyle_ = nullptr;
    QButtonGroup* zeConfTransMode_ = nullptr;
    QLabel* zeStatusText_ = nullptr;
    QDockWidget* zeToolsDrawer_ = nullptr;
    ZEReadingView* zeReadBrowse_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMap<QString, QAction*> toolbarItems_;
    QStringList toolbarOrder_;
    QAction* conToolbarItem_ = nullptr;
    QTimer* validation_ = nullptr;
    QTimer* frameMemory_ = nullptr;
    std::unique_ptr<QTextDocument> comSrc_, comDst_, comCon_;
    double lineUnit_ = 0;
    bool headersHidden_ = false;
    bool layingOut_ = false;  // frames change without starting growth
    bool setUp_ = false;
    bool restackPending_ = false;
};
