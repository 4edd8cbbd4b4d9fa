// The visual lines of a laid-out text, as the row views and the row heights count them: the
// text's line fragments at its current width, each holding the characters from its start to
// the next fragment's start (a line's paragraph end belongs to it). An empty text has none,
// and so has the empty paragraph after a final line end.
#pragma once

#include <vector>

class QTextDocument;

struct ZELineFragment {
    int location = 0;
    int length = 0;
};

// Lays the text out at its text width (when not done) and lists its fragments.
std::vector<ZELineFragment> lineFragments(QTextDocument& text);
// calcNumberOfLineBreak: the number of fragments.
unsigned countLineBreaks(QTextDocument& text);
// lineBreakAtLocation: the index of the fragment holding position p; the number of fragments
// when none does (p at the end of the text).
unsigned lineBreakAtLocation(QTextDocument& text, int p);
// rangeOfLineBreakAtLine: (text length, 0) when k is greater than `numberOfLineBreak`;
// otherwise the range of the fragment that holds the character whose index is k (the line
// number is taken as a character index, as the row views always have), (length, 0) if none.
ZELineFragment rangeOfLineBreakAtLine(QTextDocument& text, unsigned k, unsigned numberOfLineBreak);
