// The alternative-translation drawer: the alternatives the engines gave for one row, the
// number of alternatives to ask for, and the choice, posted for the document to apply.
#pragma once

#include "apps/ruvarodevuzi/core/ZEDrawerModel.h"

#include "platform/PropertyList.h"

#include <QString>
#include <QVariantMap>

#include <vector>

// The keys of the choice's dictionary.
inline constexpr const char* ZEAktTransItemKey = "zeAktTransItem";
inline constexpr const char* ZEAltTransParentKey = "zeAltTransParent";
inline constexpr const char* ZEAltTransCurrentKey = "zeAltTransCurrent";

class ZEAltTransController : public ZEDrawerModel {
    Q_OBJECT
public:
    using ZEDrawerModel::ZEDrawerModel;

    void closeAltTrans() { close(); }
    void clearAltTrans();
    void setAltTrans(platform::PlistArray alternatives, unsigned currentLine);
    const platform::PlistArray& altTrans() const { return altTransArray_; }
    unsigned currentLine() const { return currentLine_; }

    // The count pop-up: its items' tags and the one selected.
    static const std::vector<int>& altTransNumbers();
    int altTransNumber() const { return altTransNumber_; }
    void setAltTransNumber(int number) { altTransNumber_ = number; }

    // The table: one row per alternative showing its "Rst", all rows of one height.
    int numberOfRows() const { return int(altTransArray_.size()); }
    QString objectValue(int row) const;
    // The table's width (its view sets it); the row height follows on the next resizeColumn.
    void setTableWidth(double width) { tableWidth_ = width; }
    void resizeColumn();
    double rowHeight() const { return rowHeight_; }

    // Posts the choice of table row r (nothing for r < 0 or past the alternatives).
    void selectedAltTrans(int r);

private:
    platform::PlistArray altTransArray_;
    unsigned currentLine_ = 0;
    int altTransNumber_ = 5;
    double tableWidth_ = 0;
    double rowHeight_ = 17;
};
