/*
 * Keeps the alternatives given for one row and turns them into table text, one shared row height
 * and a posted choice. Each change of the list measures the rows again and emits the change
 * signal. A choice leaves by notification together with the row number stored with the list, so
 * the two are set in one call.
 */
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

void ZEAltTransController::clearAltTrans() {
    altTransArray_.clear();
    resizeColumn();
}

void ZEAltTransController::setAltTrans(platform::PlistArray alternatives, unsigned currentLine) {
    altTransArray_ = std::move(alternatives);
    currentLine_ = currentLine;
    resizeColumn();
}

const std::vector<int>& ZEAltTransController::altTransNumbers() {
    static const std::vector<int> numbers{3, 5, 10, 20};
    return numbers;
}

QString ZEAltTransController::objectValue(int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    return QString::fromStdString(altTransArray_[size_t(row)].stringAt("Rst").value_or(std::string()));
}

void ZEAltTransController::resizeColumn() {
    const QFontMetricsF metrics{QFont()};
    double widest = 0;
    for (int r = 0; r < numberOfRows(); ++r) widest = std::max(widest, metrics.horizontalAdvance(objectValue(r)));
    double lines = 1;
    // Every row gets the height the widest text needs: 450 wide in a table of 200 gives ceil(2.25)
    // = 3 lines, so 51. Until the view has set a width, one line is assumed, which also avoids
    // dividing by zero.
    if (tableWidth_ > 0 && widest > tableWidth_) lines = std::ceil(widest / tableWidth_);
    rowHeight_ = 17 * lines;
    emit changed();
}

void ZEAltTransController::selectedAltTrans(int r) {
    if (r < 0 || r >= numberOfRows()) return;
    const QVariantMap choice{
        {QString::fromLatin1(ZEAktTransItemKey), QVariant::fromValue(altTransArray_[size_t(r)])},
        {QString::fromLatin1(ZEAltTransParentKey), QVariant::fromValue(parentWindow())},
        {QString::fromLatin1(ZEAltTransCurrentKey), currentLine_},
    };
    zelkoPostNotification(QString::fromLatin1(ZEChangeAltTransNotification), choice);
}
