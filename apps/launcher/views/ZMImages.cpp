/*
 * Paints small square toolbar pictures from a table that gives a colour and a glyph for each name.
 * The constructor reads the table once; image() then paints a new pixmap at every call, keeping no
 * cache. newsBadge() builds on image() and writes a count over the picture it returns.
 */
#include "apps/launcher/views/ZMImages.h"

#include "apps/launcher/core/ZMStartup.h"

#include "platform/PropertyList.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kSide = 32;
}

ZMImages::ZMImages(const QString& tableFile) {
    const auto table = platform::tryReadPlistFile(tableFile.toStdString());
    // With no usable table the map stays empty, so has() is false for every name and image() takes
    // its fallback entry.
    if (!table || !table->isDict()) return;
    for (const auto& [name, value] : table->dict())
        table_[QString::fromStdString(name)] = {QString::fromStdString(value.stringAt("Color").value_or("#808080")),
                                                QString::fromStdString(value.stringAt("Glyph").value_or(""))};
}

QPixmap ZMImages::image(const QString& name) const {
    const auto found = table_.find(name);
    const Entry entry = found != table_.end() ? found->second : Entry{QStringLiteral("#808080"), QString()};
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(entry.color));
    painter.drawRoundedRect(QRectF(2, 2, kSide - 4, kSide - 4), 7, 7);
    if (!entry.glyph.isEmpty()) {
        QFont font;
        font.setBold(true);
        // One or two characters are set at 14 pixels; longer glyphs drop to 10, as "ABC" would.
        font.setPixelSize(entry.glyph.size() > 2 ? 10 : 14);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, entry.glyph);
    }
    return pixmap;
}

QPixmap ZMImages::newsBadge(int count) const {
    const NewsBadge badge = ::newsBadge(count);
    QPixmap pixmap = image(badge.on ? QStringLiteral("RssOnTool.tif") : QStringLiteral("RssOffTool.tif"));
    if (!badge.on) return pixmap;
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(badge.fontSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The origin is the bottom-left corner of the text's box, measured from the image's
    // bottom-left corner; the painter draws on the baseline, with y growing downwards.
    const int descent = QFontMetrics(font).descent();
    // For a 32-pixel image, y = 4 and a descent of 3 put the baseline at 32 - 4 - 3 = 25.
    painter.drawText(QPoint(badge.x, pixmap.height() - badge.y - descent), badge.text);
    return pixmap;
}
