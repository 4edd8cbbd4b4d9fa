/*
 * Implements the selection of pop-up items and the splitting of a translation into the words a
 * base-word pop-up offers.
 */
#include "apps/vizuzuruz/core/TJControls.h"

namespace vizuzuruz {

QStringList TJPopUp::titles() const
{
    QStringList out;
    for (const auto& item : items)
        out << item.title;
    return out;
}

bool TJPopUp::selectTag(int tag)
{
    // With duplicate tags the first item wins.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].tag == tag) {
            selected = i;
            return true;
        }
    return false;
}

bool TJPopUp::selectTitle(const QString& title)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].title == title) {
            selected = i;
            return true;
        }
    return false;
}

static QStringList pieces(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    // Only the ends are trimmed: " go  up " gives "go", "" and "up". Empty text gives one empty
    // piece, hence a count of 1.
    return text.mid(begin, end - begin).split(u' ');
}

QStringList tjBaseWords(const QString& translation)
{
    QStringList words;
    for (const QString& word : pieces(translation)) {
        // Dropping the earlier copy first moves a repeated word back: "a b a" gives "b", "a", and
        // tjFillBaseWords then selects "a".
        words.removeAll(word);
        words.append(word);
    }
    return words;
}

int tjCountWords(const QString& translation)
{
    return static_cast<int>(pieces(translation).size());
}

void tjFillBaseWords(TJPopUp& popup, const QString& translation)
{
    popup.removeAll();
    for (const QString& word : tjBaseWords(translation))
        popup.addItem(word);
    popup.selectLast();
}

}  // namespace vizuzuruz
