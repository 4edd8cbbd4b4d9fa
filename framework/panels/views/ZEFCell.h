// The plain string cell of the panels' tables: draws a string value as bare text, anything
// else not at all.
#pragma once

#include <QStyledItemDelegate>

class ZEFCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
