#include "apps/ruvarodevuzi/core/PastedText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Below this width no line of the text is taken for a line of a wrapped paragraph: each line
// is a line of its own (an address, a list, a signature).
constexpr int kNarrowestWrap = 40;
// A line this much narrower than the widest of the text ends before its paragraph would have.
constexpr double kShortLine = 0.6;
// A line ending in a comma with no more words than this is a salutation or a closing.
constexpr int kLetterLineWords = 4;

bool wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// The columns a line takes, a Japanese character two.
int columns(const QString& line) {
    int n = 0;
    for (char32_t c : line.toUcs4()) n += wide(c) ? 2 : 1;
    return n;
}

// Whether a line ends a sentence or introduces what follows (a colon), closing quotes and
// brackets after the mark included.
bool endsSentence(const QString& line) {
    static const QString closers = QStringLiteral("\"')]}\u201D\u2019\uFF09\u300D\u300F\u3011");
    static const QString ends = QStringLiteral(".!?:\u3002\uFF01\uFF1F\uFF0E\uFF1A");
    qsizetype i = line.size();
    while (i > 0 && closers.contains(line[i - 1])) --i;
    return i > 0 && ends.contains(line[i - 1]);
}

bool letterLine(const QString& line) {
    if (!line.endsWith(u',') && !line.endsWith(QChar(0x3001)) && !line.endsWith(QChar(0xFF0C))) return false;
    return line.split(u' ', Qt::SkipEmptyParts).size() <= kLetterLineWords && columns(line) <= kNarrowestWrap;
}

bool startsItem(const QString& line) {
    static const QRegularExpression item(QStringLiteral("^\\s*([-*\u2022\u30FB]|\\d{1,3}[.)])\\s"));
    return item.match(line).hasMatch();
}

bool indented(const QString& line) { return !line.isEmpty() && line.front().isSpace(); }

}  // namespace

QStringList pastedBlocks(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    normal.replace(QChar::ParagraphSeparator, u'\n');
    normal.replace(QChar::LineSeparator, u'\n');
    QStringList lines = normal.split(u'\n');
    for (QString& line : lines) {
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    }

    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, columns(line));
    const bool wrapped = widest >= kNarrowestWrap;

    QStringList blocks;
    QString block;
    auto endBlock = [&] {
        if (!block.isEmpty()) blocks << block;
        block.clear();
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString content = line.trimmed();
        if (content.isEmpty()) {
            endBlock();
            continue;
        }
        if (block.isEmpty()) {
            block = content;
        } else {
            // Japanese wraps between characters, other text between words.
            const bool tight = wide(block.back().unicode()) && wide(content.front().unicode());
            block += tight ? content : QStringLiteral(" ") + content;
        }
        const QString next = i + 1 < lines.size() ? lines[i + 1] : QString();
        if (next.trimmed().isEmpty()) continue;  // a blank line or the end closes the block
        const bool ends = !wrapped || endsSentence(content) || letterLine(content) ||
                          columns(line) < kShortLine * widest || startsItem(next) ||
                          (indented(next) && !indented(line));
        if (ends) endBlock();
    }
    endBlock();
    return blocks;
}
