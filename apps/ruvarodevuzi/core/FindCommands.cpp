// Find next and the find panel's actions of a document.
#include "apps/ruvarodevuzi/core/FindCommands.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowTextView.h"

#include "framework/panels/PanelBeep.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QAction>
#include <QTextDocument>

namespace {

// Panes are plain numbers 0 to 2 here and are cast to ZEPane for the rows, so this count and that
// numbering have to agree.
constexpr int kPanes = 3;

}  // namespace

// Two passes over (row, pane) pairs, stopping at the first hit. With 3 rows and a start at row 1,
// pane 1, position 5, a fruitless search records (1,1) from 5, (1,2), all of row 2, all of row 0
// and all of row 1: 11 steps, the starting pane twice.
ZEFindOutcome findNextInRows(unsigned rowCount, unsigned row, int pane, qsizetype from, const QString& what,
                             const std::function<QString(unsigned, int)>& text) {
    ZEFindOutcome outcome;
    if (rowCount == 0) return outcome;
    row = std::min(row, rowCount - 1);
    // paneOfView answers -1 for a view that shows none of the panes; such a start becomes pane 0.
    pane = std::clamp(pane, 0, kPanes - 1);
    // QString::indexOf counts a negative start from the end of the text, so it is raised to 0.
    from = std::max<qsizetype>(from, 0);
    // One pane: where the search began and, when the text is there, where.
    auto search = [&](unsigned r, int p, qsizetype start) {
        ZEFindStep step{r, p, start, -1};
        if (!what.isEmpty()) {
            const QString pane = text(r, p);
            if (start <= pane.size()) step.hit = pane.indexOf(what, start, Qt::CaseSensitive);
        }
        outcome.steps.push_back(step);
        outcome.found = step.hit >= 0;
        return outcome.found;
    };
    // From the starting point down to the last row.
    for (unsigned r = row; r < rowCount; ++r) {
        for (int p = r == row ? pane : 0; p < kPanes; ++p) {
            if (search(r, p, r == row && p == pane ? from : 0)) return outcome;
        }
    }
    // Round from the top, down to the starting row: what lies before the starting point was
    // not searched yet.
    if (row == 0 && pane == 0 && from == 0) return outcome;
    // The starting row is included, whole: a text whose sole occurrence is the current selection
    // is missed below it and found again here.
    for (unsigned r = 0; r <= row; ++r) {
        for (int p = 0; p < kPanes; ++p) {
            if (search(r, p, 0)) return outcome;
        }
    }
    return outcome;
}

// Only y moves. With 100 to 300 visible, a frame from 280 to 340 gives y 140 and one from 60 to
// 120 gives y 60. A frame that reaches past both edges is aligned by its bottom, as that test
// comes first.
std::optional<QPointF> findAssistScrollPoint(const QRectF& visible, const QRectF& frame) {
    if (frame.bottom() > visible.bottom())
        return QPointF(visible.x(), visible.y() + (frame.bottom() - visible.bottom()));
    if (frame.top() < visible.top()) return QPointF(visible.x(), visible.y() - (visible.top() - frame.top()));
    return std::nullopt;
}

// An action keeps its tag in its data, another object in its "tag" property, and a variant without
// an object is read as the number itself. A missing property or user-info entry ends as 0, which
// matches no find action.
int senderTag(const QVariant& sender) {
    if (sender.canConvert<QObject*>()) {
        const QObject* object = sender.value<QObject*>();
        if (!object) return 0;
        if (const auto* action = qobject_cast<const QAction*>(object)) return action->data().toInt();
        return object->property("tag").toInt();
    }
    return sender.toInt();
}

void postFindPanelAction(MyDocument& document, QObject* sender) {
    const int tag = senderTag(QVariant::fromValue(sender));
    if (tag != ZEFindShowPanel && tag != ZEFindNext && tag != ZEFindSetString) return;
    zelkoPostNotification(QString::fromLatin1(ZEFindNotification), document.notificationObject(),
                          {{QString::fromLatin1(ZEEventKey), QVariant::fromValue(sender)}});
}

// --- the document's side

int MyDocument::paneOfView(unsigned row, const QObject* view) const {
    for (int pane = 0; pane < kPanes; ++pane)
        if (sentenceArray().viewAtIndex(row, ZEPane(pane)) == view) return pane;
    return -1;
}

QObject* MyDocument::firstResponderRowView() const {
    // A focus outside the rows' text views, such as a header, counts as none.
    QObject* responder = rows_.rowArea() ? rows_.rowArea()->firstResponder() : nullptr;
    return responder && isRowTextView(responder) ? responder : nullptr;
}

QString MyDocument::selectedTextOfView(QObject* view) const {
    ZERowTextView* text = ZERowTextView::of(view);
    const unsigned row = view ? sentenceArray().indexOfView(view) : kZENotFound;
    if (!text || row == kZENotFound) return {};
    const QTextDocument* storage = sentenceArray().storageAtIndex(row, ZEPane(paneOfView(row, view)));
    // toPlainText replaces separators one for one, so the view's selection offsets fit the plain
    // text.
    return storage ? storage->toPlainText().mid(text->selectionStart(), text->selectionLength()) : QString();
}

void MyDocument::setFindQuery(const QString& text) {
    // A listener that hands the same text back ends here instead of starting another round of
    // signals.
    if (findQuery_ == text) return;
    findQuery_ = text;
    emit findQueryChanged(text);
}

void MyDocument::performFindPanelAction(const ZelkoNotification& note) {
    switch (senderTag(note.userInfo.value(QString::fromLatin1(ZEEventKey)))) {
    case ZEFindShowPanel:
        emit findPanelRequested();
        break;
    case ZEFindNext:
        nextFind();
        break;
    case ZEFindSetString:
        // Without a focused row view the old search text stays; an empty selection sets an empty
        // one, which nextFind finds nowhere.
        if (QObject* view = firstResponderRowView()) setFindQuery(selectedTextOfView(view));
        break;
    default:
        break;
    }
}

void MyDocument::nextFind() {
    SentenceArray& rows = sentenceArray();
    const unsigned n = rows.count();
    // With no rows, n - 1 would wrap to a huge number, hence the 0.
    unsigned row = std::min(currentLine(), n ? n - 1 : 0);
    int pane = 0;
    QObject* start = firstResponderRowView();
    if (start) {
        row = rows.indexOfView(start);
        pane = paneOfView(row, start);
    } else if (n > 0) {
        start = rows.srcViewAtIndex(row);
    }
    qsizetype from = 0;
    // Starting behind the selection makes repeated finds advance: a hit at 4 of length 5 continues
    // at 9.
    if (ZERowTextView* view = ZERowTextView::of(start)) from = view->selectionStart() + view->selectionLength();

    const QString what = findQuery_;
    const ZEFindOutcome outcome = findNextInRows(n, row, pane, from, what, [&rows](unsigned r, int p) {
        const QTextDocument* storage = rows.storageAtIndex(r, ZEPane(p));
        return storage ? storage->toPlainText() : QString();
    });
    // The steps are replayed on the views in search order. A missed pane keeps only a caret where
    // its search began, so no earlier selection remains beside the hit. After a complete miss the
    // starting pane was visited twice and its caret stands at 0.
    for (const ZEFindStep& step : outcome.steps) {
        QObject* view = rows.viewAtIndex(step.row, ZEPane(step.pane));
        ZERowTextView* text = ZERowTextView::of(view);
        // The search read the storages, so a pane can have a step without having a text view to
        // show it.
        if (!text) continue;
        if (step.hit < 0) {
            text->setSelectedRange(step.from, 0);
            continue;
        }
        findAssist(view);
        text->setSelectedRange(step.hit, what.size());
        setMakeFirstResponder(view);
    }
    if (!outcome.found) panelBeep();
}

void MyDocument::findAssist(QObject* view) {
    if (!rows_.rowArea() || !view) return;
    const QRectF visible = rows_.rowArea()->visibleRect();
    // Without a visible extent there are no edges to align the frame with.
    if (visible.isEmpty()) return;
    if (const auto point = findAssistScrollPoint(visible, rows_.rowArea()->frameOfView(view))) rows_.rowArea()->scrollToPoint(*point);
}
