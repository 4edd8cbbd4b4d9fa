// The header at the left of a row: the row number and the lock box (ticked while the row is
// unlocked). A click or drag on it selects rows, a click on the box locks or unlocks the row,
// a right click brings the row menu; all of it reaches the document as notifications whose
// object is the document.
#pragma once

#include "apps/ruvarodevuzi/core/RowObjects.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "apps/ruvarodevuzi/core/MyDocument.h"
class ZEHeaderView;
class QMenu;

// The number label of a header; a right click on it brings the row menu too.
class ZEHeaderNum : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setParentDocument(MyDocument* document, ZEHeaderView* view);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<MyDocument> parent_;
    ZEHeaderView* view_ = nullptr;
};

class ZEHeaderView : public QWidget, public ZERowHeader {
    Q_OBJECT
public:
    explicit ZEHeaderView(const QRectF& frame, const QFont& numberFont, QWidget* parent = nullptr);

    // ZERowHeader
    QObject* headerObject() override { return this; }
    unsigned lineNumber() const override { return lineNumber_; }
    void setNumber(unsigned n) override;
    void setLock(bool locked) override;
    QRectF headerFrame() const override { return frame_; }
    QRectF frame() const { return frame_; }

    void setFrame(const QRectF& frame);
    void setParentDocument(MyDocument* document);
    MyDocument* parentDocument() const { return parent_; }
    ZEHeaderNum* numberField() const { return numberField_; }
    QCheckBox* statusButton() const { return statusButton_; }

    // Posts the row click with the menu flag, then the row menu filled by the document (the
    // caller owns it).
    QMenu* menuForEvent(const QPoint& globalPos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void clickedStatus();
    void post(const char* name, QVariantMap userInfo);

    QPointer<MyDocument> parent_;
    QRectF frame_;
    unsigned lineNumber_ = 0;
    QString numberString_ = QStringLiteral("0");
    ZEHeaderNum* numberField_ = nullptr;
    QCheckBox* statusButton_ = nullptr;
    bool dragging_ = false;
};

// The mouse event as the notifications carry it: position in the header, buttons and keys.
QVariantMap eventInfo(const QPointF& position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                      const QString& type);

// The column headers above the rows (tag 0 the corner, 1 source, 2 result, 3 confirmation).
class ZETopHeader : public QLabel {
    Q_OBJECT
public:
    ZETopHeader(int tag, const QString& title, QWidget* parent = nullptr);
    int tag() const { return tag_; }
    void setParentDocument(MyDocument* document) { parent_ = document; }
    // Moves the header to x with the width, keeping y and height.
    void setX(double x, double width);
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    // The header click, then the column menu (the caller owns it).
    QMenu* menuForEvent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void postClick();

    int tag_;
    QPointer<MyDocument> parent_;
    QRectF frame_;
};
