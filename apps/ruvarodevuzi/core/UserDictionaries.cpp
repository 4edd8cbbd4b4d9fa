// The user dictionary a word is registered in from a document: whether the document's style
// has one for the word's direction, and making an English-to-Japanese one for the style when
// it has none, as the suite manager makes them (a copy of the empty dictionary, listed in the
// style's "UD" list of the user's style file).
#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include "framework/panels/AddUDController.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/PlistMerge.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace {

using platform::PlistArray;
using platform::PlistValue;

// The extension of an English-to-Japanese user dictionary, and of a Japanese-to-English one.
constexpr const char* kEJUserDictionaryExtension = ".eud2";
constexpr const char* kJEUserDictionaryExtension = ".jud2";

// The style a document's style index names: the one with that ID, as the style registry
// loads it for the add-to-user-dictionary controller.
PlistValue* styleEntry(PlistValue& styles, int index) {
    PlistValue* list = styles.find("Style");
    if (!list || !list->isArray()) return nullptr;
    for (PlistValue& style : list->array())
        if (style.isDict() && style.integerAt("ID") == index) return &style;
    return nullptr;
}

// A style's name as a file name of the folder: no folder separator, not hidden.
QString fileNameOf(QString name) {
    name.replace(u'/', u'_');
    while (name.startsWith(u'.')) name.remove(0, 1);
    return name.trimmed().isEmpty() ? QStringLiteral("UserDictionary") : name.trimmed();
}

}  // namespace

QString ZEAppController::userDictionaryStationery() const {
    if (!stationery_.isEmpty()) return stationery_;
    return appkit::AppBundle::main().resourcePath(QStringLiteral("EJStationery"), QStringLiteral("eud2"));
}

std::optional<ZEAppController::MissingUserDictionary> ZEAppController::missingUserDictionary(const QString& word,
                                                                                            int style) const {
    if (!gZelkoStyle || !zelkoStyleLoadTranslationStyleWithID(style)) return std::nullopt;
    const bool japanese = AddUDController::isJapaneseWord(word);
    const QString folder = zelkoPathUserDicFolderURL();
    for (const QString& name : gZelkoStyle->userDictionaries(japanese))
        if (!name.isEmpty() && !name.contains(u'/') && QFileInfo(QDir(folder).filePath(name)).isFile()) return std::nullopt;
    MissingUserDictionary missing;
    missing.japanese = japanese;
    std::optional<PlistValue> styles = platform::tryReadPlistFile(stylePath().toStdString());
    if (styles)
        if (const PlistValue* entry = styleEntry(*styles, style))
            missing.styleName = QString::fromStdString(entry->stringAt("Name").value_or(""));
    missing.fileName = fileNameOf(missing.styleName) +
                       QString::fromLatin1(japanese ? kJEUserDictionaryExtension : kEJUserDictionaryExtension);
    return missing;
}

bool ZEAppController::createUserDictionary(int style, const QString& fileName) {
    const QString folder = zelkoPathUserDicFolderURL();
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(u'/')) return false;
    // The style file first: a dictionary no style lists is of no use, and one that cannot be
    // listed is not made. Read and written under the lock the suite manager writes it under, so
    // that neither writes over a change of the other's.
    const QString user = zelkoPathTranslationStylePathURL() + QStringLiteral(".plist");
    const platform::FileWriteLock lock(user.toStdString());
    std::optional<PlistValue> styles = platform::tryReadPlistFile(stylePath().toStdString());
    PlistValue* entry = styles ? styleEntry(*styles, style) : nullptr;
    if (!entry) {
        qWarning().noquote() << QStringLiteral("no style %1 in %2").arg(style).arg(stylePath());
        return false;
    }
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(folder);
        const QString stationery = userDictionaryStationery();
        // QFile::copy never replaces a file that is there.
        if (stationery.isEmpty() || !QFile::copy(stationery, path)) {
            qWarning().noquote() << QStringLiteral("write error:%1").arg(path);
            return false;
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    PlistValue& ej = (*entry)["EJ"];
    if (!ej.isDict()) ej = PlistValue(platform::PlistDict{});
    PlistValue& list = ej["UD"];
    if (!list.isArray()) list = PlistValue(PlistArray{});
    const std::string name = fileName.toStdString();
    bool listed = false;
    for (const PlistValue& listedName : list.array()) listed = listed || (listedName.isString() && listedName.string() == name);
    if (!listed) list.array().push_back(PlistValue(name));
    try {
        QDir().mkpath(QFileInfo(user).absolutePath());
        platform::writePlistFile(user.toStdString(), *styles);
    } catch (const platform::PlistError& error) {
        qWarning().noquote() << QString::fromStdString(error.what());
        return false;
    }
    return true;
}
