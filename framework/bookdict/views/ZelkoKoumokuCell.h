// The cell of the look-up panel's result list: a book hit is drawn through the shared headword
// drawer, a hit of the English-Japanese library by its title, anything else not at all.
#pragma once

#include "framework/bookdict/EntryRecords.h"
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"
#include "framework/ejdict/module/TarselData.h"

#include <QStyledItemDelegate>
#include <QVariant>

Q_DECLARE_METATYPE(bookdict::WordData)
Q_DECLARE_METATYPE(TarselData)

namespace bookdict {

class ZelkoKoumokuCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The role under which a row of the list model holds its hit.
    static constexpr int kObjectRole = Qt::UserRole;

    // `drawer` is the panel's shared headword drawer; not owned.
    explicit ZelkoKoumokuCell(ZelkoWordDataDrawEngine* drawer, QObject* parent = nullptr);

    void setFontColor(TextAttributes attributes) { fontColor_ = std::move(attributes); }
    const TextAttributes& fontColor() const { return fontColor_; }

    // Draws the row's hit into the frame.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const QVariant& object) const;
    void drawIndex(QPainter& painter, const WordData& word, const QRectF& frame) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ZelkoWordDataDrawEngine* drawer_;
    TextAttributes fontColor_;
};

}  // namespace bookdict
