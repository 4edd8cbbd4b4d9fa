// What a document asks of the text view of a row's pane when the insertion point moves from
// one row to the next, and the keys a source pane hands to its document. The views library's
// row text view is one; the document reaches it through the row's view object.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The key codes a source pane hands over (the keyboard's codes, as stored in the event).
namespace zekeys {
inline constexpr int Return = 36;
inline constexpr int Enter = 76;
inline constexpr int Delete = 51;
inline constexpr int Up = 126;
inline constexpr int Down = 125;
}  // namespace zekeys

// User-info keys of the row views' key and mouse notifications.
inline constexpr const char* ZECopyStringKey = "zeCopyString";
inline constexpr const char* ZECurrentViewKey = "zeCurrentView";
inline constexpr const char* ZECurrentStringKey = "zeCurrentString";
inline constexpr const char* ZECursorLocationKey = "zeCursorLocation";
// The keys of a paste's user info.
inline constexpr const char* ZEPasteStringKey = "PasteString";
inline constexpr const char* ZESelectLocationKey = "SelectLocation";
inline constexpr const char* ZESelectLengthKey = "SelectLength";

class ZERowTextView {
public:
    virtual ~ZERowTextView() = default;
    // Puts the insertion point at `location`, or at the end when the text is shorter.
    virtual void setInsertionPoint(qint64 location) = 0;
    // Puts the insertion point in column q of the last visual line (at its end when the line
    // is shorter): an Up from the row below keeps its column.
    virtual void setSelectedLastLineBreak(qint64 q) = 0;
    // Puts the insertion point in column q of the first visual line (at its end when the line
    // is shorter): a Down from the row above keeps its column.
    virtual void setSelectedFirstLineBreak(qint64 q) = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    // Selects `length` characters from `location` (an insertion point for 0), within the text.
    virtual void setSelectedRange(qint64 location, qint64 length) = 0;
    // Selects again what was selected when the view last lost the focus (losing it collapses
    // the selection), unless its text has changed since.
    virtual void restoreSelectionBeforeFocusOut() {}
    // The alternatives menu of the clicked word.
    virtual void clearAltWord() = 0;
    virtual void addAltWord(const QString& word, int tag) = 0;
    // The clicked word's highlight: a colour shown over a stretch of the text, not stored in it.
    virtual void setWordHighlight(qint64 start, qint64 length, const QColor& color) = 0;
    virtual void clearWordHighlight() = 0;

    static ZERowTextView* of(QObject* view) { return dynamic_cast<ZERowTextView*>(view); }
};

// The event map a key notification carries: its key code and modifiers.
inline QVariantMap zeKeyEvent(int keyCode, int modifiers = 0) {
    return {{QStringLiteral("keyCode"), keyCode}, {QStringLiteral("modifiers"), modifiers}};
}
