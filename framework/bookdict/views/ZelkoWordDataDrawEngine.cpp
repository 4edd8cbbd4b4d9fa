#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"

#include "framework/bookdict/BitmapColor.h"
#include "framework/bookdict/BookText.h"
#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace bookdict {

namespace {

// A colour image of the book's glyph, or a null image.
QImage glyphImage(SDICHANDLE engine, bool wide, unsigned code, const QColor& colour) {
    uint8_t* bitmap = nullptr;
    if (!engine || SDicGetCustomCharacterBitmap(engine, wide, uint16_t(code), 16, &bitmap) != 0 || !bitmap) return {};
    std::size_t length = std::size_t(bitmap[2] | bitmap[3] << 8 | bitmap[4] << 16 | uint32_t(bitmap[5]) << 24);
    std::vector<uint8_t> out(8192);
    QImage img;
    if (BitmapMonoToColor(bitmap, length, out.data(), out.size(), uint8_t(colour.red()), uint8_t(colour.green()),
                          uint8_t(colour.blue())))
        img.loadFromData(out.data(), int(std::min<std::size_t>(out[2] | out[3] << 8 | out[4] << 16, out.size())));
    std::free(bitmap);
    return img;
}

}  // namespace

void ZelkoWordDataDrawEngine::drawWordData(QPainter& painter, const QRectF& frame, const WordData& word,
                                           SDICHANDLE engine, const Gai2Uni* table, const QFont& font,
                                           const QColor& colour) const {
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    QFontMetricsF fm(font);
    double x = frame.left();
    const double baseline = frame.top() + (frame.height() + fm.ascent() - fm.descent()) / 2;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        QString text = QString::fromStdU16String(platform::utf32ToUtf16(platform::macjapanese::decode(pending).text));
        painter.drawText(QPointF(x, baseline), text);
        x += fm.horizontalAdvance(text);
        pending.clear();
    };
    const std::string& data = word.data();
    const std::size_t length = std::min<std::size_t>(data.size(), 1024);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    bool wide = true;
    for (std::size_t p = 0; p + 1 < length && x < frame.right(); p += 2) {
        unsigned unit = unsigned(bytes[p]) << 8 | bytes[p + 1];
        if (unit >= 0xA121) {
            uint32_t uni = table ? table->map2Uni(uint16_t(unit), wide) : 0;
            flush();
            if (uni) {
                QString s = QString::fromStdU16String(allocUni2Str(uni));
                painter.drawText(QPointF(x, baseline), s);
                x += fm.horizontalAdvance(s);
                continue;
            }
            double w = fm.horizontalAdvance(wide ? QString(QChar(0x3042)) : QStringLiteral("#"));
            QImage img = glyphImage(engine, wide, unit, colour);
            if (!img.isNull()) {
                double h = std::min(fm.height(), double(img.height()) * w / std::max(1, img.width()));
                painter.drawImage(QRectF(x, baseline - fm.ascent() + (fm.ascent() - h), w, h), img);
            }
            x += w;
        } else if (unit >= 0x2121) {
            appendBookCharacter(unit, wide, pending);
        } else if (unit == 0x1F04) {
            wide = false;
        } else if (unit == 0x1F05) {
            wide = true;
        } else if (unit == 0x1F43) {
            p += 14;
        }
    }
    flush();
    painter.restore();
}

}  // namespace bookdict
