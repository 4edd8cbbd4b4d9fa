// The cell of the style pane's dictionary tables: a 16-point icon in a square at the left of
// the cell and the name 22 points in (3 points of margin, 19 of icon column).
#pragma once

#include <QStyledItemDelegate>

namespace manager {

class IconedCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace manager
