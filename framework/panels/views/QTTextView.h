// A pane of the quick-translation panel: plain text with undo, lines 1.3 high, the match of the
// other pane's selection shown as temporary colours, and a context menu that offers the
// alternatives of the selected word besides cut, copy and paste.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTextEdit>

class Q_Controller;

class QTTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit QTTextView(QWidget* parent = nullptr);

    void setParent(Q_Controller* parent) { myParent_ = parent; }
    // Replaces the whole text, lines 1.3 high.
    void setText(const QString& text);
    void setSentenceCnt(int sentence, int postInfo) {
        sentenceCnt_ = sentence;
        postInfoCnt_ = postInfo;
    }
    int sentenceCnt() const { return sentenceCnt_; }
    int postInfoCnt() const { return postInfoCnt_; }

    // The alternative-word menu.
    void clearAltWord();
    void addAltWord(const QString& word, int tag);
    QMenu* altMenu() { return altMenu_; }

    // The context menu as it would open now (titled "menuPostInfo"); the caller owns it.
    QMenu* menuForEvent();
    // Whether the item may be chosen now: cut, paste and delete wait while the engine runs.
    bool validateMenuItem(const QAction* item) const;

    // Temporary colours over ranges of the text, a later range over an earlier one; the text
    // itself, its undo and its edit signals are not touched.
    struct Colouring {
        int start = 0;
        int length = 0;
        QColor colour;
    };
    void setHighlights(const QList<Colouring>& colourings);
    const QList<Colouring>& highlights() const { return highlights_; }
    // The rectangle of the range in the document; empty for length 0.
    QRect rectOfRange(int start, int length) const;
    // Scrolls so that the range is in view, its bottom edge at the view's bottom; a range in
    // view stays where it is.
    void exAdjustScroll(int start, int length);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void selectedAltWord(QAction* item);

    QPointer<Q_Controller> myParent_;
    QMenu* altMenu_;
    class Highlighter;
    Highlighter* highlighter_;
    QList<Colouring> highlights_;
    int sentenceCnt_ = 0;
    int postInfoCnt_ = 0;
};
