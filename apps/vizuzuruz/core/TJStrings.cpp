/*
 * Loads the string table from a property list and finds parts of speech by code.
 */
#include "apps/vizuzuruz/core/TJStrings.h"

#include "platform/PropertyList.h"

namespace vizuzuruz {

TJStrings TJStrings::fromFile(const std::filesystem::path& file)
{
    QHash<QString, QString> table;
    if (auto plist = platform::tryReadPlistFile(file); plist && plist->isDict()) {
        // Values that are not strings are left out, so their keys look up as empty.
        for (const auto& [key, value] : plist->dict())
            if (value.isString())
                table.insert(QString::fromStdString(key), QString::fromStdString(value.string()));
    }
    return TJStrings(std::move(table));
}

const TJPartOfSpeech* tjPartOfSpeech(int code)
{
    // Searched, not indexed, because the codes have gaps.
    for (const auto& pos : kTJPartsOfSpeech)
        if (pos.code == code)
            return &pos;
    return nullptr;
}

}  // namespace vizuzuruz
