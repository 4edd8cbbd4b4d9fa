// Draws the headword of one book hit into a row of the result list: JIS characters as text,
// special characters as the Unicode character of the book's table when it has one, else as the
// book's own bitmap in the row's colour.
#pragma once

#include "framework/bookdict/EntryRecords.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>

namespace bookdict {

class ZelkoWordDataDrawEngine {
public:
    void drawWordData(QPainter& painter, const QRectF& frame, const WordData& word, SDICHANDLE engine,
                      const Gai2Uni* table, const QFont& font, const QColor& colour) const;
};

}  // namespace bookdict
