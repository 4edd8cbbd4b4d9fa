/*
 * Paints a list row by itself, without calling the base delegate: first the highlight, then the
 * icon, then the text.
 */
#include "apps/manager/views/IconedCell.h"

#include <QIcon>
#include <QPainter>

namespace manager {

void IconedCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect frame = option.rect;
    if (option.state & QStyle::State_Selected) painter->fillRect(frame, option.palette.highlight());
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        // The square takes the shorter side of the cell: a row 200 wide and 19 high gives m = 19,
        // so the 16 by 16 image is stretched to 19 by 19 and ends 3 points before the text.
        const int m = std::min(frame.width(), frame.height());
        const QIcon icon = decoration.value<QIcon>();
        const QPixmap image = icon.isNull() ? decoration.value<QPixmap>() : icon.pixmap(16, 16);
        painter->drawPixmap(QRect(frame.x(), frame.y(), m, m), image, QRect(0, 0, 16, 16));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        painter->save();
        painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        painter->drawText(QRect(frame.x() + 22, frame.y(), frame.width() - 22, frame.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }
}

}  // namespace manager
