/*
 * Walks a widget tree and turns what its widgets say into lists of strings for a test to compare
 * or print. shownWidgets picks the widgets and ownTexts reads each one; windowTexts joins the two,
 * and englishTexts filters its entries word by word. clippedTexts takes the same walk but measures
 * labels, buttons and combo boxes instead.
 */
#include "platform/testing/support/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>

namespace testsupport {

namespace {

// The casts are independent, not alternatives: a widget gives its tool tip and title, then
// whatever its class adds. A text may come twice, since an action without a tool tip of its own
// reports its text as one.
QStringList ownTexts(QWidget* w) {
    QStringList texts{w->toolTip(), w->windowTitle()};
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* box = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    if (auto* tabs = qobject_cast<QTabBar*>(w))
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
    if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
        for (int i = 0; i < header->count(); ++i)
            texts << header->model()->headerData(i, header->orientation()).toString();
    const auto actions = [&texts](const QList<QAction*>& list, const auto& self) -> void {
        for (QAction* a : list) {
            texts << a->text() << a->toolTip();
            if (a->menu()) self(a->menu()->actions(), self);
        }
    };
    actions(w->actions(), actions);
    if (auto* t = qobject_cast<QToolButton*>(w); t && t->menu()) actions(t->menu()->actions(), actions);
    // An empty string equals a null one here, so both go and a silent widget yields no entries.
    texts.removeAll(QString());
    return texts;
}

// isVisibleTo asks whether a widget would show if root did, so a window never put on screen can be
// read too. Menus stay hidden until they pop up and are let in by type.
QList<QWidget*> shownWidgets(QWidget* root) {
    QList<QWidget*> widgets{root};
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) || qobject_cast<QMenu*>(w)) widgets << w;
    return widgets;
}

}  // namespace

QStringList windowTexts(QWidget* root) {
    QStringList all;
    for (QWidget* w : shownWidgets(root))
        for (const QString& text : ownTexts(w)) all << QStringLiteral("%1: %2").arg(w->objectName(), text);
    return all;
}

QStringList englishTexts(QWidget* root, const QRegularExpression& allowed) {
    static const QRegularExpression words(QStringLiteral("[A-Za-z]+"));
    QStringList found;
    for (const QString& entry : windowTexts(root)) {
        // Only the first separator ends the name: "title: Note: Save" gives "Note: Save".
        const QString text = entry.section(QStringLiteral(": "), 1);
        for (auto it = words.globalMatch(text); it.hasNext();) {
            const QString word = it.next().captured();
            // A match anywhere in the word lets it pass, so a pattern meant for whole words needs
            // anchors: a bare "OK" also passes "TOKEN".
            if (word.size() >= 3 && !allowed.match(word).hasMatch()) {
                found << entry;
                break;
            }
        }
    }
    return found;
}

QStringList clippedTexts(QWidget* root) {
    QStringList found;
    for (QWidget* w : shownWidgets(root)) {
        // Unlike the walk, this needs the window really shown; before that nothing is reported.
        if (!w->isVisible() || w->width() <= 0) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) text = l->text();
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w))
            text = qobject_cast<QAbstractButton*>(w)->text();
        // A pop-up shows its chosen item elided when the item's text and icon do not fit the
        // box's field.
        if (auto* box = qobject_cast<QComboBox*>(w); box && !box->isEditable() && !box->currentText().isEmpty()) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            // With an icon 16 wide, a text of 80 needs 80 + 16 + 2 = 98 and is reported in a field
            // of 90.
            const int needed = box->fontMetrics().horizontalAdvance(box->currentText()) +
                               (box->itemIcon(box->currentIndex()).isNull() ? 0 : box->iconSize().width() + 2);
            if (needed > field.width())
                found << QStringLiteral("%1 \"%2\": a field %3 wide, needs %4")
                             .arg(w->objectName(), box->currentText())
                             .arg(field.width())
                             .arg(needed);
            continue;
        }
        if (text.isEmpty()) continue;
        // One pixel of slack: at width 100 a hint of 101 passes and 102 is reported.
        if (w->sizeHint().width() > w->width() + 1)
            found << QStringLiteral("%1 \"%2\": %3 wide, needs %4")
                         .arg(w->objectName(), text)
                         .arg(w->width())
                         .arg(w->sizeHint().width());
    }
    return found;
}

}  // namespace testsupport
