// The text view of one pane of a row (0 source, 1 result, 2 confirmation). It shows a row's
// text document, is editable and selectable only while it has the focus, counts its visual
// lines for the row heights, carries the separator line at its right and, in a source pane,
// the caution mark of the Japanese style checker, and builds its context menu with the
// document's row items and the alternatives of the clicked word.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QTextEdit>

#include "apps/ruvarodevuzi/core/LineBreaks.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowTextView.h"
class QFrame;
class QMenu;
class QToolButton;

class ZETextView : public QTextEdit, public ZERowTextView {
    Q_OBJECT
public:
    // With a text: the view shows it and counts its lines at once.
    explicit ZETextView(const QRectF& frame, QTextDocument* text = nullptr, QWidget* parent = nullptr);
    ~ZETextView() override;

    int viewMode() const { return viewMode_; }
    void setViewMode(int mode) { viewMode_ = mode; }
    MyDocument* parentDocument() const { return parentDocument_; }
    void setParentDocument(MyDocument* document) { parentDocument_ = document; }

    // The frame in points (the widget's geometry is its rounding); the separator follows it.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    // Makes the separator right of the pane: a line at (x, y), 1 wide, the pane's height. The
    // caller adds it to the rows' view.
    QFrame* setVerticalLineOriginX(double x, double y);
    QFrame* verticalLine() const { return verticalLine_; }

    // The caution mark: made at the first YES, then shown or hidden.
    void setInfo(bool show);
    QToolButton* infoButton() const { return infoButton_; }

    void clearAltWord() override;
    void addAltWord(const QString& word, int tag) override;
    void setWordHighlight(qint64 start, qint64 length, const QColor& color) override;
    void clearWordHighlight() override { setExtraSelections({}); }

    // ZERowTextView: the insertion point as the document moves it between rows.
    void setInsertionPoint(qint64 location) override;
    void setSelectedLastLineBreak(qint64 q) override;
    void setSelectedFirstLineBreak(qint64 q) override;
    int selectionStart() const override { return textCursor().selectionStart(); }
    int selectionLength() const override { return textCursor().selectionEnd() - textCursor().selectionStart(); }
    void setSelectedRange(qint64 location, qint64 length) override;
    void restoreSelectionBeforeFocusOut() override;
    // A find action of a menu item or control (its tag): handed to the document.
    void performFindPanelAction(QObject* sender);
    // Whether the input method holds marked, uncommitted text.
    bool hasMarkedText() const { return composing_; }
    // A source pane hands the pasteboard's plain text to its document; other panes paste.
    void pasteFromPasteboard();
    void selectAllRows();
    QMenu* altMenu() const { return altMenu_; }
    QString selectedText() const;

    unsigned numberOfLineBreak() const { return numberOfLineBreak_; }
    void resetNumberOfLineBreak() { numberOfLineBreak_ = calcNumberOfLineBreak(); }
    unsigned calcNumberOfLineBreak();
    unsigned lineBreakAtLocation(int p);
    ZELineFragment rangeOfLineBreakAtLine(unsigned k);

    // The context menu: the document's row items, the alternatives above them, the standard
    // text items below. The caller owns it.
    QMenu* menuForEvent(const QPoint& globalPos);
    // The Paste item is enabled only in an editable view with non-empty text to paste.
    bool pasteEnabled() const;

    // Selection translation: started by Shift and an arrow key or by a click while the
    // preference is on, one at a time; it reads the selection on the main thread once the
    // gesture has been handled and hands a new one to the document.
    void startSelectTrans();
    void procSelectTrans();
    bool threadSelectTrans() const { return threadSelectTrans_; }
    void setThreadSelectTrans(bool running) { threadSelectTrans_ = running; }

    // The caution image, 20 x 20, shared by every mark.
    static QPixmap cautionImage();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Panes hold plain text: what is pasted, dropped or middle-clicked in is its text, and
    // data without text (an empty clipboard) inserts nothing.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void setEditing(bool on);
    void selectedAltWord(QAction* item);
    void post(const char* name, const QVariantMap& userInfo = {});
    // The key handed to the document, or false for the ordinary handling.
    bool handOver(QKeyEvent* event);
    // The position of column q on visual line `line` of `lines`, kept on that line.
    qint64 columnOfLine(const std::vector<ZELineFragment>& lines, std::size_t line, qint64 q) const;

    int viewMode_ = 0;
    QPointer<MyDocument> parentDocument_;
    QRectF frame_;
    QPointer<QFrame> verticalLine_;
    QToolButton* infoButton_ = nullptr;
    unsigned numberOfLineBreak_ = 0;
    QMenu* altMenu_ = nullptr;
    bool threadSelectTrans_ = false;
    // The selection the last focus-out collapsed, and the text's revision then.
    struct Collapsed {
        int start = 0;
        int length = 0;
        int revision = -1;
    } collapsed_;
    QString selectString_;
    bool composing_ = false;
    bool pressed_ = false;
};
