/*
 * Keeps three lists of checkable names, one for each kind from 0 to 2, and carries out what the
 * dictionary sheets and lists ask. checkNewName() trims and tests a new name and leaves the
 * resulting file name in fDictName_; sheetDidEnd() posts that name, so the check has to run before
 * it. setCreatedDictionary() then enters the finished dictionary in its list, and
 * removeUserDictionary() takes a row, its relation and its file away. The current kind and
 * language, dTypeNum_ and isEJ_, steer the name checks, the sheet texts and the posted
 * notification.
 */
#include "apps/manager/core/techDicController.h"

#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/ServerUDNameRelation.h"

#include "framework/services/PanelServices.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace manager {

techDicController::techDicController(ManagerResources resources) : resources_(std::move(resources)) {}

// The clamp only protects the index: -1 would give list 0 and 7 list 2. Callers therefore refuse a
// wrong kind themselves before they write.
QList<ListRow>& techDicController::rowsOf(int kind) { return rows_[std::size_t(std::clamp(kind, 0, 2))]; }

const QList<ListRow>& techDicController::rows(int kind) const {
    // The method answers a reference, so a wrong kind needs an empty list that outlives the call.
    static const QList<ListRow> none;
    return kind >= 0 && kind <= 2 ? rows_[std::size_t(kind)] : none;
}

// Replaces the whole list, and every row starts unchecked, so earlier ticks are lost.
void techDicController::setNotSelectedArray(const QStringList& names, int kind) {
    if (kind < 0 || kind > 2) return;
    QList<ListRow>& list = rowsOf(kind);
    list.clear();
    for (const QString& n : names) list.append({n, false});
}

QStringList techDicController::getCheckedArray(int kind) const {
    QStringList names;
    for (const ListRow& r : rows(kind))
        if (r.checked) names << r.name;
    return names;
}

void techDicController::setChecked(int kind, int row, bool checked) {
    // The kind is tested before rowsOf() is asked for the size; otherwise the clamp would measure
    // another kind's list.
    if (kind < 0 || kind > 2 || row < 0 || row >= rowsOf(kind).size()) return;
    rowsOf(kind)[row].checked = checked;
}

// Any page but 2 and 3 counts as the technical dictionary: English with page 3 gives "EJ-TMEdit",
// with page 1 "EJ-TDEdit".
QString techDicController::windowTitleKey(bool english, int page) {
    const QString direction = english ? QStringLiteral("EJ") : QStringLiteral("JE");
    const QString what = page == 2 ? QStringLiteral("UDEdit") : page == 3 ? QStringLiteral("TMEdit") : QStringLiteral("TDEdit");
    return direction + QLatin1Char('-') + what;
}

std::array<QString, 3> techDicController::sheetTextKeys() const {
    if (dTypeNum_ == kUserMemories)
        return {QStringLiteral("NewTMAText"), QStringLiteral("UserTMAFolderName"), QStringLiteral("UserTMAFolderNameTitle")};
    return {QStringLiteral("NewUDText"), QStringLiteral("UDFolderName"), QStringLiteral("UDFolderNameTitle")};
}

namespace {

// The keys are written out because the trailing 2 follows no pattern: it is in "JECommonUD2" and
// "EJCommonUTMA2" but not in the other two.
QString commonNameKey(int kind, bool english) {
    return kind == kUserDictionaries ? (english ? QStringLiteral("EJCommonUD") : QStringLiteral("JECommonUD2"))
                                     : (english ? QStringLiteral("EJCommonUTMA2") : QStringLiteral("JECommonUTMA"));
}

bool isCommonName(const ManagerResources& resources, const QString& name, int kind, bool english) {
    // The common dictionary's file name carries its extension, which a new name cannot (the
    // check before refuses "."): the name is compared with the file name less its extension.
    QString common = resources.text(commonNameKey(kind, english));
    // A text "Common.jud2" is cut to "Common" and so matches the new name "common". A dot in first
    // place is no extension and stays.
    if (const qsizetype dot = common.lastIndexOf(QLatin1Char('.')); dot > 0) common.truncate(dot);
    return !common.isEmpty() && name.compare(common, Qt::CaseInsensitive) == 0;
}

// The new file's name, and whether nothing of that name is in the kind's folder yet.
bool isNewFile(const QString& name, int kind, bool english, QString& fileName) {
    // "Law" as an English user dictionary becomes "Law.eud2". The name is handed back even when
    // the file exists, since the alert quotes it.
    const char* ext = kind == kUserDictionaries ? (english ? "eud2" : "jud2") : (english ? "etm2" : "jtm");
    fileName = name + QLatin1Char('.') + QLatin1String(ext);
    const QString folder = kind == kUserDictionaries ? zelkoPathUserDicFolderURL() : zelkoPathUserTmaFolderURL();
    const QString path = folder + QLatin1Char('/') + fileName;
    // A link with a missing target fails exists(), yet it occupies the name and counts as taken.
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

}  // namespace

// Trims the caller's own string, so the later tests and the file name work with the trimmed form.
bool techDicController::checkDicNameEnough(QString& name) {
    name = name.trimmed();
    return !name.isEmpty();
}

// Like the other checks of this class, it answers true when the name may be used.
bool techDicController::checkInvalidName(const QString& name, bool refuseBackslash) {
    return !name.contains(QLatin1Char('.')) && !name.contains(QLatin1Char(':')) && !name.contains(QLatin1Char('/')) &&
           !(refuseBackslash && name.contains(QLatin1Char('\\')));
}

bool techDicController::checkIsCommonDicName(const QString& name) const {
    return !isCommonName(resources_, name, dTypeNum_, isEJ_);
}

bool techDicController::checkIsOverCountName(const QString& name) {
    // 30 bytes of Shift-JIS pass, 31 do not.
    char buffer[32];
    // The helper's true means refusal here. The buffer size sets the limit: 15 characters of two
    // bytes each pass, 16 do not.
    return !ZelkoCommonModule::getSjisFromNSString(name, buffer, sizeof buffer);
}

// Overwrites fDictName_ whatever the answer, so a refused name stays there until the next check.
bool techDicController::checkExistsNewDic(const QString& name) { return isNewFile(name, dTypeNum_, isEJ_, fDictName_); }

// Answers the first objection, or nothing when the name can be used. The order matters: trimming
// comes first, and dots are refused before the comparison with the common name, which has lost its
// extension. `fileName` is written only by the last test, so an earlier objection leaves its old
// value.
std::optional<NameAlert> checkNewDictionaryName(const ManagerResources& resources, QString& name, int kind,
                                                bool english, bool refuseBackslash, QString& fileName) {
    const bool user = kind == kUserDictionaries;
    if (!techDicController::checkDicNameEnough(name))
        return NameAlert{user ? QStringLiteral("NoUDNameHeader") : QStringLiteral("NoUTMNameHeader"),
                         QStringLiteral("NoUDNameMessage"), !user};
    if (!techDicController::checkInvalidName(name, refuseBackslash))
        return NameAlert{QStringLiteral("invalidNameHeader"),
                         user ? QStringLiteral("invalidNameUDMessage") : QStringLiteral("invalidNameUTMAMessage"), true};
    if (isCommonName(resources, name, kind, english))
        return NameAlert{QStringLiteral("invalidNameHeader2"), QStringLiteral("invalidNameUDMessage2"), false};
    if (!techDicController::checkIsOverCountName(name))
        return NameAlert{QStringLiteral("tooLongNameHeader"),
                         user ? QStringLiteral("tooLongNameUDMessage") : QStringLiteral("tooLongNameUTMAMessage"), true};
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a place
    // marker.
    if (!isNewFile(name, kind, english, fileName))
        return NameAlert{QStringLiteral("\"%1\"%2").arg(fileName, resources.text(QStringLiteral("existsDicHeader"))),
                         user ? QStringLiteral("existsUDMessage") : QStringLiteral("existsUTMAMessage"), true};
    return std::nullopt;
}

std::optional<NameAlert> techDicController::checkNewName(QString& name) {
    // Backslashes are let through here. When nothing is answered, fDictName_ holds the name
    // sheetDidEnd() will post.
    return checkNewDictionaryName(resources_, name, dTypeNum_, isEJ_, false, fDictName_);
}

void techDicController::sheetDidEnd(int returnCode) {
    // Only 1 posts; any other code ends the sheet without a trace. The kind and language travel
    // along because the file name alone does not state them.
    if (returnCode == 1)
        zelkoPostNotification(kNewDicNotification, fDictName_,
                              {{QString::fromLatin1(kNewDicKindKey), dTypeNum_}, {QString::fromLatin1(kNewDicEnglishKey), isEJ_}});
}

bool techDicController::removeUserDictionary(int row) {
    QList<ListRow>& list = rowsOf(kUserDictionaries);
    if (row < 0 || row >= list.size()) return false;
    // A copy, because removeAt() below destroys the row while the name is still needed for the
    // file.
    const QString name = list[row].name;
    // Only the entry of exactly this file: "a.jud2" never takes the entry of "aa.jud2" with it.
    if (auto service = removeRelationOf(gServerUDNameRelation(), name)) zelkoPostNotification(kDeleteUDNoti, *service);
    // Posted even when no relation was found, and before the row and the file are gone.
    zelkoPostNotification(kWritePlistNoti);
    list.removeAt(row);
    // The name is a file name of the folder; nothing else may be reached through it.
    if (!name.contains(QLatin1Char('/')) && name != QLatin1String("..") && name != QLatin1String("."))
        QFile::remove(zelkoPathUserDicFolderURL() + QStringLiteral("/%1").arg(name));
    return true;
}

// Enters the dictionary as checked. A row that differs only in case is replaced and takes the new
// spelling, so "law.eud2" gives way to "Law.eud2" without a second row. The answer is not about
// success: it is true only for a user dictionary while the ZELKO_APPLET_UD application is running.
bool techDicController::setCreatedDictionary(const QString& name, int kind) {
    if (kind != kUserDictionaries && kind != kUserMemories) return false;
    QList<ListRow>& list = rowsOf(kind);
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const ListRow& r) { return r.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it != list.end())
        *it = {name, true};
    else
        list.append({name, true});
    // Sorting, unlike the search above, respects case: "Zoo" comes before "apple".
    std::stable_sort(list.begin(), list.end(), [](const ListRow& a, const ListRow& b) { return a.name < b.name; });
    return kind == kUserDictionaries && isStartedApplication(ZELKO_APPLET_UD);
}

bool techDicController::isStartedApplication(int applet) {
    const QString registered = zelkoPathGetAppleyPath(applet);
    if (registered.isEmpty()) return false;
    const QString path = QString::fromStdString(platform::resolveInstallPath(registered.toStdString()).string());
    ProcessSerialNumber psn{};
    // The zeroed number starts the walk, and a non-zero answer ends it.
    while (!qkcGetNextPSN(psn)) {
        QkcProcessInfo info;
        // A process that gives no information is passed over. Both paths are made absolute but
        // links are not resolved, so one program reached through a link and directly compares as
        // different.
        if (qkcGetProcessInformation(psn, info) && QFileInfo(info.applicationPath).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            return true;
    }
    return false;
}

// A name with a display key shows the localized text, any other its own file name. Only the last
// extension is dropped: "a.b.eud2" shows as "a.b".
QString techDicController::displayName(const QString& fileName) const {
    if (const QString key = pelmarkDisplayKey(fileName); !key.isEmpty()) {
        const QString shown = resources_.text(key);
        const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
        return dot <= 0 ? shown : shown.left(dot);
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// The language matters for kind 0 only; user dictionaries and memories of both directions share a
// folder per kind. An unknown kind gives an empty path, which openFolder() turns into false.
QString techDicController::folderOfKind(int kind) const {
    switch (kind) {
    case 0: return isEJ_ ? zelkoPathTechnicalDicEngFolderURL() : zelkoPathTechnicalDicJpnFolderURL();
    case 1: return zelkoPathUserDicFolderURL();
    case 2: return zelkoPathUserTmaFolderURL();
    default: return {};
    }
}

bool techDicController::openFolder(int kind) const {
    const QString folder = folderOfKind(kind);
    if (folder.isEmpty()) return false;
    openURLInBrowser(QUrl::fromLocalFile(folder).toString());
    return true;
}

}  // namespace manager
