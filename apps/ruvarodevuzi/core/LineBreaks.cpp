/*
 * Reads the visual lines out of Qt's text layout and answers counts and look-ups from them.
 * lineFragments builds the list and the other functions work on a fresh one, so nothing is cached
 * and a result holds only until the text or its width changes.
 */
#include "apps/ruvarodevuzi/core/LineBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

std::vector<ZELineFragment> lineFragments(QTextDocument& text) {
    std::vector<ZELineFragment> fragments;
    const int length = text.characterCount() - 1;  // without the document's closing separator
    if (length <= 0) return fragments;
    (void)text.size();  // finishes the layout
    std::vector<int> starts;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block.position() >= length) break;  // the empty paragraph after a final line end
        const QTextLayout* layout = block.layout();
        // A paragraph without laid-out lines still counts as one fragment, so its characters are
        // not added to the fragment before it.
        if (!layout || layout->lineCount() == 0) {
            starts.push_back(block.position());
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) starts.push_back(block.position() + layout->lineAt(i).textStart());
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Ending at the next start keeps the fragments free of gaps: "ab", a line end and "cd"
        // give {0,3} and {3,2}.
        const int end = i + 1 < starts.size() ? starts[i + 1] : length;
        fragments.push_back({starts[i], end - starts[i]});
    }
    return fragments;
}

unsigned countLineBreaks(QTextDocument& text) { return unsigned(lineFragments(text).size()); }

// Ranges are half open: with {0,3} and {3,2}, position 3 gives 1 and position 5 gives 2.
unsigned lineBreakAtLocation(QTextDocument& text, int p) {
    const std::vector<ZELineFragment> fragments = lineFragments(text);
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        if (fragments[i].location <= p && p < fragments[i].location + fragments[i].length) return unsigned(i);
    }
    return unsigned(fragments.size());
}

ZELineFragment rangeOfLineBreakAtLine(QTextDocument& text, unsigned k, unsigned numberOfLineBreak) {
    const int length = text.characterCount() - 1;
    if (k > numberOfLineBreak) return {length, 0};
    for (const ZELineFragment& fragment : lineFragments(text)) {
        if (fragment.location <= int(k) && int(k) < fragment.location + fragment.length) return fragment;
    }
    return {length, 0};
}
