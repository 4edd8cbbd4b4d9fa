#include "framework/panels/QKStringEx.h"

QString trimWhitespace(const QString& text) { return text.trimmed(); }

QString trimHTML(const QString& text) {
    QString out;
    out.reserve(text.size());
    int depth = 0;
    for (const QChar unit : text) {
        if (unit == u'<') {
            ++depth;
        } else if (unit == u'>' && depth > 0) {
            if (--depth == 0) out += u' ';
        } else if (depth == 0) {
            // Outside every tag; a stray ">" lands here too and stays as text, so the count
            // never goes below zero and the rest of the text is not swallowed.
            out += unit;
        }
    }
    return out;
}
