// The labels of the editor's string table that the Japanese-to-English side works with. Many
// of them are part of the stored format: the part-of-speech and choice labels are written
// into .jud2 rows, and the feature labels name the elements of the exchange document, so
// every reader and writer looks them up in the same table.
#pragma once

#include <QHash>
#include <QString>

#include <filesystem>

namespace vizuzuruz {

class TJStrings {
public:
    TJStrings() = default;
    explicit TJStrings(QHash<QString, QString> table) : table_(std::move(table)) {}
    // Reads a property-list string table; a missing or damaged file gives an empty table.
    static TJStrings fromFile(const std::filesystem::path& file);

    // The text of a key; empty when the table lacks it, as the suite's look-ups answer.
    QString operator()(const QString& key) const { return table_.value(key); }
    const QHash<QString, QString>& table() const { return table_; }

private:
    QHash<QString, QString> table_;
};

// Japanese part-of-speech codes of the local store and their string-table keys.
struct TJPartOfSpeech {
    int code;
    const char* key;       // label stored in the pos column
    const char* xmlName;   // Japanese "POS" name of the exchange document
};
inline constexpr TJPartOfSpeech kTJPartsOfSpeech[] = {
    {1, "Noun", "Noun"},          {2, "ProperNoun", "ProperNoun"},
    {3, "SahenNoun", "SahenNoun"}, {4, "Verb", "Verb"},
    {5, "Adj", "Adjective"},       {6, "AdjVerb", "Nominal Adjective"},
    {7, "Adv", "Adverb"},          {9, "Determiner", "Determiner"},
    {13, "Suffix", "Counting Suffix"},
};

// The part of speech of a code, or null when no editor has it (8, 10, 11, 12, ...).
const TJPartOfSpeech* tjPartOfSpeech(int code);

}  // namespace vizuzuruz
