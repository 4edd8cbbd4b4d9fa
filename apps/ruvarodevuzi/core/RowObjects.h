// What the row store needs of the views that belong to a row, without knowing the widgets:
// the header at the left of a row (number, lock box, frame) and the makers of a row's header
// and separator line. The views library supplies the real ones; tests supply plain objects.
#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class ZERowHeader {
public:
    virtual ~ZERowHeader() = default;
    // The object itself, for identity and lifetime.
    virtual QObject* headerObject() = 0;
    virtual unsigned lineNumber() const = 0;
    // Shows n; nothing changes when n is already shown.
    virtual void setNumber(unsigned n) = 0;
    // The lock box is ticked while the row is unlocked.
    virtual void setLock(bool locked) = 0;
    virtual QRectF headerFrame() const = 0;
};

struct ZERowViewFactory {
    // A header of the given height (the preferred minimum line height) and 50 wide.
    std::function<ZERowHeader*(double height)> header;
    // The separator drawn under a row.
    std::function<QObject*()> line;
};

// What a document asks of the window that shows its rows (the views library's document
// window is one). Rows are placed top-down: y is a row's top in the rows' view.
class ZERowArea {
public:
    virtual ~ZERowArea() = default;
    // Makes and places the views of the row the store holds at `row`: header, panes,
    // separators, at top y with height h.
    virtual void placeRow(unsigned row, double y, double h) = 0;
    // Stacks every row from the top at its height and enlarges the rows' view when needed.
    virtual void resizeView() = 0;
    // Gives rows `first` to `last` the heights their texts need at the present columns (also
    // less than they have: a row whose text was split or taken back shrinks), then stacks them.
    virtual void fitRowHeights(unsigned /*first*/, unsigned /*last*/) { resizeView(); }
    // Shrinks the rows' view by `height`, never below the scroll view's height - 2.
    virtual void shrinkDocumentView(double height) = 0;
    // A pane's background: the selected-control colour, or the text background.
    virtual void setPaneSelected(unsigned row, int pane, bool selected) = 0;
    virtual void makeFirstResponder(QObject* view) = 0;
    // Scrolls so that the row's source view lies wholly in sight.
    virtual void scrollRowToVisible(unsigned row) = 0;
    // The frame of a view of a row, in the rows' view.
    virtual QRectF frameOfView(const QObject* view) const = 0;
    // Shows or hides the caution mark of the row's source view.
    virtual void showCaution(unsigned row, bool shown) = 0;
    // Shows a short note in an empty pane of the row (the engines gave it nothing) with the
    // reason as the pane's tip; an empty note removes both. The note is no text of the row.
    virtual void showPaneNote(unsigned, int, const QString& /*note*/, const QString& /*reason*/) {}
    // The row view that is the window's focus (none by default), the part of the rows' view
    // in sight, and scrolling it so that its visible part starts at `point` (kept within the
    // view), for find next.
    virtual QObject* firstResponder() const { return nullptr; }
    virtual QRectF visibleRect() const { return {}; }
    virtual void scrollToPoint(const QPointF&) {}
};
