/*
 * Paints straight onto the cell without calling the base delegate, so a selected row shows no
 * highlight and a non-string value leaves the cell blank.
 */
#include "framework/panels/views/ZEFCell.h"

#include <QPainter>

void ZEFCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const {
    const QVariant value = index.data(Qt::DisplayRole);
    if (value.typeId() != QMetaType::QString) return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, value.toString());
    painter->restore();
}
