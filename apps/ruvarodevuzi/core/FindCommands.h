// Find next over a document's rows, and the scrolling that brings a found pane into sight.
// The search itself is plain text work over the rows' three pane texts; the document applies
// its outcome to the row views (collapsed selections, the hit selected and made the focus).
//
//   const ZEFindOutcome found = findNextInRows(rows, 3, ZEPane::Result, 12, "fever", textOf);
//   for (const ZEFindStep& step : found.steps) ...   // every pane searched, the hit last
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class MyDocument;
class QObject;
class QVariant;

// The find actions a row's text view hands to its document (the sender's tag); the others
// (previous, replace, select all ...) are not the document's.
enum ZEFindAction { ZEFindShowPanel = 1, ZEFindNext = 2, ZEFindPrevious = 3, ZEFindSetString = 7 };

// One pane searched: its row and pane (0 source, 1 translation, 2 confirmation), the position
// the search began at, and where the text was found (-1: not in this pane).
struct ZEFindStep {
    unsigned row = 0;
    int pane = 0;
    qsizetype from = 0;
    qsizetype hit = -1;
    bool operator==(const ZEFindStep&) const = default;
};

struct ZEFindOutcome {
    std::vector<ZEFindStep> steps;  // in search order; when found, the last one holds the hit
    bool found = false;
};

// Find next from position `from` of pane `pane` in row `row` of `rowCount` rows: the rest of
// the starting row's panes, then the rows below it, each pane from its start; then, wrapping
// round, the rows from the top down to the starting row, every pane from its start, so that
// text before the starting point is found as well. Matching is literal and case-sensitive; an
// empty text is found nowhere. `text(row, pane)` gives a pane's text.
ZEFindOutcome findNextInRows(unsigned rowCount, unsigned row, int pane, qsizetype from, const QString& what,
                             const std::function<QString(unsigned row, int pane)>& text);

// Where the rows' visible area must move so that `frame` lies wholly in it, in the rows' view
// (top-down coordinates): a frame reaching below the visible area brings its bottom edge to
// the visible bottom, one above it its top edge to the visible top; none when the frame is in
// sight already (the caller's scrolling keeps the point within the view).
std::optional<QPointF> findAssistScrollPoint(const QRectF& visible, const QRectF& frame);

// The tag of a menu item or control that sent a command (its action data), 0 for none.
int senderTag(const QVariant& sender);

// A find action of a row's text view or the document's window: posts the find notification
// for the document, with the sender, for show panel, find next and use selection; the other
// actions go nowhere.
void postFindPanelAction(MyDocument& document, QObject* sender);
