/*
 * Divides a width among two or three panes and turns line counts into row heights.
 */
#include "apps/ruvarodevuzi/core/RowLayout.h"

#include <algorithm>
#include <cmath>

ZEColumns columnLayout(double W, bool threeSeparate, double headerWidth) {
    ZEColumns c;
    if (threeSeparate) {
        const double third = W / 3;
        c.src = third - 0.5;
        c.dst = (W - third) / 2 - 0.5;
        c.con = (W - third) - (W - third) / 2 - 0.5;
    } else {
        c.src = W / 2 - 0.5;
        c.dst = W - W / 2 - 0.5;
    }
    c.srcX = headerWidth;
    c.dstX = c.srcX + c.src + 1;
    c.conX = c.dstX + c.dst + 1;
    return c;
}

double lineUnit(const ZEFontMetrics& metrics) { return zeLineHeight(metrics); }

double rowHeight(unsigned s, unsigned r, double U, double H) {
    // Subtracting as doubles keeps a count of 0 at -1 instead of wrapping: s 3, r 2, U 14.5, H 20
    // give 49.
    const double extra = std::max({double(s) - 1, double(r) - 1, 0.0});
    return std::ceil(extra * U + H);
}
