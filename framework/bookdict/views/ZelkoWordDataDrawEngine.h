// Draws the headword of one book hit into a row of the result list: JIS characters as text,
// special characters as the Unicode character of the book's table when it has one, else by the
// book's own rules (a few books ship pictures for some characters, mark stars, or end their
// headwords early), else as the book's own bitmap in the row's colour.
#pragma once

#include "framework/bookdict/EntryRecords.h"
#include "framework/bookdict/ZelkoQkedEngine.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace bookdict {

// The row's text attributes: its font, and its colour (black when it has none).
struct TextAttributes {
    QFont font;
    std::optional<QColor> foreground;
};

// One thing the row shows: a text drawn into its pen rectangle (cut at the rectangle's edge),
// or an image drawn into its rectangle.
struct HeadwordPiece {
    enum class Kind { Text, Image };
    Kind kind = Kind::Text;
    QString text;
    QImage image;
    QRectF rect;
};

class ZelkoWordDataDrawEngine {
public:
    // `manager` opens the hits' books (the look-up panel's shared book manager); not owned.
    explicit ZelkoWordDataDrawEngine(ZelkoQkedEngine* manager);

    // Where the pictures of the book 0x2BD lie; by default the path registry's cache folder
    // for `ownedApplet`.
    void setCacheFolder(std::function<std::filesystem::path()> folder) { cacheFolder_ = std::move(folder); }
    static std::filesystem::path cacheFolderForApplet(int32_t applet);

    // What the row shows, in drawing order; nothing when the book does not open.
    std::vector<HeadwordPiece> layoutHeadword(const QRectF& frame, const WordData& word,
                                              const TextAttributes& attributes);
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const WordData& word,
                               const TextAttributes& attributes);

    const QString& halfString() const { return halfString_; }
    const QString& fullString() const { return fullString_; }
    // The boxes of a narrow and a wide special character, measured at the last call.
    QSizeF halfSize() const { return halfSize_; }
    QSizeF fullSize() const { return fullSize_; }

private:
    ZelkoQkedEngine* manager_;
    std::function<std::filesystem::path()> cacheFolder_;
    QString halfString_, fullString_;
    QSizeF halfSize_, fullSize_;
};

}  // namespace bookdict
