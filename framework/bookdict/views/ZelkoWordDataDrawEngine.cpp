/*
 * Turns a headword's two-byte book codes into positioned text and image pieces, then paints them.
 * Each layout call builds a fresh Row, whose walk collects ordinary characters as pending text and
 * hands special characters to a fixed chain: the book's table, the rules tied to its dictionary
 * ID, and last its bitmap. A special character first flushes the pending text, because pieces are
 * placed by a pen that only knows what has already been drawn. Layout needs no painter, so its
 * result can be inspected without drawing.
 */
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"

#include "framework/bookdict/BitmapColor.h"
#include "framework/bookdict/BookText.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <QFileInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace bookdict {

namespace {

// The pending text of a row holds this many Shift-JIS bytes.
constexpr std::size_t kPendingBytes = 1024;
// Bytes of a headword that are read: 1024, which is 512 two-byte units.
constexpr std::size_t kHeadwordBytes = 1024;

// Books with rules of their own, by dictionary ID.
constexpr uint32_t kFormulaBook = 0x2BC, kCachedPictureBook = 0x2BD, kStarBook = 0x2C5, kNotationBook = 0xBBB,
                   kShortHeadBook = 0x151;

QString fromSjis(const std::string& sjis) {
    return QString::fromStdU16String(platform::utf32ToUtf16(platform::macjapanese::decode(sjis).text));
}

// Reads the little-endian 32-bit length at bytes 2 to 5, where a BMP file keeps its total size, so
// at least six bytes must be readable. Bytes 3E 00 00 00 give 62. The cast on the last byte keeps
// its top bit from being shifted into a sign.
std::size_t fileLength(const uint8_t* file) {
    return std::size_t(file[2] | file[3] << 8 | file[4] << 16 | uint32_t(file[5]) << 24);
}

// The special characters of the formula book that stand for nothing in a headword.
bool formulaBookSkips(unsigned code) {
    return (code >= 0xB121 && code <= 0xB125) || (code >= 0xB132 && code <= 0xB141) || code == 0xB14E ||
           code == 0xB16E || code == 0xB16F;
}

// Gives the picture's file name without its extension; null sends the code on to the later rules
// in special().
const char* notationPicture(unsigned code) {
    switch (code) {
    case 0xA13B: return "Vdot";
    case 0xA13C: return "xBar";
    case 0xA13F: return "Qdot";
    case 0xB141: return "XIII";
    case 0xB142: return "XVII";
    default: return nullptr;
    }
}

// The working state of one headword's layout. It keeps a reference to the attributes, so it must
// not outlive them.
struct Row {
    const TextAttributes& attributes;
    QFontMetricsF metrics;
    QColor colour;
    QSizeF halfSize, fullSize;
    std::function<std::filesystem::path()> cacheFolder;

    SDICHANDLE engine = nullptr;
    uint32_t id = 0;
    const Gai2Uni* table = nullptr;
    std::filesystem::path catalogFolder;

    // The room still free: its left edge is where the next piece goes. Its width can fall to zero
    // or below once the row is full.
    QRectF pen;
    // The row's fixed right edge. Images are tested against this, not against the pen's own edge.
    double right = 0;
    std::string pending;
    std::vector<std::pair<QString, int>> replacements;  // "uni" at "pos" of the pending text
    // The current width mode, switched by control units in the headword; it selects the table, the
    // glyph and the box size.
    bool wide = true;
    // Stars are only counted here and appended when the walk ends; bars are counted for the
    // notation book alone.
    int stars = 0, bars = 0;
    bool ended = false;
    std::vector<HeadwordPiece> out;

    Row(const TextAttributes& a, QSizeF half, QSizeF full)
        : attributes(a), metrics(a.font), colour(a.foreground.value_or(QColor(Qt::black))), halfSize(half),
          fullSize(full) {}

    // Moves the left edge and keeps the right one: moveLeft alone would shift the whole rectangle.
    // Left 10 and width 100, moved by 30, become left 40 and width 70.
    void movePen(double by) {
        pen.moveLeft(pen.left() + by);
        pen.setWidth(pen.width() - by);
    }

    void textDraw(const std::string& sjis) {
        QString s = fromSjis(sjis);
        // Positions count UTF-16 units of the decoded string, not Shift-JIS bytes.
        for (const auto& [uni, pos] : replacements)
            if (pos < s.size()) s.replace(pos, 1, uni);
        if (s.isEmpty()) return;
        // The pen may reach past the row after a cached picture; the text stays inside it.
        QRectF into = pen;
        into.setWidth(std::min(pen.width(), right - pen.left()));
        out.push_back({HeadwordPiece::Kind::Text, s, {}, into});
        // The pen advances by the whole text's width, even where the rectangle cuts the text
        // short.
        movePen(metrics.horizontalAdvance(s));
    }

    // The replacements belong to the pending text and go with it.
    void flush() {
        textDraw(pending);
        pending.clear();
        replacements.clear();
    }

    void append(const std::string& sjis) {
        // A character goes in whole or not at all, so a two-byte one is never split at the limit.
        if (pending.size() + sjis.size() <= kPendingBytes) pending += sjis;
    }

    // Draws a table value at once, as "#" replaced by it; nothing for a character without one.
    void drawTableValue(unsigned code, bool wideTable) {
        uint32_t v = table ? table->map2Uni(uint16_t(code), wideTable) : 0;
        if (v) {
            replacements = {{QString::fromStdU16String(allocUni2Str(v)), 0}};
            textDraw("#");
        }
        // textDraw leaves the replacements in place. Without this, a "CO2" drawn after a "[" from
        // the table would come out as "[O2".
        replacements.clear();
    }

    QImage glyph(unsigned code) {
        uint8_t* bitmap = nullptr;
        // On success the bitmap belongs to this method, which frees it below once the image has
        // been decoded into its own storage.
        if (SDicGetCustomCharacterBitmap(engine, wide, uint16_t(code), 16, &bitmap) != 0 || !bitmap) return {};
        auto part = [](double v) { return uint8_t(int(v * 255.0)); };
        const uint8_t red = part(colour.redF()), green = part(colour.greenF()), blue = part(colour.blueF());
        const std::size_t inLength = fileLength(bitmap);
        std::vector<uint8_t> buffer(8192);
        QImage img;
        if (BitmapMonoToColor(bitmap, inLength, buffer.data(), buffer.size(), red, green, blue)) {
            // The length is capped at the buffer's size, so a larger figure in the header cannot
            // cause a read past its end.
            img.loadFromData(buffer.data(), int(std::min(fileLength(buffer.data()), buffer.size())));
        } else if (img.loadFromData(bitmap, int(inLength))) {
            // Not a plain 1-bit glyph: every pixel that is not white takes the colour.
            img = img.convertToFormat(QImage::Format_ARGB32);
            const QRgb ink = qRgb(red, green, blue);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) != 0xFFFFFFFFu) img.setPixel(x, y, ink);
        }
        std::free(bitmap);
        return img;
    }

    void drawBitmap(unsigned code) {
        QImage img = glyph(code);
        if (img.isNull()) {
            // With no glyph to show, a text mark takes its place and the pen moves by that mark's
            // width instead of a box's.
            textDraw(wide ? "\x81\x94" : "#");
            replacements.clear();
            return;
        }
        const QSizeF box = wide ? fullSize : halfSize;
        const double x = pen.left() + 1.0;
        // One dot is left free on either side of the box. With the pen at 10 and a box 16 wide,
        // the image covers 11 to 27 and the pen goes on to 28.
        if (x + box.width() <= right) out.push_back({HeadwordPiece::Kind::Image, {}, img, QRectF(x, pen.top(), box.width(), box.height())});
        // The pen moves on whether or not the glyph fitted.
        movePen(box.width() + 2.0);
    }

    // Draws the narrow table's 0xA147 value ahead of each formula, whatever the current width
    // mode; the caller has checked that there is a table.
    void formula(unsigned code) {
        drawTableValue(0xA147, false);
        switch (code) {
        case 0xB12B: textDraw("A"); break;
        case 0xB129: textDraw("CO2"); break;
        case 0xB127: textDraw("O2"); break;
        case 0xB12A:
            textDraw("a:");
            drawTableValue(0xA145, false);
            break;
        default: break;
        }
    }

    // A picture file of the cache folder; false when there is none to draw.
    bool cachedPicture(unsigned code) {
        if (!cacheFolder) return false;
        char folder[16], file[16];
        // Book 0x2BD and code 0xB229 give "000002BD/b229.png": upper-case digits for the folder,
        // lower-case for the file.
        std::snprintf(folder, sizeof folder, "%08lX", static_cast<unsigned long>(id));
        std::snprintf(file, sizeof file, "%04x.png", code);
        const std::filesystem::path path = cacheFolder() / folder / file;
        QImage img;
        if (!std::filesystem::is_regular_file(path) || !img.load(QString::fromStdString(path.string()))) return false;
        const QSizeF box = wide ? fullSize : halfSize;
        const double x = pen.left() + 1.0, width = 0.9 * fullSize.width();
        if (x + width <= right) out.push_back({HeadwordPiece::Kind::Image, {}, img, QRectF(x, pen.top() + 2.0, width, box.height())});
        // The left edge moves by the box but the width shrinks by the picture. With a wide box of
        // 20 the picture is 18, so left grows by 22, width drops by 20, and the pen's right edge
        // ends 2 dots further out.
        pen.moveLeft(pen.left() + box.width() + 2.0);
        pen.setWidth(pen.width() - (width + 2.0));
        return true;
    }

    void namedPicture(const char* name) {
        const std::filesystem::path path = catalogFolder / "gai" / (std::string(name) + ".png");
        QImage img;
        // A picture that cannot be loaded draws nothing and leaves the pen where it was; the
        // caller does not fall back to the bitmap.
        if (!img.load(QString::fromStdString(path.string()))) return;
        const double x = pen.left() + 1.0;
        if (x + fullSize.width() <= right) out.push_back({HeadwordPiece::Kind::Image, {}, img, QRectF(QPointF(x, pen.top()), fullSize)});
        movePen(fullSize.width() + 2.0);
    }

    void special(unsigned code) {
        flush();
        if (uint32_t v = table ? table->map2Uni(uint16_t(code), wide) : 0) {
            // Not drawn yet: the "#" waits as the first pending character, so the ordinary text
            // after it joins the same piece.
            pending.assign(1, '#');
            replacements = {{QString::fromStdU16String(allocUni2Str(v)), 0}};
            return;
        }
        // Reached only by characters without a table value; a table entry takes precedence over
        // every book rule.
        switch (id) {
        case kFormulaBook:
            if (formulaBookSkips(code)) return;
            if (code == 0xB127 || code == 0xB129 || code == 0xB12A || code == 0xB12B) {
                if (table) formula(code);
                return;
            }
            break;
        case kCachedPictureBook:
            if ((code == 0xB229 || code == 0xB22A || code == 0xA164 || code == 0xA166) && cachedPicture(code)) return;
            break;
        case kStarBook:
            if (code >= 0xA422 && code <= 0xA424) {
                // 0xA422 adds three stars, 0xA423 two and 0xA424 one.
                stars += int(0xA425 - code);
                return;
            }
            // Once a star mark has been seen, later special characters that have no table value
            // are dropped.
            if (stars > 0) return;
            break;
        case kNotationBook:
            if (const char* name = notationPicture(code)) {
                namedPicture(name);
                return;
            }
            if (code == 0xA150 || code == 0xA151) return;
            break;
        case kShortHeadBook:
            if (code == 0xB15B) {
                // The text before this mark is already flushed; the flag stops the walk, so the
                // rest of the headword is ignored.
                ended = true;
                return;
            }
            break;
        default: break;
        }
        drawBitmap(code);
    }

    void walk(const std::string& data) {
        const std::size_t length = std::min(data.size(), kHeadwordBytes);
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        // An odd byte at the end is ignored, as a unit needs both of its bytes.
        for (std::size_t p = 0; p + 1 < length && !ended; p += 2) {
            const unsigned unit = unsigned(bytes[p]) << 8 | bytes[p + 1];
            if (unit >= 0xA121) {
                special(unit);
            } else if (unit >= 0x2121) {
                // The first bar stays in the text and the second ends the headword: "X｜Y｜Z" shows
                // "X｜Y". The ID test comes first, so other books never count bars.
                if (id == kNotationBook && unit == 0x2143 && ++bars == 2) break;
                std::string one;
                appendBookCharacter(unit, wide, one);
                append(one);
            } else if (unit == 0x1F04) {
                wide = false;
            } else if (unit == 0x1F05) {
                wide = true;
            } else if (unit == 0x1F43) {
                // Together with the loop's own step this passes over 16 bytes: the control unit
                // and the 14 bytes after it. Other control units are skipped alone.
                p += 14;
            }
        }
        // Stars that no longer fit the pending text are left off.
        pending.append(std::size_t(std::clamp<long>(long(kPendingBytes) - long(pending.size()), 0L, long(stars))), '*');
        // Draws whatever gathered since the last special character, also when the walk stopped
        // early.
        flush();
    }
};

}  // namespace

// The default folder function reads ownedApplet each time it is called, so a later change of
// applet is followed.
ZelkoWordDataDrawEngine::ZelkoWordDataDrawEngine(ZelkoQkedEngine* manager)
    : manager_(manager), cacheFolder_([] { return cacheFolderForApplet(::ownedApplet); }),
      halfString_(QStringLiteral("#")), fullString_(hesperonLocalizedString(QStringLiteral("DoubleWord"))) {
    // The wide box is measured from this string; an empty one would give it no width.
    if (fullString_.isEmpty()) fullString_ = QString(QChar(0x6F22));
}

std::filesystem::path ZelkoWordDataDrawEngine::cacheFolderForApplet(int32_t applet) {
    QString folder;
    switch (applet) {
    case 1: folder = zelkoPathTECacheFolderURL(); break;
    case 17: folder = zelkoPathSBCacheFolderURL(); break;
    case 3: folder = zelkoPathAtokCacheFolderURL(); break;
    case 6: folder = zelkoPathZMCacheFolderURL(); break;
    default: folder = zelkoPathCacheFolderURL(); break;
    }
    return folder.toStdString();
}

std::vector<HeadwordPiece> ZelkoWordDataDrawEngine::layoutHeadword(const QRectF& frame, const WordData& word,
                                                                   const TextAttributes& attributes) {
    QFontMetricsF fm(attributes.font);
    // Measured before the book is opened, so both sizes are current even when the layout returns
    // nothing.
    halfSize_ = QSizeF(fm.horizontalAdvance(halfString_), fm.height());
    fullSize_ = QSizeF(fm.horizontalAdvance(fullString_), fm.height());

    auto name = word.dicInfo().find("Name");
    SDICHANDLE engine = manager_ && name != word.dicInfo().end() && name->second.isString()
                            ? manager_->loadEngine(name->second.string())
                            : nullptr;
    if (!engine) {
        std::cerr << "Dictionary engine error.\n";
        return {};
    }
    if (word.data().empty()) return {};

    Row row(attributes, halfSize_, fullSize_);
    row.cacheFolder = cacheFolder_;
    row.engine = engine;
    row.id = SDicGetDicID(engine);
    // May be null; Row then treats each special character as having no table value.
    row.table = manager_->loadGai2Uni(engine);
    auto path = word.dicInfo().find("Path");
    if (path != word.dicInfo().end() && path->second.isString())
        row.catalogFolder = std::filesystem::path(path->second.string()).parent_path();
    row.pen = frame;
    row.right = frame.right();
    row.walk(word.data());
    // The pieces are a member of a local, which a plain return would copy.
    return std::move(row.out);
}

void ZelkoWordDataDrawEngine::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const WordData& word,
                                                    const TextAttributes& attributes) {
    const std::vector<HeadwordPiece> pieces = layoutHeadword(frame, word, attributes);
    painter.save();
    painter.setFont(attributes.font);
    painter.setPen(attributes.foreground.value_or(QColor(Qt::black)));
    for (const auto& piece : pieces) {
        if (piece.kind == HeadwordPiece::Kind::Text) {
            // Text that began at or beyond the row's edge has no width left and is skipped.
            if (piece.rect.width() > 0) painter.drawText(piece.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, piece.text);
        } else {
            // Book glyphs are ink on white: darkening lets the row's own background show.
            painter.setCompositionMode(QPainter::CompositionMode_Darken);
            painter.drawImage(piece.rect, piece.image);
            // Back to normal painting, or text following the image would be darkened into the
            // background too.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    painter.restore();
}

}  // namespace bookdict
