// The options of a translation style as the style pane shows them: the three
// English-to-Japanese pop-ups, stored as item positions, and the 36 Japanese-to-English
// pop-ups, stored as words. Each Japanese-to-English row lists the word of each item tag, the
// tag shown for a stored word the row does not know, and the word a style gets when it lacks
// the key. Loading, the pane and the import check all read this one table.
#pragma once

#include "platform/PropertyList.h"

#include <QString>

#include <array>
#include <span>

namespace manager {

struct JeOptionRow {
    const char* key;
    std::array<const char*, 6> values;  // the word of tag 0, 1, ...; null after the last
    int other;                          // the tag shown for an unknown word
    const char* defaultValue;

    int count() const;
    QString valueForTag(int tag) const;  // null for a tag the row has not
    int tagForValue(const QString& value) const;  // `other` for a word the row has not
    bool accepts(const QString& value) const;     // exact comparison, letter case included
};

std::span<const JeOptionRow> jeOptionRows();
// The row of a key; null for a key that is none of the 36.
const JeOptionRow* jeOptionRow(const QString& key);

// The English-to-Japanese options "Opt1" to "Opt3" and the number of items of each pop-up.
inline constexpr std::array<const char*, 3> kEjOptionKeys{"Opt1", "Opt2", "Opt3"};
inline constexpr std::array<int, 3> kEjOptionItems{3, 3, 2};

// Whether a style read from a style file may replace a style: a dictionary with "EJ" (holding
// "Opt1" to "Opt3") and "JE" (whose "TOpt4" is 0 or 1, a missing one counting as 0, and which
// holds each of the 36 options with a word of its row, letter case included).
bool isImportableStyle(const platform::PlistValue& style);

// Gives every missing key of a "JE" dictionary its default word; true when one was added.
bool fillJeOptionDefaults(platform::PlistValue& je);

}  // namespace manager
