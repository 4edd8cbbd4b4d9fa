/*
 * Builds a document window around its MyDocument, lays out the rows and carries commands and state
 * between widgets and document. The constructor makes the document with a factory for row views,
 * registers it and runs the set-up, whose steps depend on each other's order. A row is a header,
 * three text panes and a line below. When a text outgrows its pane, growRowOf raises that row and
 * resizeView later restacks all of them; when the width or the font changes, layoutRows measures
 * and places every row anew. Both share layingOut_, which keeps the size signals caused by a
 * layout from starting another change.
 */
#include "apps/ruvarodevuzi/views/DocumentWindow.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/views/DocumentMenus.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/PrintViews.h"
#include "apps/ruvarodevuzi/views/StyleCheckSheet.h"
#include "apps/ruvarodevuzi/views/WebPane.h"
#include "apps/ruvarodevuzi/views/Frames.h"
#include "apps/ruvarodevuzi/views/ZEHeaderView.h"
#include "apps/ruvarodevuzi/views/DocumentFileViews.h"
#include "platform/appkit/WindowPlacement.h"
#include "apps/ruvarodevuzi/views/EditorDrawers.h"
#include "apps/ruvarodevuzi/views/ReadingView.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/ZelkoEiwaController.h"
#include "platform/appkit/AppDefaults.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBottomBarHeight = 26;
constexpr int kDrawerWidth = 380;
// Low enough that the selection drawer keeps its buttons beside the tools drawer in a window
// of the default height.
constexpr int kDrawerMinimumHeight = 160;
constexpr int kGrowthLimit = 10000;  // lines one row may grow to in one go
// Also caps the minimum size hint when a remembered frame is restored, so a large hint cannot
// force a window beyond this size.
constexpr QSize kDefaultWindowSize(900, 560);
// A new window over another at the same place moves this much down and right.
constexpr int kCascade = 22;

// Gives the document the makers for a row's header and its horizontal line, so that it can create
// them without knowing the widgets. The sizes here are provisional; makeRowViews sets parent and
// frame. The number font is read at each call, so a header made later gets the font then in force.
ZERowViewFactory rowViewFactory(ZEAppController& app) {
    ZEPrefController* prefs = &app.prefController();
    ZERowViewFactory factory;
    factory.header = [prefs](double height) -> ZERowHeader* {
        return new ZEHeaderView(QRectF(0, 0, 50, height), prefs->numberFont());
    };
    factory.line = []() -> QObject* {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setGeometry(0, 0, 1, 1);
        return line;
    };
    return factory;
}

// Sets the font on the view and on its text, because the measuring documents use the same font as
// default: with a different one here, the computed heights would not fit the shown lines. An
// invalid colour leaves the text colour as it is.
void applyTextLook(ZETextView& view, const QFont& font, const QColor& color) {
    view.setFont(font);
    view.document()->setDefaultFont(font);
    QPalette palette = view.palette();
    if (color.isValid()) palette.setColor(QPalette::Text, color);
    view.setPalette(palette);
}

}  // namespace

DocumentWindow::DocumentWindow(ZEAppController& app, const MenuBuilder& menus, QWidget* parent)
    : QMainWindow(parent), app_(app), document_(std::make_unique<MyDocument>(app, rowViewFactory(app))) {
    // Closing deletes the window, and the document goes with it, since the window owns it.
    setAttribute(Qt::WA_DeleteOnClose);
    appkit::markMainWindow(*this);
    resize(kDefaultWindowSize);
    // Registered before the set-up, which asks the same controller for the untitled number.
    app.documentController().addDocument(document_.get());
    windowControllerDidLoadNib(menus);
}

DocumentWindow::~DocumentWindow() {
    // The timer asks the document through validateToolbar, so it stops before the document is
    // taken apart.
    if (validation_) validation_->stop();
    // A run still going ends before the views it updates go.
    document_->endTranslation();
    // From here the document has no row area to call back into, and this window's views can be
    // deleted.
    document_->rows().setRowArea(nullptr);
    document_->stopObserving();
    // The rows' views and the panels' view go before the document that holds their texts.
    delete takeCentralWidget();
    // Deleted here rather than left to the base class, whose clean-up of children runs only after
    // the document has been reset.
    if (zeToolsDrawer_) delete zeToolsDrawer_;
    // The controller is given the pointer while the document still exists; only then is the
    // document destroyed.
    app_.documentController().documentClosed(document_.get());
    document_.reset();
}

// --- set-up

void DocumentWindow::windowControllerDidLoadNib(const MenuBuilder& menus) {
    // The steps form a chain: the content must exist before the row area is set, the line unit
    // before a row can grow, the first row before it gets the focus, and the toolbar before
    // showConfirmationColumn, which does nothing without its item. setUp_ stays false throughout,
    // so resize events start no layout of their own.
    MyDocument& doc = *document_;
    ZEPrefController& prefs = app_.prefController();
    buildContent();
    doc.rows().setRowArea(this);
    doc.observeNotifications();

    // The dictionary panels in the tools drawer.
    zeToolsDrawer_ = new QDockWidget(this);
    zeToolsDrawer_->setObjectName(QStringLiteral("zeToolsDrawer"));
    zeToolsDrawer_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar leaves the drawer without a visible one.
    zeToolsDrawer_->setTitleBarWidget(new QWidget(zeToolsDrawer_));
    doc.embedPanels(QRect(0, 0, kDrawerWidth, height()));
    auto* panels = qobject_cast<QWidget*>(doc.zec() ? doc.zec()->mainView() : nullptr);
    // Without a panels' view, or when it is not a widget, an empty widget stands in so that the
    // drawer still has content of the right width.
    if (!panels) panels = new QWidget;
    panels->setMinimumWidth(kDrawerWidth);
    // The panels' forms keep the size they need: where the drawer has less room (a low window,
    // or the selection drawer beside it), it scrolls rather than squeeze the forms' fields.
    auto* scroller = new QScrollArea(zeToolsDrawer_);
    scroller->setObjectName(QStringLiteral("zeToolsScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(panels);
    // Room for the vertical scroll bar is added to the panels' width. Horizontal scrolling is off,
    // so without it the bar would cover part of the forms: with a bar 15 wide, the minimum is 380
    // + 15 = 395.
    scroller->setMinimumSize(kDrawerWidth + scroller->verticalScrollBar()->sizeHint().width(), kDrawerMinimumHeight);
    zeToolsDrawer_->setWidget(scroller);
    addDockWidget(Qt::RightDockWidgetArea, zeToolsDrawer_);
    zeToolsDrawer_->hide();
    attachEditorDrawers(*this, doc);
    attachDocumentFileViews(*this, doc);
    zeReadBrowse_ = new ZEReadingView(doc, content_, int(kBottomBarHeight));

    // growRowOf gives up while the line unit is 0 or less, so it is set before any row is made.
    // The header setting comes before placeContent, which leaves room for the column headers or
    // not by it.
    lineUnit_ = ::lineUnit(ZEPrefController::metricsOf(prefs.sentenceFont()));
    if (!prefs.displayHeader()) setHeadersVisible(false);
    placeContent();
    placeFirstRow();

    makeToolbar();
    showConfirmationColumn(doc.threeSeparate());
    makeStyle();
    if (ZETextView* first = viewAt(0, ZEPane::Source)) first->setFocus(Qt::OtherFocusReason);
    doc.takeDocumentNumber();
    // Sets button and document together, because the connection that keeps the buttons in step
    // with the document is made only further down.
    setConfTransMode(prefs.autoConfirmSwitch());
    buildDocumentMenus();
    if (menus) menus(*this);
    // The toolbar and the menus have changed the room for the rows since the first row was placed,
    // so everything is laid out once more.
    windowDidResize();
    attachPrinting(*this, doc);
    attachStyleCheckSheet(*this, doc);
    setUpWebPane(*this);
    doc.setTerminateFlag(false);

    connect(&doc, &MyDocument::statusTextChanged, zeStatusText_, &QLabel::setText);
    // The signal reports later changes only, so the label is given the present text by hand.
    zeStatusText_->setText(doc.status().text());
    connect(&doc, &MyDocument::relayoutRequested, this, &DocumentWindow::doWindowResize);
    connect(&doc, &MyDocument::toolsToggleRequested, this, [this] { setToolsDrawerOpen(!toolsDrawerOpen()); });
    connect(&doc, &MyDocument::toolsOpenRequested, this, [this] { setToolsDrawerOpen(true); });
    connect(&doc, &MyDocument::toolsCloseRequested, this, [this] { setToolsDrawerOpen(false); });
    connect(&doc, &MyDocument::closeRequested, this, &QWidget::close);
    connect(&doc, &MyDocument::editedChanged, this, &QWidget::setWindowModified);
    connect(&doc, &MyDocument::runStateChanged, this, &DocumentWindow::validateToolbar);
    connect(&doc, &MyDocument::confirmationColumnChanged, this, &DocumentWindow::showConfirmationColumn);
    connect(&doc, &MyDocument::windowResizeRequested, this, [this] { windowDidResize(); });
    connect(&doc, &MyDocument::confTransModeChanged, this, [this](bool on) {
        // Checking a button by code does not emit idClicked, so this does not travel back to the
        // document through the connection below.
        if (QAbstractButton* button = zeConfTransMode_->button(on ? 0 : 1)) button->setChecked(true);
    });
    connect(zeConfTransMode_, &QButtonGroup::idClicked, &doc, [this](int segment) { document_->setConfTransMode(segment == 0); });
    // These sources ask for the application's focus widget and compare its window, so they answer
    // only while the keyboard focus is in this window. With the focus elsewhere there is no
    // selection and no selected text.
    doc.setSelectionProbe([this] {
        auto* view = qobject_cast<ZETextView*>(QApplication::focusWidget());
        return view && view->window() == this && !view->selectedText().isEmpty();
    });
    doc.setSelectedTextSource([this] {
        auto* view = qobject_cast<ZETextView*>(QApplication::focusWidget());
        return view && view->window() == this ? view->selectedText() : QString();
    });
    doc.setStyleIndexSource([this] { return zeStyle_->currentIndex(); });
    doc.setHandWorkQuestion([this](int rows, std::function<void(MyDocument::HandWork)> answer) { askAboutHandWork(rows, std::move(answer)); });
    doc.setFirstResponderSource([this]() -> QObject* {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == this ? focus : nullptr;
    });
    doc.setUntitledNumber(app_.documentController().nextUntitledNumber(&doc));
    // Qt replaces the [*] with its mark for a changed document when setWindowModified is on, and
    // hides it otherwise.
    setWindowTitle(QStringLiteral("%1 %2[*]").arg(app_.localizedString(QStringLiteral("Untitled"))).arg(doc.untitledNumber()));
    placeAsTheUserLeftIt();

    // The enabling rules run while the window is up, as a menu or toolbar would ask them.
    validation_ = new QTimer(this);
    validation_->setInterval(300);
    connect(validation_, &QTimer::timeout, this, &DocumentWindow::validateToolbar);
    validation_->start();
    validateToolbar();
    // From here on, resizes lead to layouts and the user's moves are remembered. Placing the
    // window above comes before it, so that step is not itself taken for the user's doing.
    setUp_ = true;
    // A text another application sent becomes this new document's rows, translated.
    if (app_.cacheFileZeTS()) doc.cachePaste();
}

// Creates the widgets between the menu bar and the bottom edge. The content widget and the rows'
// view have no layout manager: placeContent and the row functions set their children's geometry,
// so the sizes given here are only provisional.
void DocumentWindow::buildContent() {
    content_ = new QWidget(this);
    setCentralWidget(content_);
    content_->installEventFilter(this);
    const char* titleKeys[4] = {"TopHeaderLeft", "TopHeaderSource", "TopHeaderResult", "TopHeaderConfirm"};
    for (int tag = 0; tag < 4; ++tag) {
        topHeaders_[tag] = new ZETopHeader(tag, app_.localizedString(QString::fromLatin1(titleKeys[tag])), content_);
        topHeaders_[tag]->setParentDocument(document_.get());
        topHeaders_[tag]->setFrame(QRectF(0, 0, 10, kZETopHeaderHeight));
    }
    zeSplit_ = new MySplitView(content_);
    zeWebBrowse_ = new ZEWebPane(*document_, zeSplit_);
    zeView_ = new QWidget(zeSplit_);
    zeSplit_->addWidget(zeWebBrowse_);
    zeSplit_->addWidget(zeView_);
    // Extra width goes to index 1, the side with the rows; the web pane at index 0 does not
    // stretch.
    zeSplit_->setStretchFactor(1, 1);
    scrollView_ = new QScrollArea(zeView_);
    scrollView_->setFrameShape(QFrame::Box);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown at all times so that the viewport's width does not depend on the number of rows. A bar
    // coming and going would change the column widths, and with them the line breaks and the row
    // heights.
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The layout functions size the rows' view themselves; a resizable scroll area would override
    // them.
    scrollView_->setWidgetResizable(false);
    documentView_ = new QWidget;
    documentView_->setAutoFillBackground(true);
    documentView_->setBackgroundRole(QPalette::Base);
    scrollView_->setWidget(documentView_);

    bottomBar_ = new QWidget(content_);
    auto* bar = new QHBoxLayout(bottomBar_);
    bar->setContentsMargins(4, 1, 4, 1);
    zeStyle_ = new QComboBox(bottomBar_);
    zeStyle_->setFrame(false);
    bar->addWidget(zeStyle_);
    zeConfTransMode_ = new QButtonGroup(bottomBar_);
    for (int segment = 0; segment < 2; ++segment) {
        auto* button = new QToolButton(bottomBar_);
        button->setCheckable(true);
        button->setText(app_.localizedString(QString::fromLatin1(segment == 0 ? "ConfTransOn" : "ConfTransOff")));
        // The button's id is its segment, 0 for on and 1 for off; the conversions between mode and
        // id elsewhere rely on this.
        zeConfTransMode_->addButton(button, segment);
        bar->addWidget(button);
    }
    zeStatusText_ = new QLabel(bottomBar_);
    bar->addWidget(zeStatusText_, 1);
    // activated comes only from a choice by the user, so filling the box in makeStyle does not run
    // the style action.
    connect(zeStyle_, &QComboBox::activated, this, [this] { document_->styleAction(); });
}

// Records the state as well as applying it, because placeContent takes the space for the headers
// from headersHidden_. The fourth header also needs the confirmation column to be in use.
void DocumentWindow::setHeadersVisible(bool visible) {
    headersHidden_ = !visible;
    topHeaders_[0]->setVisible(visible);
    topHeaders_[1]->setVisible(visible);
    topHeaders_[2]->setVisible(visible);
    topHeaders_[3]->setVisible(visible && document_->threeSeparate());
}

// Divides the content from the bottom up. With a content height of 500 the bar starts at 500 - 26
// = 474, and with the headers hidden the split view gets 0 to 474. A window too low for all parts
// gives the split view height 0, not a negative one.
void DocumentWindow::placeContent() {
    const double w = content_->width();
    const double h = content_->height();
    const double top = headersHidden_ ? 0 : kZETopHeaderHeight;
    bottomBar_->setGeometry(roundedFrame(QRectF(0, h - kBottomBarHeight, w, kBottomBarHeight)));
    zeSplit_->setGeometry(roundedFrame(QRectF(0, top, w, std::max(0.0, h - kBottomBarHeight - top))));
    zeSplit_->refresh();
    // The scroll area fills its side of the splitter, so it is sized after the splitter has been.
    scrollView_->setGeometry(zeView_->rect());
}

void DocumentWindow::placeFirstRow() {
    MyDocument& doc = *document_;
    const double h = doc.minLineHeight();
    const double contentWidth = scrollView_->viewport()->width();
    // At least the row and the line below it, and otherwise close to the viewport's height, so
    // that the background reaches down the window.
    documentView_->resize(int(contentWidth), std::max(int(h + 1), scrollView_->viewport()->height() - 2));
    const ZEColumns columns = columnLayout(contentWidth - kZEHeaderColumnWidth, doc.threeSeparate());
    topHeaders_[0]->setX(0, kZEHeaderColumnWidth + 0.5);
    makeRowViews(0, columns, 0, h);
}

// Creates the three text views of a row over the texts the document holds, and places the header
// and line that the factory has already made. It makes new views at each call, so it is for a row
// that has none yet; rows that have them are moved by the other placeRow.
void DocumentWindow::makeRowViews(unsigned row, const ZEColumns& c, double y, double height) {
    MyDocument& doc = *document_;
    SentenceArray& rows = doc.sentenceArray();
    ZEPrefController& prefs = app_.prefController();
    if (auto* header = static_cast<ZEHeaderView*>(rows.headerAtIndex(row))) {
        header->QWidget::setParent(documentView_);
        header->setParentDocument(&doc);
        header->setFrame(QRectF(0, y, kZEHeaderColumnWidth, height));
        header->setLock(rows.lockAtIndex(row));
        header->show();
    }
    const double xs[3] = {c.srcX, c.dstX, c.conX};
    // With two columns the third has no width of its own. Its hidden view then takes the result
    // column's: widths 400, 400 and 0 become 400, 400 and 400.
    const double ws[3] = {c.src, c.dst, c.con > 0 ? c.con : c.dst};
    for (int pane = 0; pane < 3; ++pane) {
        QTextDocument* text = rows.storageAtIndex(row, ZEPane(pane));
        // The measuring documents have no margin either; a margin here would make the text taller
        // than the height worked out for it.
        text->setDocumentMargin(0);
        auto* view = new ZETextView(QRectF(xs[pane], y, ws[pane], height), text, documentView_);
        view->setViewMode(pane);
        view->setParentDocument(&doc);
        applyTextLook(*view, prefs.sentenceFont(), prefs.normalColor());
        view->setReadOnly(true);
        if (pane == 0) view->setInfo(false);
        rows.setView(row, ZEPane(pane), view);
        // Reports a change only when the pane has the focus and no layout is running, so a
        // translation filled into an unfocused pane is not taken for typing.
        connect(view, &QTextEdit::textChanged, &doc, [this, view] {
            if (!layingOut_ && view->hasFocus()) document_->textDidChange(ZEPane(view->viewMode()));
        });
        // The view is the connection's context: the text belongs to the document and can outlive
        // the view, and a signal after that must not reach it.
        connect(text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, view,
                [this, view] { growRowOf(view); });
        if (pane < 2 || doc.threeSeparate()) {
            // A vertical line stands between two columns, so the source pane has one in either
            // layout and the result pane only when the confirmation column follows it.
            if (pane == 0 || (pane == 1 && doc.threeSeparate())) {
                QFrame* line = view->setVerticalLineOriginX(xs[pane] + ws[pane] + 0.5, y);
                line->setParent(documentView_);
                line->show();
            }
            view->show();
        } else {
            view->hide();
        }
        // Header 0 belongs to the number column, so pane 0 goes with header 1. The positions are
        // the same for each row, and repeating them does no harm.
        topHeaders_[pane + 1]->setX(xs[pane], ws[pane] + 1);
    }
    topHeaders_[3]->setVisible(!headersHidden_ && doc.threeSeparate());
    if (auto* line = qobject_cast<QFrame*>(rows.horizontalLineAtIndex(row))) {
        line->setParent(documentView_);
        line->setGeometry(roundedFrame(QRectF(0, y + height, documentView_->width(), 1)));
        line->show();
    }
}

// Gives a row its views at a given place, taking the header width from row 0 so that the columns
// line up with the rows above. Row 0 itself uses the standard width, having no other row to
// follow.
void DocumentWindow::placeRow(unsigned row, double y, double h) {
    MyDocument& doc = *document_;
    ZEHeaderView* first = row == 0 ? nullptr : headerAt(0);
    const double w0 = first ? first->frame().width() : kZEHeaderColumnWidth;
    const ZEColumns columns = columnLayout(documentView_->width() - w0, doc.threeSeparate(), w0);
    // Keeps growRowOf out while the new views get their frames. The earlier value is put back
    // instead of false, so a call from within a larger layout does not end that layout's
    // protection.
    const bool wasLayingOut = std::exchange(layingOut_, true);
    makeRowViews(row, columns, y, h);
    layingOut_ = wasLayingOut;
}

// Takes the given height off the rows' view, but not below the viewport's height less 2. With a
// viewport of 600, removing 41 from 1000 leaves 959, while removing 41 from 620 gives 579 and
// stops at 598.
void DocumentWindow::shrinkDocumentView(double height) {
    const int floor = scrollView_->viewport()->height() - 2;
    documentView_->resize(documentView_->width(), std::max(floor, int(std::ceil(documentView_->height() - height))));
}

void DocumentWindow::setPaneSelected(unsigned row, int pane, bool selected) {
    ZETextView* view = viewAt(row, ZEPane(pane));
    if (!view) return;
    QPalette palette = view->palette();
    // Both colours come from the application's palette, not from the view's own, which may already
    // hold the highlight; that is how deselecting finds the normal background again.
    const QPalette standard = QApplication::palette(view);
    palette.setColor(QPalette::Base, selected ? standard.color(QPalette::Highlight) : standard.color(QPalette::Base));
    view->setPalette(palette);
}

void DocumentWindow::makeFirstResponder(QObject* view) {
    if (auto* widget = qobject_cast<QWidget*>(view)) widget->setFocus(Qt::OtherFocusReason);
}

void DocumentWindow::scrollRowToVisible(unsigned row) {
    // Margins of 0 scroll just far enough to show the pane, and not at all when it is already
    // visible.
    if (ZETextView* source = viewAt(row, ZEPane::Source)) scrollView_->ensureWidgetVisible(source, 0, 0);
}

QRectF DocumentWindow::frameOfView(const QObject* view) const {
    // The views' own frames keep fractions that the widget geometry rounds away. Null, or an
    // object of another kind, gives an empty rectangle.
    if (auto* text = qobject_cast<const ZETextView*>(view)) return text->frame();
    if (auto* header = qobject_cast<const ZEHeaderView*>(view)) return header->frame();
    return {};
}

void DocumentWindow::showCaution(unsigned row, bool shown) {
    if (ZETextView* source = viewAt(row, ZEPane::Source)) source->setInfo(shown);
}

void DocumentWindow::showPaneNote(unsigned row, int pane, const QString& note, const QString& reason) {
    if (ZETextView* view = viewAt(row, ZEPane(pane))) {
        // A placeholder shows only while the pane is empty, so the note disappears by itself once
        // text arrives. An empty note clears both note and tool tip.
        view->setPlaceholderText(note);
        view->setToolTip(note.isEmpty() ? QString() : note + QStringLiteral(": ") + reason);
    }
}

// The text view that has or would get the focus in this window, even while another window is
// active. Null when that widget is not a row view of this document.
QObject* DocumentWindow::firstResponder() const {
    auto* view = qobject_cast<ZETextView*>(focusWidget());
    return view && view->parentDocument() == document_.get() ? view : nullptr;
}

QRectF DocumentWindow::visibleRect() const {
    const QWidget* viewport = scrollView_->viewport();
    // The scroll bars' values are the offset of the viewport within the rows' view, so the result
    // is in the coordinates of the row frames.
    return QRectF(scrollView_->horizontalScrollBar()->value(), scrollView_->verticalScrollBar()->value(),
                  viewport->width(), viewport->height());
}

void DocumentWindow::scrollToPoint(const QPointF& point) {
    // The scroll bars keep the point within the rows' view.
    scrollView_->horizontalScrollBar()->setValue(int(std::lround(point.x())));
    scrollView_->verticalScrollBar()->setValue(int(std::lround(point.y())));
}

// Makes an action for each known toolbar item, shown or not, and keeps them by identifier.
// arrangeToolbar then only chooses among them, so rearranging the bar loses neither actions nor
// connections.
void DocumentWindow::makeToolbar() {
    toolbar_ = addToolBar(app_.localizedString(QStringLiteral("ToolbarTitle")));
    toolbar_->setObjectName(QString::fromLatin1(kZEToolbarIdentifier));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setMovable(false);
    for (const ZEToolbarItemInfo& info : toolbarItems()) {
        const QString label = app_.localizedString(QString::fromLatin1(info.labelKey));
        auto* item = new QAction(EditorResources::icon(QString::fromLatin1(info.image)), label, this);
        item->setObjectName(QString::fromLatin1(info.identifier));
        item->setToolTip(app_.localizedString(QString::fromLatin1(info.tipKey)));
        item->setData(info.tag);
        const QString action = QString::fromLatin1(info.action);
        const int tag = info.tag;
        connect(item, &QAction::triggered, this, [this, action, tag] {
            document_->perform(action, tag);
            // The command may change what is allowed, so the items are checked at once rather than
            // at the timer's next round.
            validateToolbar();
        });
        toolbarItems_.insert(item->objectName(), item);
    }
    conToolbarItem_ = toolbarItems_.value(QStringLiteral("zeConfId"));

    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = toolbarCustomizationMenu();
        // The menu is made anew for each click, with its check marks as of that moment, and
        // deletes itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(toolbar_->mapToGlobal(at));
    });
    // The stored arrangement is only read here, so it is not saved again.
    arrangeToolbar(::toolbarItemIdentifiers(app_.defaults().value(kZEToolbarConfigurationKey)), false);
}

void DocumentWindow::arrangeToolbar(const QStringList& identifiers, bool save) {
    // The list passed in must not be toolbarOrder_ itself: it comes by reference, and clearing the
    // order would empty it before the loop. The callers pass newly computed lists.
    toolbar_->clear();
    toolbarOrder_.clear();
    for (const QString& id : identifiers) {
        // Recorded before the lookup, so an identifier without an item stays in the order but puts
        // nothing on the bar.
        toolbarOrder_ << id;
        if (id == QLatin1String(kZEToolbarSeparator)) {
            toolbar_->addSeparator();
        } else if (id == QLatin1String(kZEToolbarSpace) || id == QLatin1String(kZEToolbarFlexibleSpace)) {
            auto* space = new QWidget(toolbar_);
            if (id == QLatin1String(kZEToolbarFlexibleSpace))
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                space->setFixedWidth(16);
            toolbar_->addWidget(space);
        } else if (QAction* item = toolbarItems_.value(id)) {
            toolbar_->addAction(item);
        }
    }
    if (save) {
        app_.defaults().set(kZEToolbarConfigurationKey, toolbarConfiguration(identifiers));
        app_.defaults().save();
    }
    // validateToolbar skips items that are not on the bar, so one that has just been added may
    // still carry an old state.
    validateToolbar();
}

void DocumentWindow::setToolbarItemShown(const QString& identifier, bool shown) {
    arrangeToolbar(toolbarWithItem(toolbarOrder_, identifier, shown), true);
}

void DocumentWindow::resetToolbar() { arrangeToolbar(toolbarDefaultItemIdentifiers(), true); }

QMenu* DocumentWindow::toolbarCustomizationMenu() {
    auto* menu = new QMenu(this);
    for (const ZEToolbarItemInfo& info : toolbarItems()) {
        const QString id = QString::fromLatin1(info.identifier);
        QAction* item = menu->addAction(app_.localizedString(QString::fromLatin1(info.labelKey)));
        item->setCheckable(true);
        // Set before toggled is connected; otherwise filling the menu would itself rearrange and
        // save the toolbar.
        item->setChecked(toolbarOrder_.contains(id));
        connect(item, &QAction::toggled, this, [this, id](bool on) { setToolbarItemShown(id, on); });
    }
    menu->addSeparator();
    menu->addAction(app_.localizedString(QStringLiteral("ToolbarDefaultSet")), this, &DocumentWindow::resetToolbar);
    return menu;
}

void DocumentWindow::makeStyle() {
    const MyDocument::StyleMenu menu = document_->makeStyle();
    zeStyle_->clear();
    zeStyle_->addItems(menu.titles);
    zeStyle_->setCurrentIndex(menu.selected);
}

void DocumentWindow::buildDocumentMenus() {
    QMenu* translation = menuBar()->addMenu(app_.localizedString(QStringLiteral("MenuTranslation")));
    translation->setObjectName(QStringLiteral("translationMenu"));
    // Entries can share an action string, such as the three for all rows, so it is the tag that
    // tells the document which one was meant.
    struct Entry {
        const char* key;
        const char* action;
        int tag;
    };
    static const Entry entries[] = {
        {"AllTranslationTool", "allTranslation:", 210},     {"AllEtoJTranslationTool", "allTranslation:", 211},
        {"AllJtoETranslationTool", "allTranslation:", 212}, {"SelTranslationTool", "selTranslation:", 213},
        {"SelEtoJTranslationTool", "selTranslation:", 214}, {"SelJtoETranslationTool", "selTranslation:", 215},
        {"StopTranslationTool", "stopTranslation:", 216},   {"ConfirmTranslationTool", "confirmTranslation:", 217},
        {"AlternateTranslationTool", "alternateTranslation:", 218}, {"AlternateWordTool", "alternateWord:", 219},
    };
    for (const Entry& e : entries) {
        QAction* item = translation->addAction(app_.localizedString(QString::fromLatin1(e.key)));
        item->setData(e.tag);
        item->setObjectName(QString::fromLatin1(e.action));
        const int tag = e.tag;
        connect(item, &QAction::triggered, this, [this, tag] { document_->menuTranslation(tag); });
    }
    connect(translation, &QMenu::aboutToShow, this, [this, translation] { validateMenu(translation); });
    // Comes after the translation menu, which puts Edit, Tools and Window behind it in the menu
    // bar.
    addDocumentCommandMenus(*this);
}

// Asks without blocking: open() returns at once and the answer arrives later through the callback,
// so a caller must not expect a decision when this returns.
void DocumentWindow::askAboutHandWork(int rows, std::function<void(MyDocument::HandWork)> answer) {
    // The window title holds Qt's placeholder for the changed mark, which is taken out for the
    // box's title.
    auto* box = new QMessageBox(QMessageBox::Question, windowTitle().remove(QStringLiteral("[*]")),
                                app_.localizedString(QStringLiteral("HandWorkQuestion")).arg(rows), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("handWorkQuestion"));
    QPushButton* replace = box->addButton(app_.localizedString(QStringLiteral("HandWorkReplace")), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("handWorkReplace"));
    QPushButton* keep = box->addButton(app_.localizedString(QStringLiteral("HandWorkKeep")), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("handWorkKeep"));
    QPushButton* cancel = box->addButton(app_.localizedString(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("handWorkCancel"));
    // Keeping is what a return or a slip of the hand does; nothing is lost either way.
    box->setDefaultButton(keep);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is copied into the connection because it outlives this call. With the window as
    // context it is not called once the window has gone.
    connect(box, &QMessageBox::buttonClicked, this, [replace, keep, answer](QAbstractButton* button) {
        answer(button == replace ? MyDocument::HandWork::Replace
               : button == keep  ? MyDocument::HandWork::Keep
                                 : MyDocument::HandWork::Cancel);
    });
    box->open();
}

// --- enabling

void DocumentWindow::validateToolbar() {
    for (auto it = toolbarItems_.cbegin(); it != toolbarItems_.cend(); ++it) {
        // Items off the bar are left out, which spares the document needless questions every 300
        // milliseconds.
        if (!toolbarOrder_.contains(it.key())) continue;
        it.value()->setEnabled(document_->validateToolbarItem(it.key()));
    }
}

void DocumentWindow::validateMenu(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        bool ok = false;
        const int tag = item->data().toInt(&ok);
        // Separators, submenus and the editing items have no number as data, so ok stays false and
        // they are left alone. Tag 0 converts but is not above 0, which keeps such items enabled.
        if (ok && tag > 0) item->setEnabled(document_->validateMenuItem(tag));
    }
}

void DocumentWindow::setConfTransMode(bool on) {
    if (QAbstractButton* button = zeConfTransMode_->button(on ? 0 : 1)) button->setChecked(true);
    document_->setConfTransMode(on);
}

void DocumentWindow::showConfirmationColumn(bool shown) {
    if (!conToolbarItem_) return;
    // The item offers the opposite of the present state: with the column shown it takes the icon
    // and texts for removing it, and without it those for adding it.
    conToolbarItem_->setIcon(EditorResources::icon(QString::fromLatin1(shown ? "Screen2.tif" : "Screen3.tif")));
    conToolbarItem_->setText(app_.localizedString(QString::fromLatin1(shown ? "UnConfirmTranslationTool" : "ConfirmTranslationTool")));
    conToolbarItem_->setToolTip(
        app_.localizedString(QString::fromLatin1(shown ? "UnConfirmTranslationToolTip" : "ConfirmTranslationToolTip")));
}

// Also false while the window itself is hidden, since visibility includes the parents.
bool DocumentWindow::toolsDrawerOpen() const { return zeToolsDrawer_ && zeToolsDrawer_->isVisible(); }

void DocumentWindow::setToolsDrawerOpen(bool open) {
    if (zeToolsDrawer_) zeToolsDrawer_->setVisible(open);
}

// --- rows

ZEHeaderView* DocumentWindow::headerAt(unsigned row) const {
    // The cast is unchecked and relies on the factory, which makes no other kind of header. A
    // missing header stays null, and callers test for that.
    return static_cast<ZEHeaderView*>(document_->sentenceArray().headerAtIndex(row));
}

ZETextView* DocumentWindow::viewAt(unsigned row, ZEPane pane) const {
    return qobject_cast<ZETextView*>(document_->sentenceArray().viewAtIndex(row, pane));
}

QFrame* DocumentWindow::lineAt(unsigned row) const {
    return qobject_cast<QFrame*>(document_->sentenceArray().horizontalLineAtIndex(row));
}

// Makes a row taller when one of its texts no longer fits; it never makes one lower. Header and
// panes grow together, so the row keeps one height. With a unit of 16, a frame of 20 and a text of
// 50, the steps give 36 and then 52, where it ends.
void DocumentWindow::growRowOf(ZETextView* view) {
    MyDocument& doc = *document_;
    if (layingOut_ || doc.stopRefresh() || !view) return;
    if (view->document()->size().height() <= view->frame().height()) return;
    // A new frame can change a text's size and bring the same signal back here; the flag turns
    // that call away. Each way out below must clear it, or no row would grow again.
    doc.setStopRefresh(true);
    const unsigned row = doc.sentenceArray().indexOfView(view);
    const double D = lineUnit_;
    if (row == kZENotFound || D <= 0) {
        doc.setStopRefresh(false);
        return;
    }
    // One line unit at a time, the top edge staying, until the text fits.
    for (int step = 0; step < kGrowthLimit && view->document()->size().height() > view->frame().height(); ++step) {
        // The header has to grow with the panes, because resizeView takes the row's height from
        // it.
        if (ZEHeaderView* header = headerAt(row)) {
            const QRectF f = header->frame();
            header->setFrame(QRectF(f.x(), f.y(), f.width(), std::ceil(f.height() + D)));
        }
        for (int pane = 0; pane < 3; ++pane) {
            if (ZETextView* v = viewAt(row, ZEPane(pane))) {
                const QRectF f = v->frame();
                v->setFrame(QRectF(f.x(), f.y(), f.width(), std::ceil(f.height() + D)));
                v->resetNumberOfLineBreak();
            }
        }
    }
    doc.setStopRefresh(false);
    // Rows that grow one after another (a run filling translations, a document being read) are
    // stacked once, when the event loop comes round, not once per row.
    if (restackPending_) return;
    // While this is set, further growing rows rely on the restack already waiting. The timer
    // belongs to the window, so nothing runs after the window is gone.
    restackPending_ = true;
    QTimer::singleShot(0, this, [this] {
        restackPending_ = false;
        resizeView();
    });
}

// Stacks the rows by the heights their headers already have, without measuring any text. Each row
// takes its height plus 1 for the line: heights 20 and 36 put the rows at 0 and 21, the lines at
// 20 and 57, and the end at 58.
void DocumentWindow::resizeView() {
    SentenceArray& rows = document_->sentenceArray();
    const bool wasLayingOut = std::exchange(layingOut_, true);
    double y = 0;
    for (unsigned row = 0; row < rows.count(); ++row) {
        ZEHeaderView* header = headerAt(row);
        const double h = header ? header->frame().height() : document_->minLineHeight();
        if (header) {
            header->setFrame(QRectF(header->frame().x(), y, header->frame().width(), h));
            header->setLock(rows.lockAtIndex(row));
        }
        for (int pane = 0; pane < 3; ++pane) {
            if (ZETextView* v = viewAt(row, ZEPane(pane))) v->setFrame(QRectF(v->frame().x(), y, v->frame().width(), h));
        }
        if (QFrame* line = lineAt(row)) line->setGeometry(roundedFrame(QRectF(0, y + h, documentView_->width(), 1)));
        y += h + 1;
    }
    // Only enlarges the rows' view. Making it smaller is left to shrinkDocumentView and
    // layoutRows.
    if (std::ceil(y) > documentView_->height()) documentView_->resize(documentView_->width(), int(std::ceil(y)));
    layingOut_ = wasLayingOut;
    documentView_->update();
}

// Sets the heights of a range of rows from their texts, up or down, and restacks all rows. The
// wrapping width is that of the present frames, so the columns must already be in place.
void DocumentWindow::fitRowHeights(unsigned first, unsigned last) {
    MyDocument& doc = *document_;
    SentenceArray& rows = doc.sentenceArray();
    // An empty document or a range starting past the end has nothing to measure but is still
    // restacked. This test also protects the next line, where an unsigned count of 0 less 1 would
    // wrap round.
    if (rows.count() == 0 || first >= rows.count()) return resizeView();
    // A range may reach past the end: with 5 rows, a last of 9 becomes 4.
    last = std::min(last, rows.count() - 1);
    const QFont font = app_.prefController().sentenceFont();
    auto lines = [&font](ZETextView* view) -> unsigned {
        if (!view) return 0;
        // Measures in a separate document, so the shown text is not laid out again. A missing view
        // counts as 0 lines.
        QTextDocument measuring;
        measuring.setDocumentMargin(0);
        measuring.setDefaultFont(font);
        measuring.setTextWidth(view->frame().width());
        measuring.setPlainText(view->document()->toPlainText());
        return countLineBreaks(measuring);
    };
    const bool wasLayingOut = std::exchange(layingOut_, true);
    for (unsigned row = first; row <= last; ++row) {
        // Only source and result decide the height; the confirmation text is not counted.
        const double h = rowHeight(lines(viewAt(row, ZEPane::Source)), lines(viewAt(row, ZEPane::Result)), lineUnit_,
                                   doc.minLineHeight());
        if (ZEHeaderView* header = headerAt(row)) {
            const QRectF f = header->frame();
            header->setFrame(QRectF(f.x(), f.y(), f.width(), h));
        }
        for (int pane = 0; pane < 3; ++pane) {
            if (ZETextView* v = viewAt(row, ZEPane(pane))) {
                const QRectF f = v->frame();
                v->setFrame(QRectF(f.x(), f.y(), f.width(), h));
                v->resetNumberOfLineBreak();
            }
        }
    }
    layingOut_ = wasLayingOut;
    // The new heights leave the rows below at their old places, so the stacking follows once all
    // heights are set.
    resizeView();
}

// --- full layouts

void DocumentWindow::measureInit(const ZEColumns& columns) {
    // Prepares one measuring document for each column, at the column's width. They are made once
    // for a full layout and reused for each row, so they must be prepared again whenever widths or
    // font change.
    const QFont font = app_.prefController().sentenceFont();
    auto make = [&font](double width) {
        auto measuring = std::make_unique<QTextDocument>();
        measuring->setDocumentMargin(0);
        measuring->setDefaultFont(font);
        measuring->setTextWidth(width);
        return measuring;
    };
    comSrc_ = make(columns.src);
    comDst_ = make(columns.dst);
    comCon_ = make(columns.con > 0 ? columns.con : columns.dst);
}

unsigned DocumentWindow::measure(QTextDocument& measuring, QTextDocument* text) const {
    // A missing text is measured as an empty one, which also clears what the previous row left
    // behind.
    measuring.setPlainText(text ? text->toPlainText() : QString());
    return countLineBreaks(measuring);
}

// Moves the existing views of a row to new columns and a new height, skipping any that are
// missing. It creates none, unlike the placeRow that takes no columns.
void DocumentWindow::placeRow(unsigned row, const ZEColumns& c, double y, double h, bool preferenceChange) {
    MyDocument& doc = *document_;
    const bool three = doc.threeSeparate();
    ZEHeaderView* header = headerAt(row);
    const double w0 = header ? header->frame().width() : kZEHeaderColumnWidth;
    if (header) header->setFrame(QRectF(header->frame().x(), y, w0, h));
    const double xs[3] = {c.srcX, c.dstX, c.conX};
    const double ws[3] = {c.src, c.dst, c.con};
    for (int pane = 0; pane < 3; ++pane) {
        ZETextView* v = viewAt(row, ZEPane(pane));
        if (!v) continue;
        // The third pane is skipped before its width is used, since without a confirmation column
        // that width may be 0. On a preference change the number of columns stays, so views are
        // neither hidden nor shown.
        if (pane == 2 && !three) {
            if (!preferenceChange) v->hide();
            continue;
        }
        v->setFrame(QRectF(xs[pane], y, ws[pane], h));
        v->resetNumberOfLineBreak();
        if (pane == 2 && !preferenceChange) v->show();
        if (QFrame* line = v->verticalLine()) line->setVisible(pane == 0 || (pane == 1 && three));
    }
    if (QFrame* line = lineAt(row)) line->setGeometry(roundedFrame(QRectF(0, y + h, documentView_->width(), 1)));
}

// Lays out all rows from the top: columns from the viewport's width, then height and place of each
// row from its measured texts. A preference change also puts the current font and colour on each
// view. This is the full and costly path; growRowOf and resizeView serve for single rows.
void DocumentWindow::layoutRows(bool preferenceChange) {
    MyDocument& doc = *document_;
    SentenceArray& rows = doc.sentenceArray();
    const double contentWidth = scrollView_->viewport()->width();
    // The width comes first, because placeRow draws each row's line across the width of this view.
    documentView_->resize(int(contentWidth), documentView_->height());
    ZEHeaderView* first = headerAt(0);
    const double x0 = first ? first->frame().x() : 0;
    const double w0 = first ? first->frame().width() : kZEHeaderColumnWidth;
    // The columns share what the number column leaves: with a viewport of 850 and a header of 50
    // at 0, they divide 800 and start at 50.
    const ZEColumns c = columnLayout(contentWidth - w0, doc.threeSeparate(), x0 + w0);
    topHeaders_[0]->setX(x0, w0 + 0.5);
    topHeaders_[1]->setX(c.srcX, c.src + 0.5);
    topHeaders_[2]->setX(c.dstX, c.dst + 0.5);
    if (doc.threeSeparate()) topHeaders_[3]->setX(c.conX, c.con + 0.5);
    topHeaders_[3]->setVisible(!headersHidden_ && doc.threeSeparate());

    measureInit(c);
    ZEPrefController& prefs = app_.prefController();
    const double H = doc.minLineHeight();
    // Each new frame wraps its text again and may report a new size; without this flag growRowOf
    // would change rows while they are being placed.
    const bool wasLayingOut = std::exchange(layingOut_, true);
    double y = 0;
    for (unsigned row = 0; row < rows.count(); ++row) {
        if (preferenceChange) {
            for (int pane = 0; pane < 3; ++pane) {
                if (ZETextView* v = viewAt(row, ZEPane(pane))) applyTextLook(*v, prefs.sentenceFont(), prefs.normalColor());
            }
        }
        const unsigned s = measure(*comSrc_, rows.srcStorageAtIndex(row));
        const unsigned r = measure(*comDst_, rows.dstStorageAtIndex(row));
        if (doc.threeSeparate()) measure(*comCon_, rows.conStorageAtIndex(row));  // measured, never counted
        const double h = rowHeight(s, r, lineUnit_, H);
        placeRow(row, c, y, h, preferenceChange);
        if (preferenceChange && prefs.sourceType() == 1) doc.colorStorage(row);
        y += h + 1;
    }
    layingOut_ = wasLayingOut;
    // Set to the rows' exact end, so unlike resizeView this can also make the view smaller, though
    // not below the viewport's height less 2.
    documentView_->resize(int(contentWidth), int(std::max(y, double(scrollView_->viewport()->height() - 2))));
    documentView_->update();
}

void DocumentWindow::windowDidResize() {
    // layoutRows reads the viewport's width, so the surrounding parts are placed first.
    placeContent();
    layoutRows(false);
}

void DocumentWindow::doWindowResize() {
    ZEPrefController& prefs = app_.prefController();
    // One value says shown and the other hidden, so equal values mean that the window and the
    // preference disagree.
    if (prefs.displayHeader() == headersHidden_) setHeadersVisible(prefs.displayHeader());
    // Worked out again before the rows are laid out, since the font may have changed and the row
    // heights are built from this unit.
    lineUnit_ = ::lineUnit(ZEPrefController::metricsOf(prefs.sentenceFont()));
    placeContent();
    layoutRows(true);
}

// --- window events

void DocumentWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The constructor resizes the window before its content exists, and a layout then would reach
    // for views not yet made.
    if (setUp_) windowDidResize();
    rememberFrameSoon();
}

void DocumentWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    rememberFrameSoon();
}

void DocumentWindow::rememberFrameSoon() {
    // Only what the user did: the frame while the window is shown, once the moving stops.
    if (!setUp_ || !isVisible() || isMinimized() || isMaximized() || isFullScreen()) return;
    if (!frameMemory_) {
        frameMemory_ = new QTimer(this);
        frameMemory_->setSingleShot(true);
        frameMemory_->setInterval(400);
        connect(frameMemory_, &QTimer::timeout, this, &DocumentWindow::rememberFrame);
    }
    // Starting a running timer begins its 400 milliseconds again, so a long drag is stored once,
    // after its last movement.
    frameMemory_->start();
}

void DocumentWindow::rememberFrame() {
    // Tested again because the window may have been hidden, minimized or maximized during the
    // wait.
    if (!isVisible() || isMinimized() || isMaximized() || isFullScreen()) return;
    // pos() includes the window's frame while size() does not; move() and resize() take them in
    // just that way when the window is placed again.
    app_.setDocumentWindowFrame(QRect(pos(), size()));
}

void DocumentWindow::placeAsTheUserLeftIt() {
    const std::optional<QRect> frame = app_.documentWindowFrame();
    // With nothing remembered, the default size stays and the window system chooses the place.
    if (!frame) return;
    QPoint at = frame->topLeft();
    // Not on top of another document's window: a step down and right, as windows cascade.
    QList<QPoint> taken;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && qobject_cast<DocumentWindow*>(w) && w->isVisible()) taken << w->pos();
    // Only an exact match counts as taken: with a window at 100, 100 the next goes to 122, 122.
    // After ten steps the place is accepted even if occupied.
    for (int step = 0; step < 10 && taken.contains(at); ++step) at += QPoint(kCascade, kCascade);
    // Within the screen that holds the place (a screen since removed: the main one), title bar
    // included, so that the window manager can reach it.
    QScreen* screen = QGuiApplication::screenAt(at + QPoint(1, 1));
    if (!screen) screen = QGuiApplication::primaryScreen();
    // A remembered size that is too small is raised to what the content needs, within the default
    // size; the next step then limits it to the screen.
    QSize size = frame->size().expandedTo(minimumSizeHint().boundedTo(kDefaultWindowSize));
    if (screen) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(room.size());
        // The inner maximum keeps the upper bound from falling below the lower, which std::clamp
        // does not allow. On a screen from 0 to 1919 a window 900 wide may start between 0 and
        // 1019; one 1920 wide would give -1 and starts at 0.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    }
    resize(size);
    move(at);
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event) {
    // The rows' area also changes size when a drawer opens or closes beside it.
    if (watched == content_ && event->type() == QEvent::Resize && setUp_) windowDidResize();
    // The resize is only observed here and still goes on to the content widget.
    return QMainWindow::eventFilter(watched, event);
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // A move just before closing may still be waiting for its timer, which goes with the window.
    // It is stored now, while the window is visible, because rememberFrame ignores a hidden one.
    if (frameMemory_ && frameMemory_->isActive()) {
        frameMemory_->stop();
        rememberFrame();
    }
    // The destructor does this again, which covers a window deleted without having been closed.
    document_->stopObserving();
    QMainWindow::closeEvent(event);
}
