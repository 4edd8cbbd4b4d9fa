/*
 * Builds the Edit, Tools and Window menus of a document window and turns their items into calls on
 * its document. Items from the tables carry a command string and a tag: a trigger hands both to
 * MyDocument::perform, and DocumentWindow::validateMenu reads the tag back from the action's data
 * when the menu is about to show. The text-editing items at the top of Edit go another way, each
 * with its own closures for running and enabling. The Edit menu is therefore put together in
 * steps: table items first, editing items inserted above them, the find submenu appended below.
 */
#include "apps/ruvarodevuzi/views/DocumentMenus.h"

#include "apps/ruvarodevuzi/core/FindCommands.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/FindPanel.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// One row of a menu table. In a separator row the null key is tested first, so the other fields
// are not read.
struct Item {
    const char* key;     // title in the string table; null: a separator
    const char* action;  // the document's command
    int tag;             // the enabling rule's tag, 0: always enabled
    QKeySequence shortcut = {};
};

// Adds one top-level menu from its table, with a trigger connection for each item and one enabling
// pass for each opening of the menu.
QMenu* addMenu(DocumentWindow& window, const char* titleKey, const char* name, std::initializer_list<Item> items) {
    MyDocument& doc = window.document();
    QMenu* menu = window.menuBar()->addMenu(doc.app().localizedString(QString::fromLatin1(titleKey)));
    menu->setObjectName(QString::fromLatin1(name));
    for (const Item& item : items) {
        if (!item.key) {
            menu->addSeparator();
            continue;
        }
        QAction* entry = menu->addAction(doc.app().localizedString(QString::fromLatin1(item.key)));
        entry->setObjectName(QString::fromLatin1(item.action));
        // validateMenu asks the document only about tags above 0, so an item with tag 0 keeps the
        // enabled state it was made with.
        entry->setData(item.tag);
        entry->setShortcut(item.shortcut);
        // Copied because the trigger runs long after the caller's table has gone; a captured
        // reference to the item would dangle.
        const QString action = QString::fromLatin1(item.action);
        const int tag = item.tag;
        QObject::connect(entry, &QAction::triggered, &doc, [&doc, action, tag] { doc.perform(action, tag); });
    }
    QObject::connect(menu, &QMenu::aboutToShow, &window, [&window, menu] { window.validateMenu(menu); });
    return menu;
}

// The find items go to the focused row view, as every find action of a text view does, or
// straight to the document when no row view has the focus.
void addFindMenu(DocumentWindow& window, QMenu& edit) {
    MyDocument& doc = window.document();
    QMenu* find = edit.addMenu(doc.app().localizedString(QStringLiteral("MenuFind")));
    find->setObjectName(QStringLiteral("findMenu"));
    const struct {
        const char* key;
        int tag;
        QKeySequence shortcut;
    } items[] = {
        {"MenuFindPanel", ZEFindShowPanel, QKeySequence::Find},
        {"MenuFindNext", ZEFindNext, QKeySequence::FindNext},
        {"MenuFindPrevious", ZEFindPrevious, QKeySequence::FindPrevious},
        {"MenuFindSelection", ZEFindSetString, QKeySequence(Qt::CTRL | Qt::Key_E)},
    };
    for (const auto& item : items) {
        QAction* entry = find->addAction(doc.app().localizedString(QString::fromLatin1(item.key)));
        // The trigger passes on the whole action, so its data is how the find command reaches the
        // receiver. validateMenu walks only the Edit menu's direct actions and does not see these
        // tags.
        entry->setData(item.tag);
        entry->setShortcut(item.shortcut);
        QObject::connect(entry, &QAction::triggered, &doc, [&window, &doc, entry] {
            // The window's own focus widget is asked, not the application's, so the pane is still
            // found while another window, such as the find panel, is active.
            auto* view = qobject_cast<ZETextView*>(window.focusWidget());
            if (view && view->parentDocument() == &doc)
                view->performFindPanelAction(entry);
            else
                postFindPanelAction(doc, entry);
        });
    }
}

// What every text editor's Edit menu has, at its top: Undo, Cut, Copy, Paste, Select All. They
// act on the selected rows or column when there is one, else on the focused pane.
void addEditItems(DocumentWindow& window, QMenu& edit) {
    MyDocument& doc = window.document();
    // Looks the pane up afresh at each call, so the closures below act on the pane focused at that
    // moment. Null when the focus is elsewhere or in another document's text view.
    auto focused = [&window, &doc]() -> ZETextView* {
        auto* view = qobject_cast<ZETextView*>(window.focusWidget());
        return view && view->parentDocument() == &doc ? view : nullptr;
    };
    // Hides the table type above within this function: these items carry closures instead of a
    // command string and a tag.
    struct Item {
        const char* key;
        const char* name;
        QKeySequence::StandardKey shortcut;
        std::function<void()> run;
        std::function<bool()> enabled;
    };
    // A row selection counts only when its list holds rows; a column flag counts by itself.
    const auto rowsOrColumn = [&doc] {
        return (doc.lineSelectFlag() && !doc.lineSelectArray().isEmpty()) || doc.srcSelectFlag() || doc.dstSelectFlag() ||
               doc.conSelectFlag();
    };
    const Item items[] = {
        {"MenuUndo", "editUndo", QKeySequence::Undo, [&doc] { doc.undo(); }, [&doc] { return doc.canUndo(); }},
        {"MenuCut", "editCut", QKeySequence::Cut,
         [&doc, focused] {
             // True means the rows were cut and the pane is left alone; only otherwise does the
             // cut go to the focused pane.
             if (doc.cutSelectedRows()) return;
             if (ZETextView* view = focused(); view && !view->isReadOnly()) {
                 // The document is told before the text changes; after the cut it could no longer
                 // see the earlier text.
                 doc.aboutToEditPane(view);
                 view->cut();
             }
         },
         [&doc, focused] {
             ZETextView* view = focused();
             // Narrower than Copy's rule: a selected column can be copied but does not enable Cut.
             return (doc.lineSelectFlag() && !doc.lineSelectArray().isEmpty()) ||
                    (view && !view->isReadOnly() && view->textCursor().hasSelection());
         }},
        {"MenuCopy", "editCopy", QKeySequence::Copy,
         [&doc, focused] {
             if (doc.copySelectedRows()) return;
             if (ZETextView* view = focused()) view->copy();
         },
         [focused, rowsOrColumn] {
             ZETextView* view = focused();
             return rowsOrColumn() || (view && view->textCursor().hasSelection());
         }},
        {"MenuPaste", "editPaste", QKeySequence::Paste,
         [focused] {
             if (ZETextView* view = focused()) view->pasteFromPasteboard();
         },
         [focused] {
             ZETextView* view = focused();
             return view && view->pasteEnabled();
         }},
        {"MenuSelectAll", "editSelectAll", QKeySequence::SelectAll, [&doc] { doc.selectAllSentence(); },
         [] { return true; }},
    };
    // The first table item is the fixed insertion point. Each entry goes directly in front of it,
    // which keeps the table's order: Undo, separator, Cut, Copy, Paste, Select All, separator,
    // then the column copies.
    QAction* before = edit.actions().value(0);
    QList<QPair<QAction*, std::function<bool()>>> rules;
    for (const Item& item : items) {
        auto* entry = new QAction(doc.app().localizedString(QString::fromLatin1(item.key)), &edit);
        entry->setObjectName(QString::fromLatin1(item.name));
        entry->setShortcut(item.shortcut);
        QObject::connect(entry, &QAction::triggered, &doc, item.run);
        edit.insertAction(before, entry);
        if (item.shortcut == QKeySequence::Undo) edit.insertSeparator(before);
        // The closures are copied, since the table ends with this function while the menu's
        // connections live on.
        rules.append({entry, item.enabled});
    }
    edit.insertSeparator(before);
    // Greyed while the menu shows what does not apply; enabled again when it closes, so that
    // the shortcuts reach the commands, which do nothing where nothing applies.
    QObject::connect(&edit, &QMenu::aboutToShow, &doc, [rules] {
        // These actions have no tag, so the validateMenu pass on the same signal leaves them to
        // these rules.
        for (const auto& rule : rules) rule.first->setEnabled(rule.second());
    });
    QObject::connect(&edit, &QMenu::aboutToHide, &doc, [rules] {
        for (const auto& rule : rules) rule.first->setEnabled(true);
    });
}

}  // namespace

void addDocumentCommandMenus(DocumentWindow& window) {
    MyDocument& doc = window.document();
    // The panel is made with the menus but stays hidden until the document asks for it; as the
    // window's child it is deleted with the window.
    auto* panel = new ZEFindPanel(doc, &window);
    panel->hide();
    QObject::connect(&doc, &MyDocument::findPanelRequested, panel, &ZEFindPanel::showPanel);

    // The closing separator row divides the column copies and the row deletion from the find
    // submenu appended after them.
    QMenu* edit = addMenu(window, "MenuEdit", "editMenu",
                          {{"Context SelSourceCopy", "callSrcCopy:", 240},
                           {"Context SelResultCopy", "callDstCopy:", 241},
                           {"Context SelConfirmCopy", "callConCopy:", 243},
                           {"Context LineDelete", "callLineDel:", 242},
                           {nullptr, nullptr, 0}});
    // Needs the table items in place, because it takes the menu's first action as its insertion
    // point.
    addEditItems(window, *edit);
    addFindMenu(window, *edit);
    addMenu(window, "MenuTools", "toolsMenu",
            {{"Context Lookup", "callLookup:", 220},
             {"Context Vizuzuruz", "callVizuzuruz:", 221},
             {"Context TMEditor", "callExemplon:", 223},
             {"Context Archives", "callExpArch:", 224},
             {"Context DocuSearch", "callPubMed:", 225},
             {"zelkoNavi", "callUniversalAssistant:", 226},
             {nullptr, nullptr, 0},
             {"MenuWorldClock", "callWorldClock:", 231},
             {"MenuConverter", "callConverter:", 232}});
    addMenu(window, "MenuWindow", "windowMenu",
            {{"MenuHideConfirm", "hideConfirmTranslation:", 0},
             {"MenuHideAltTrans", "hideAlternateTranslation:", 0},
             {"MenuHideAltWord", "hideAlternateWord:", 0},
             {"MenuHideTools", "hideTools:", 0},
             {nullptr, nullptr, 0},
             {"MenuFontLarger", "fontLarger:", 0, QKeySequence::ZoomIn},
             {"MenuFontSmaller", "fontSmaller:", 0, QKeySequence::ZoomOut}});
}
