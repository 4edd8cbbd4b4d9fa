/*
 * Finds a leading number with a regular expression and converts just that match, so whatever
 * follows it, as in "12 rows", is ignored.
 */
#include "apps/handkit/core/TextValues.h"

#include <QRegularExpression>

#include <limits>

namespace handkit {

int intValue(const QString& text) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    // Read in 64 bits first, so that 3000000000 is still seen as too large and becomes the largest
    // int.
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok)  // too many digits: the nearest end of the range
        return match.captured(1).startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                              : std::numeric_limits<int>::max();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double doubleValue(const QString& text) {
    // An exponent counts only with its digits: "1.5e" gives 1.5.
    static const QRegularExpression leading(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

}  // namespace handkit
