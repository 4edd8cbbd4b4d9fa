/*
 * Paints one row of a result list from the object the model holds under kObjectRole. paint has the
 * style draw the row's background, then drawInteriorWithFrame chooses by the value's exact type:
 * WordData goes to the shared drawer, TarselData is drawn as a single line of text.
 */
#include "framework/bookdict/views/ZelkoKoumokuCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace bookdict {

ZelkoKoumokuCell::ZelkoKoumokuCell(ZelkoWordDataDrawEngine* drawer, QObject* parent)
    : QStyledItemDelegate(parent), drawer_(drawer) {}

void ZelkoKoumokuCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const QVariant& object) const {
    if (object.metaType() == QMetaType::fromType<WordData>()) {
        drawIndex(painter, object.value<WordData>(), frame);
    } else if (object.metaType() == QMetaType::fromType<TarselData>()) {
        // The library's hits carry their own text: drawn plain, in the application's font.
        painter.save();
        painter.setFont(QApplication::font());
        painter.setPen(Qt::black);
        painter.drawText(frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, object.value<TarselData>().indexTitle());
        painter.restore();
    }
}

void ZelkoKoumokuCell::drawIndex(QPainter& painter, const WordData& word, const QRectF& frame) const {
    // Without a drawer a book hit leaves its row blank.
    if (drawer_) drawer_->drawInteriorWithFrame(painter, frame, word, fontColor_);
}

void ZelkoKoumokuCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Only the item's panel, with its selection colour, comes from the style; the default
    // delegate's paint is not called, so no text is drawn twice.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    drawInteriorWithFrame(*painter, option.rect, index.data(kObjectRole));
}

}  // namespace bookdict
