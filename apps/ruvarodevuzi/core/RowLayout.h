// The geometry of a document's rows, in points: a header column, then the source, result and
// (with three panes) confirmation columns, one point apart; each row followed by a one-point
// separator. Plain arithmetic, shared by the window's full layout and its row growth.
#pragma once

#include "apps/ruvarodevuzi/core/ZEPrefController.h"

// The header column at set-up, before row 0's header gives its own width.
inline constexpr double kZEHeaderColumnWidth = 55;
// The column headers above the rows; hiding them gives the rows this much more height.
inline constexpr double kZETopHeaderHeight = 17;

struct ZEColumns {
    double src = 0, dst = 0, con = 0;  // widths; con is 0 with two panes
    double srcX = 0, dstX = 0, conX = 0;
};

// The column widths for the available width W (document view width minus the header column)
// and their x positions after a header column of width `headerWidth`.
ZEColumns columnLayout(double W, bool threeSeparate, double headerWidth = kZEHeaderColumnWidth);

// The height one more line adds to a row: a line of the font (zeLineHeight).
double lineUnit(const ZEFontMetrics& metrics);

// A row whose source needs s lines and result r lines: ceil(max(s - 1, r - 1, 0) x U + H).
// The confirmation text does not count.
double rowHeight(unsigned s, unsigned r, double U, double H);
