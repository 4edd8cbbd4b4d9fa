/*
 * Reads the engine's result list once, in the constructor, and flattens it into display text. An
 * unreadable file, a root that is no dictionary or a missing "Search" array leaves detailString_
 * empty, so isAvailable() is false, though the title is set.
 */
#include "framework/panels/TransData.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoCommonModule.h"
#include "platform/PropertyList.h"

#include <QFileInfo>

namespace {

// A dictionary of the look-up as the user knows it: the library's own by its name in the
// framework's language, any other by its file's name.
QString dictionaryName(const QString& path) {
    if (path.startsWith(QLatin1String("builtin://"))) return hesperonLocalizedString(QStringLiteral("BuiltinDictionaryJE"));
    // Only the last suffix goes: "Pets.v2.dic" becomes "Pets.v2".
    return QFileInfo(path).completeBaseName();
}

}  // namespace

TransData::TransData(const QByteArray& query, const QString& resultPath, bool english)
    : indexTitle_(ZelkoCommonModule::sjisDataToNSString(query)), english_(english) {
    const auto result = platform::tryReadPlistFile(resultPath.toStdString());
    if (!result || !result->isDict()) return;
    const platform::PlistArray* search = result->arrayAt("Search");
    if (!search) return;
    const platform::PlistDict* dictionaries = result->dictAt("DictInfoJE");
    if (english) {
        if (!search->empty() && search->front().isString())
            detailString_ = QString::fromStdString(search->front().string());
        return;
    }
    // A number opens a dictionary's group and the strings after it are its words. For 3, "cat",
    // "feline", with "3" mapped to "Pets.dic", the text is the star mark and "Pets", then two
    // indented lines.
    for (const platform::PlistValue& element : *search) {
        if (element.isString()) {
            detailString_ += QStringLiteral("    ") + QString::fromStdString(element.string()) +
                             QLatin1Char('\n');
        } else if (element.isNumber()) {
            // The previous line already ended in a newline, so this one leaves a blank line
            // between groups.
            if (!detailString_.isEmpty()) detailString_ += QLatin1Char('\n');
            detailString_ += hesperonLocalizedString(QStringLiteral("StarMark"));
            QString path;
            if (dictionaries) {
                // Property list keys are strings, so the number is looked up as decimal text.
                const auto it = dictionaries->find(std::to_string(element.integer()));
                if (it != dictionaries->end() && it->second.isString())
                    path = QString::fromStdString(it->second.string());
            }
            detailString_ += dictionaryName(path) + QLatin1Char('\n');
        }
    }
}
