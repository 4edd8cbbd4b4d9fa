// The document window offscreen: set-up, column layout, row heights and growth, headers
// shown and hidden, the toolbar, the row views and their menus. The new window is saved as a
// picture.
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"
#include "apps/ruvarodevuzi/tests/WindowTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/ZEHeaderView.h"
#include "apps/ruvarodevuzi/views/ZEPrefWindow.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/PanelViews.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

using namespace editortest;

namespace {

class EditorWindowTest : public WithWindows<EditorTest> {
protected:
    // The tests here open their windows at this default size. The column test takes its expected
    // widths from the viewport, so they do not depend on the 900.
    DocumentWindow& open(int width = 900, int height = 560) { return openWindow({}, {{width, height}, false}); }
};

TEST_F(EditorWindowTest, ANewWindowHasOneEmptyRowAndItsToolbar) {
    DocumentWindow& w = open();
    MyDocument& doc = w.document();
    EXPECT_EQ(doc.sentenceArray().count(), 1u);
    EXPECT_EQ(doc.documentNumber(), 1u);
    ASSERT_TRUE(w.headerAt(0));
    EXPECT_EQ(w.headerAt(0)->lineNumber(), 1u);
    EXPECT_DOUBLE_EQ(w.headerAt(0)->frame().width(), 55);
    EXPECT_EQ(w.headerAt(0)->toolTip(), localized("HowToMutltiSelect"));
    EXPECT_EQ(w.headerAt(0)->statusButton()->toolTip(), localized("HowToLock"));
    EXPECT_TRUE(w.headerAt(0)->statusButton()->isChecked());  // unlocked
    // The pane number doubles as the view mode. Comparing the document pointers shows that a view
    // edits the row's own storage and not a copy of its text.
    for (int pane = 0; pane < 3; ++pane) {
        ZETextView* v = w.viewAt(0, ZEPane(pane));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->viewMode(), pane);
        EXPECT_EQ(v->document(), doc.sentenceArray().storageAtIndex(0, ZEPane(pane)));
        EXPECT_TRUE(v->isVisible());  // three panes by default
    }
    // Offscreen, the platform may give no widget the focus at all, so that outcome is accepted
    // too; focus on another widget is not.
    EXPECT_TRUE(w.viewAt(0, ZEPane::Source)->hasFocus() || !QApplication::focusWidget());

    EXPECT_EQ(w.toolbarItemIdentifiers(), toolbarDefaultItemIdentifiers());
    QStringList shown;
    // Actions without an object name are left out of the comparison; the named ones must match the
    // list below in order.
    for (QAction* a : w.toolbar()->actions()) {
        if (!a->objectName().isEmpty()) shown << a->objectName();
    }
    EXPECT_EQ(shown, QStringList({"zeAllTransId", "zeSelTransId", "zeStopTransId", "zeAlterTransId", "zeAlterWordId",
                                  "zeConfId", "zeReadTransId", "zeReadMedicalId", "zeLookUpWordId", "zeUDEditId",
                                  "zeCaseEditId", "zeDocuSearchId", "zeArchivesId", "zezelkoNaviId", "zeToolsId"}));
    EXPECT_EQ(w.conToolbarItem(), w.toolbarAction("zeConfId"));
    EXPECT_FALSE(w.toolbarAction("zeAllTransId")->icon().isNull());
    EXPECT_EQ(w.toolbarAction("zeAllTransId")->toolTip(), localized("AllTranslationToolTip"));
    // Idle: the translate items are on, stop is off, and the status line says so.
    EXPECT_TRUE(w.toolbarAction("zeAllTransId")->isEnabled());
    EXPECT_FALSE(w.toolbarAction("zeStopTransId")->isEnabled());
    EXPECT_EQ(w.zeStatusText()->text(), localized("Status Idle"));
    // Stands in for a running translation without starting one. validateToolbar is called by hand
    // after each change, so the checks do not depend on when the toolbar refreshes itself.
    doc.setThreadFlag(true);
    w.validateToolbar();
    EXPECT_FALSE(w.toolbarAction("zeAllTransId")->isEnabled());
    EXPECT_FALSE(w.toolbarAction("zeToolsId")->isEnabled());
    EXPECT_TRUE(w.toolbarAction("zeStopTransId")->isEnabled());
    // Must be cleared before the tools item is triggered further down: the item is disabled while
    // the flag is set, and QAction ignores trigger() on a disabled action.
    doc.setThreadFlag(false);
    w.validateToolbar();

    // The tools drawer holds the panels of the look-up, literature and archives tabs.
    ASSERT_TRUE(doc.zec());
    EXPECT_EQ(doc.zec()->target(), &doc);
    EXPECT_FALSE(w.toolsDrawerOpen());
    w.toolbarAction("zeToolsId")->trigger();
    EXPECT_TRUE(w.toolsDrawerOpen());
    // Lets the pending show and layout events of the drawer run before the window is laid out
    // again and its picture is taken.
    QCoreApplication::processEvents();
    w.windowDidResize();
    const auto picture = testsupport::saveWindowPicture(w, "editor_new_document");
    EXPECT_FALSE(picture.empty());
}

TEST_F(EditorWindowTest, TheToolbarKeepsTheUsersArrangement) {
    DocumentWindow& w = open();
    std::unique_ptr<QMenu> menu(w.toolbarCustomizationMenu());
    for (QAction* a : menu->actions()) {
        // The entries are found by their localized titles. setChecked emits toggled but not
        // triggered, so the customization menu has to act on the check state itself.
        if (a->text() == localized("ToolsTool")) a->setChecked(false);
        if (a->text() == localized("AllEtoJTranslationTool")) a->setChecked(true);
    }
    EXPECT_FALSE(w.toolbarItemIdentifiers().contains("zeToolsId"));
    EXPECT_TRUE(w.toolbarItemIdentifiers().contains("zeAllEtoJTransId"));
    const QStringList arranged = w.toolbarItemIdentifiers();
    // Released before the window it acts on. Were the window also its parent, deleting the window
    // first would leave the unique_ptr to delete the menu a second time.
    menu.reset();
    // From here on w dangles. Whatever the next window shows of the arrangement must have been
    // kept outside the first window.
    delete &w;
    DocumentWindow& next = open();
    EXPECT_EQ(next.toolbarItemIdentifiers(), arranged);
    next.resetToolbar();
    EXPECT_EQ(next.toolbarItemIdentifiers(), toolbarDefaultItemIdentifiers());
}

TEST_F(EditorWindowTest, ColumnsShareTheWidthBesideTheHeaders) {
    DocumentWindow& w = open();
    const double contentWidth = w.scrollView()->viewport()->width();
    // The row headers take 55 at the left and the panes share the rest. A viewport 900 wide would
    // give W = 845.
    const double W = contentWidth - 55;
    ZETextView* src = w.viewAt(0, ZEPane::Source);
    ZETextView* dst = w.viewAt(0, ZEPane::Result);
    ZETextView* con = w.viewAt(0, ZEPane::Confirmation);
    EXPECT_DOUBLE_EQ(src->frame().x(), 55);
    // Each pane gives up half a unit at a border, which leaves a gap of one for the dividing line.
    // With W = 845 the source is 281.17 wide and the result starts at 55 + 281.17 + 1 = 337.17.
    EXPECT_DOUBLE_EQ(src->frame().width(), W / 3 - 0.5);
    EXPECT_DOUBLE_EQ(dst->frame().x(), 55 + src->frame().width() + 1);
    // What the source leaves over is halved, and the confirmation pane gets the remainder of that:
    // for W = 845 it is 563.33 - 281.67 - 0.5 = 281.17.
    EXPECT_DOUBLE_EQ(con->frame().width(), (W - W / 3) - (W - W / 3) / 2 - 0.5);
    ASSERT_TRUE(src->verticalLine());
    // The line lies in the middle of the gap, rounded to a whole pixel: 336.17 + 0.5 gives 337 in
    // the same example.
    EXPECT_EQ(src->verticalLine()->x(), qRound(src->frame().right() + 0.5));
    EXPECT_TRUE(w.topHeader(3)->isVisible());

    w.document().setThreeSeparate(false);
    // Runs the layout again with two panes. Each now gets half of W less 0.5, so 422 for W = 845,
    // and the confirmation pane and its header disappear.
    w.windowDidResize();
    EXPECT_DOUBLE_EQ(src->frame().width(), W / 2 - 0.5);
    EXPECT_DOUBLE_EQ(dst->frame().width(), W - W / 2 - 0.5);
    EXPECT_FALSE(con->isVisible());
    EXPECT_FALSE(w.topHeader(3)->isVisible());
}

TEST_F(EditorWindowTest, RowsAreAsHighAsTheirSourceOrResultNeeds) {
    // Set before the window opens, so that its first layout already uses these numbers. Ascender,
    // descender and leading add up to 19.5, and a line is expected to be 20 high.
    ScopedMetrics metrics(12, -3, 4.5);  // U = H = 20
    DocumentWindow& w = open();
    MyDocument& doc = w.document();
    EXPECT_DOUBLE_EQ(doc.minLineHeight(), 20);
    EXPECT_DOUBLE_EQ(w.headerAt(0)->frame().height(), 20);  // an empty row

    SentenceArray& rows = doc.sentenceArray();
    // Three source lines at 20 each make the 60 expected below. The single result line needs less,
    // and the seven confirmation lines would need 140 if they were counted.
    rows.srcStorageAtIndex(0)->setPlainText(QStringLiteral("one\ntwo\nthree"));
    rows.dstStorageAtIndex(0)->setPlainText(QStringLiteral("eins"));
    rows.conStorageAtIndex(0)->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));  // never counts
    w.windowDidResize();
    EXPECT_DOUBLE_EQ(w.headerAt(0)->frame().height(), 60);
    for (int pane = 0; pane < 3; ++pane) EXPECT_DOUBLE_EQ(w.viewAt(0, ZEPane(pane))->frame().height(), 60);
    EXPECT_EQ(w.viewAt(0, ZEPane::Source)->numberOfLineBreak(), 3u);
    // The row's bottom line is drawn at y 60, directly under the row, so the document view has to
    // be at least one pixel higher than the row.
    EXPECT_EQ(w.lineAt(0)->y(), 60);
    EXPECT_GE(w.documentView()->height(), 61);
}

TEST_F(EditorWindowTest, ARowGrowsWhileItsTextDoesNotFit) {
    DocumentWindow& w = open();
    ZETextView* src = w.viewAt(0, ZEPane::Source);
    const double before = src->frame().height();
    // Changes the text through the document and not through the view, and no resize is requested:
    // the growth has to follow from the text change alone, once the events have run.
    src->document()->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf"));
    QCoreApplication::processEvents();
    EXPECT_GT(src->frame().height(), before);
    EXPECT_GE(src->frame().height(), src->document()->size().height());
    // The header and the other panes must grow along with the pane that needed the room, or the
    // row would no longer line up.
    EXPECT_DOUBLE_EQ(w.headerAt(0)->frame().height(), src->frame().height());
    EXPECT_DOUBLE_EQ(w.viewAt(0, ZEPane::Confirmation)->frame().height(), src->frame().height());
    // Refreshing must not be left switched off after the growth, or later changes could go
    // unnoticed.
    EXPECT_FALSE(w.document().stopRefresh());
}

TEST_F(EditorWindowTest, HidingTheColumnHeadersGivesTheRowsTheirHeight) {
    DocumentWindow& w = open();
    const int shown = w.zeView()->height();
    ZEPrefController& prefs = controller().prefController();
    prefs.setSwitch(ZEPrefController::DisplayHeader, false);  // posts the change: every document relays
    // The column headers are 17 high, and the rows' view gains exactly that when they go and loses
    // it again when they return.
    EXPECT_EQ(w.zeView()->height(), shown + 17);
    EXPECT_FALSE(w.topHeader(1)->isVisible());
    EXPECT_FALSE(w.topHeader(3)->isVisible());
    prefs.setSwitch(ZEPrefController::DisplayHeader, true);
    EXPECT_EQ(w.zeView()->height(), shown);
    EXPECT_TRUE(w.topHeader(2)->isVisible());
    EXPECT_TRUE(w.topHeader(3)->isVisible());

    // With two panes the confirmation header stays hidden.
    w.document().setThreeSeparate(false);
    prefs.setSwitch(ZEPrefController::DisplayHeader, false);
    // The switch is already on at this point, so it goes off and on again to make the window apply
    // it with two panes.
    prefs.setSwitch(ZEPrefController::DisplayHeader, true);
    EXPECT_TRUE(w.topHeader(1)->isVisible());
    EXPECT_FALSE(w.topHeader(3)->isVisible());
}

TEST_F(EditorWindowTest, TextViewsCountTheirLines) {
    DocumentWindow& w = open();
    QTextDocument text;
    text.setPlainText(QStringLiteral("first\nsecond\nthird"));
    // A view without a window, over a document declared before it, so that the document outlives
    // the view. The lines are already counted on construction.
    ZETextView view(QRectF(0, 0, 300, 60), &text);
    EXPECT_EQ(view.numberOfLineBreak(), 3u);
    view.setPlainText(QStringLiteral("only"));
    // The count is renewed explicitly after each change of text, before it is read again.
    view.resetNumberOfLineBreak();
    EXPECT_EQ(view.numberOfLineBreak(), 1u);
    view.setPlainText(QStringLiteral("ab\ncd"));
    view.resetNumberOfLineBreak();
    EXPECT_EQ(view.lineBreakAtLocation(0), 0u);
    // In "ab\ncd", location 4 is in the second line with one break before it. Location 5 is the
    // end of the text, which counts as the end of a line as well, hence 2.
    EXPECT_EQ(view.lineBreakAtLocation(4), 1u);
    EXPECT_EQ(view.lineBreakAtLocation(5), 2u);
    view.setPlainText(QStringLiteral("aa\nbb\ncc"));
    view.resetNumberOfLineBreak();
    EXPECT_EQ(view.rangeOfLineBreakAtLine(5).location, 8);
    EXPECT_EQ(view.rangeOfLineBreakAtLine(5).length, 0);
    EXPECT_EQ(view.selectedText(), "");

    // The caution mark exists from the first YES on.
    ZETextView* src = w.viewAt(0, ZEPane::Source);
    src->setInfo(false);
    EXPECT_EQ(src->infoButton(), nullptr);
    src->setInfo(true);
    ASSERT_TRUE(src->infoButton());
    // isVisibleTo asks whether the button would show if its view did, so the result does not
    // depend on the state of the window.
    EXPECT_TRUE(src->infoButton()->isVisibleTo(src));
    src->setInfo(false);
    ASSERT_TRUE(src->infoButton());
    // Switching the mark off hides the button but keeps the object, unlike the first
    // setInfo(false), which found none to hide and made none.
    EXPECT_FALSE(src->infoButton()->isVisibleTo(src));
    EXPECT_FALSE(ZETextView::cautionImage().isNull());
}

QStringList menuTitles(QMenu& menu) {
    QStringList titles;
    // Separators appear as "-" and keep their place in the list, so the positions checked in the
    // menu test count them.
    for (QAction* a : menu.actions()) titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return titles;
}

TEST_F(EditorWindowTest, RowViewsAndHeadersBuildTheirMenus) {
    DocumentWindow& w = open();
    MyDocument& doc = w.document();
    ZETextView* src = w.viewAt(0, ZEPane::Source);

    // One row, nothing selected: the translation items, the tools, then the standard items.
    std::unique_ptr<QMenu> menu(src->menuForEvent(src->mapToGlobal(QPoint(5, 5))));
    QStringList titles = menuTitles(*menu);
    ASSERT_GE(titles.size(), 10);
    EXPECT_EQ(titles.mid(0, 3), QStringList({localized("Context SelAutoTranslate"), localized("Context SelEtoJTranslate"),
                                             localized("Context SelJtoETranslate")}));
    EXPECT_EQ(titles[3], localized("Context Lookup"));
    EXPECT_EQ(titles[8], "-");
    // The delete item is absent while the document has a single row; it is expected further down,
    // after a second row has been added.
    EXPECT_FALSE(titles.contains(localized("Context LineDelete")));
    EXPECT_TRUE(titles.contains(localized("MenuPaste")));
    // Not the focus: not editable, so nothing can be pasted.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // The clipboard has just been given text, so a disabled paste item can only come from the lost
    // focus and not from having nothing to paste.
    src->clearFocus();
    QCoreApplication::processEvents();
    menu.reset(src->menuForEvent(src->mapToGlobal(QPoint(5, 5))));
    for (QAction* a : menu->actions()) {
        if (a->text() == localized("MenuPaste")) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    EXPECT_FALSE(src->pasteEnabled());

    // A translated English row among two, alternatives known for the clicked word.
    doc.sentenceArray().addSentence(QStringLiteral("second"));
    doc.sentenceArray().setStatusAtIndex(0, true);
    src->addAltWord(QStringLiteral("発熱"), 3);
    menu.reset(src->menuForEvent(src->mapToGlobal(QPoint(5, 5))));
    titles = menuTitles(*menu);
    // The entry with the alternatives and its separator come first and take positions 0 and 1; the
    // positions checked next are counted with them included.
    EXPECT_EQ(titles.mid(0, 2), QStringList({localized("AltWord"), "-"}));
    EXPECT_EQ(titles[5], "-");
    EXPECT_EQ(titles[6], localized("Context ConfirmTranslate"));
    EXPECT_EQ(titles[7], localized("Context AlternateTranslate"));
    // The delete item must be followed directly by a separator: if it stands at 9, the next "-"
    // from there has to be at 10.
    EXPECT_EQ(titles.indexOf(localized("Context LineDelete")) + 1, titles.indexOf("-", titles.indexOf(localized("Context LineDelete"))));
    src->clearAltWord();
    EXPECT_TRUE(src->altMenu()->actions().isEmpty());

    // The header posts the row click with the menu flag, then fills the menu.
    QVariantMap info;
    // Registered under this, so the fixture's TearDown removes the observer and the test does not
    // have to.
    ZelkoNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(ZELineClickNotification),
                                                         [&info](const ZelkoNotification& n) { info = n.userInfo; });
    ZEHeaderView* header = w.headerAt(0);
    // The notification is delivered during this call, so info can be read directly afterwards,
    // without running events.
    menu.reset(header->menuForEvent(header->mapToGlobal(QPoint(3, 3))));
    EXPECT_TRUE(info.value(ZEMenuKey).toBool());
    EXPECT_EQ(info.value(ZEHeaderKey).value<QObject*>(), header);
    titles = menuTitles(*menu);
    EXPECT_EQ(titles.last(), localized("Context LineDelete"));
    EXPECT_FALSE(titles.contains(localized("Context Lookup")));

    // Choosing an item runs the document's command.
    const bool three = doc.threeSeparate();
    for (QAction* a : menu->actions()) {
        // The command flips between two and three panes, so the result is compared with the value
        // read before and not with a fixed one.
        if (a->text() == localized("Context ConfirmTranslate")) a->trigger();
    }
    EXPECT_EQ(doc.threeSeparate(), !three);

    // The column header of the source column with that column selected offers its copy only.
    doc.rows().setColumnSelection(true, false, false);
    menu.reset(w.topHeader(1)->menuForEvent());
    EXPECT_EQ(menuTitles(*menu), QStringList({localized("Context SelSourceCopy")}));
}

TEST_F(EditorWindowTest, AViewIsEditableOnlyWhileItHasTheFocus) {
    DocumentWindow& w = open();
    // A widget only gets the keyboard focus in the active window; without it the setFocus below
    // would not take effect.
    w.activateWindow();
    ZETextView* src = w.viewAt(0, ZEPane::Source);
    ZETextView* dst = w.viewAt(0, ZEPane::Result);
    dst->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dst->hasFocus());
    EXPECT_FALSE(dst->isReadOnly());
    EXPECT_TRUE(src->isReadOnly());
    // A click on another pane moves the focus, and with it the editing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), src->viewport()->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A release event lists the buttons still held, and none is left here, whereas the press above
    // includes the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), src->viewport()->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Sent to the viewport, because a scroll area receives its mouse events there and not on the
    // outer widget.
    QApplication::sendEvent(src->viewport(), &press);
    QApplication::sendEvent(src->viewport(), &release);
    QCoreApplication::processEvents();
    EXPECT_TRUE(src->hasFocus());
    EXPECT_FALSE(src->isReadOnly());
    EXPECT_TRUE(dst->isReadOnly());
    // Typing in it marks the document changed and clears the row's translation state.
    w.document().sentenceArray().setStatusAtIndex(0, true);
    // The row was marked as translated just before, so that this insertion has a state to clear.
    src->insertPlainText(QStringLiteral("fever"));
    EXPECT_TRUE(w.document().isDocumentEdited());
    EXPECT_FALSE(w.document().sentenceArray().statusAtIndex(0));
}

TEST_F(EditorWindowTest, HeaderLockBoxAndNumber) {
    DocumentWindow& w = open();
    ZEHeaderView* header = w.headerAt(0);
    QVariantMap info;
    QVariant object;
    ZelkoNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(ZELockClickNotification),
                                                         [&](const ZelkoNotification& n) {
                                                             info = n.userInfo;
                                                             object = n.object;
                                                         });
    // The box starts checked, which means unlocked, so one click unchecks it and the post carries
    // status 0, with the document as its object.
    header->statusButton()->click();
    EXPECT_EQ(info.value(ZEStatusKey).toInt(), 0);
    EXPECT_EQ(object.value<QObject*>(), &w.document());
    // The box reads the opposite way to the argument: setLock(false) checks it and setLock(true)
    // unchecks it.
    header->setLock(false);
    EXPECT_TRUE(header->statusButton()->isChecked());
    header->setLock(true);
    EXPECT_FALSE(header->statusButton()->isChecked());
    header->setNumber(7);
    EXPECT_EQ(header->numberField()->text(), "7");
}

TEST_F(EditorWindowTest, TheMenuOfTranslationCommandsFollowsTheRules) {
    DocumentWindow& w = open();
    QMenu* translation = w.findChild<QMenu*>(QStringLiteral("translationMenu"));
    ASSERT_TRUE(translation);
    w.document().setThreadFlag(true);
    w.validateMenu(translation);
    // Each action carries its command number as data. While the thread flag is set, the action
    // with 216 must be enabled and every other one disabled; the number is printed on failure to
    // show which one broke the rule.
    for (QAction* a : translation->actions()) EXPECT_EQ(a->isEnabled(), a->data().toInt() == 216) << a->data().toInt();
    w.document().setThreadFlag(false);
}

TEST_F(EditorWindowTest, PreferencesWindowShowsItsValues) {
    ZEPrefController& prefs = controller().prefController();
    ZEPrefWindow window(prefs, [](const QString& key) { return localized(key); });
    window.show();
    EXPECT_TRUE(window.sourceTarget()->isEnabled());
    // Changed on the controller while the window is open: the window has to follow by itself,
    // unchecking its box and disabling the target choice that depends on it.
    prefs.setSourceSwitch(false);
    EXPECT_FALSE(window.sourceSwitch()->isChecked());
    EXPECT_FALSE(window.sourceTarget()->isEnabled());
    // Only the start of the text is compared, the default font's name and the size 12.0, so
    // anything after that is free to differ.
    EXPECT_TRUE(window.displayFont()->text().startsWith(ZEPrefController::defaultFontName() + " - 12.0"))
        << window.displayFont()->text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(window, "editor_preferences").empty());
}

}  // namespace
