/*
 * Keeps a table of Office applications and one of mail applications, and installs or removes what
 * belongs to them: a macro file, a folder of scripts or the Safari extension.
 * searchOfficeApplication comes first, since it reads the default and saved lists and sorts the
 * applications found into the two tables, whose row numbers the other methods take. The install
 * status in a record is a snapshot of the disk and is taken anew after an edit. The tool chosen
 * for the Office macros goes both to the defaults and to a settings file.
 */
#include "apps/manager/core/AddinInstaller.h"

#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ZManagerController.h"

#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoCommonModule.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/appkit/AppDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace manager {

using platform::PlistArray;
using platform::PlistValue;

namespace {

constexpr const char* kHelpFile = "/Library/Application Support/Orvantide/Hesperon/OnlineHelp/AddInHelp/index.htm";
constexpr const char* kExtensionName = "ZUDerozir.safariextz";

// A missing key reads as empty text, so callers need only one test.
QString textAt(const PlistValue& record, const char* key) {
    return QString::fromStdString(record.stringAt(key).value_or(""));
}

// The text after the last slash: Word/Macro.dot gives Macro.dot, a name without a slash gives
// itself, and a path that ends in a slash gives empty text.
QString lastComponent(const QString& path) { return path.section(QLatin1Char('/'), -1); }

// The code emal stands for Mail, and OPIM for both Entourage 2004 and Outlook 2011. These records
// belong to the Mail table, the others to the Office table.
bool isMailCreator(const QString& creator) { return creator == QLatin1String("emal") || creator == QLatin1String("OPIM"); }

QString onMachine(const QString& path) {
    return QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
}

// A classic colon path, or empty for a path that has none.
QString classicOrEmpty(const QString& path) {
    const QString classic = ZelkoCommonModule::unixPathToClassic(path);
    return classic.isNull() ? QString(QLatin1String("")) : classic;
}

// isDir() follows links, so a link to a folder is told apart first. It is removed as a link, where
// a recursive removal would empty the folder it points to.
bool removeItem(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Copies a file or a folder with its contents; never replaces anything at `to`.
bool copyItem(const QString& from, const QString& to) {
    const QFileInfo info(from);
    // exists() is false for a link whose target is gone, so links are tested separately.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) return false;
    if (!info.isDir()) return copyToNewFile(from, to);
    if (!QDir().mkdir(to)) return false;
    const QStringList entries = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // Stops at the first entry that fails, and what was copied until then stays.
    for (const QString& entry : entries)
        if (!copyItem(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry)) return false;
    return true;
}

// An empty folder and an unreadable one both give an empty list; `readable` tells them apart.
// Hidden and system entries are included, the latter because Qt counts broken links among them.
QStringList listFolder(const QString& folder, bool* readable) {
    const QFileInfo info(folder);
    *readable = info.isDir() && info.isReadable();
    if (!*readable) return {};
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

AddinFiles AddinFiles::ofInstallation(const ManagerResources& resources) {
    AddinFiles f;
    f.home = ZelkoCommonModule::homeFolder();
    f.defaultList = resources.resource(QStringLiteral("DefaultAddin"), QStringLiteral("plist"));
    f.resourceFolder = resources.resourceFolder();
    f.extension = resources.resource(QStringLiteral("ZUDerozir"), QStringLiteral("safariextz"));
    f.toolSettings = f.home + QStringLiteral("/Library/Preferences/Orvantide/OrvantideManager.txt");
    return f;
}

namespace {

// What the macros do with the tool at a pop-up index: its code, action and parameter (a blank
// for none).
struct Tool {
    QString code;
    int action = 0;
    QString parameter = QStringLiteral(" ");
};
// An index outside the list, such as -1 for no selection, gives an empty code with action 0 and
// the blank parameter. A code in the list that isn't named here also keeps action 0 and the blank.
Tool toolAt(int index) {
    const QStringList& codes = ZManagerController::gAppCreatorArray();
    Tool tool;
    tool.code = index >= 0 && index < codes.size() ? codes[index] : QString();
    if (tool.code == QLatin1String("mTE8") || tool.code == QLatin1String("mZM8")) {
        tool.action = 1;
        tool.parameter = QStringLiteral("fileTranslate");
    } else if (tool.code == QLatin1String("mUD8")) {
        tool.action = 2;
        tool.parameter = QStringLiteral("doSearch");
    }
    return tool;
}

}  // namespace

// Builds the settings text as key=value lines ending in CR LF. For the code mUD8 it holds
// Tool_Action=2 and Tool_Parameter=doSearch; for a tool without a parameter the blank is trimmed,
// which leaves Tool_Parameter= with nothing after it.
QByteArray officeToolSettings(const QString& title, int index) {
    const auto [code, action, parameter] = toolAt(index);
    const std::pair<const char*, QString> lines[] = {
        {"Server_Path", QStringLiteral("zUV8")},
        {"Cache_Path", classicOrEmpty(ZelkoCommonModule::preferencesOrvantideCache())},
        {"Setting_Path", QStringLiteral("mSM8")},
        {"Helpfile_Path", classicOrEmpty(onMachine(QString::fromLatin1(kHelpFile)))},
        {"Tool_Name", title},
        {"Tool_Path", code},
        {"Tool_Action", QString::number(action)},
        {"Tool_Parameter", parameter.trimmed()},
    };
    QString text;
    // Both values go into one arg() call, so a %1 or %2 inside a title isn't taken for a place to
    // fill.
    for (const auto& [key, value] : lines) text += QStringLiteral("%1=%2\r\n").arg(QLatin1String(key), value);
    const std::u32string wide = text.toStdU32String();
    // A character that MacJapanese lacks is replaced, so one odd character in a title doesn't cost
    // the whole text.
    return QByteArray::fromStdString(platform::macjapanese::encode(wide, platform::macjapanese::OnError::Replace).bytes);
}

AddinInstaller::AddinInstaller(appkit::AppDefaults& defaults, ManagerResources resources, AddinFiles files)
    : defaults_(defaults), resources_(std::move(resources)), files_(std::move(files)) {}

QString AddinInstaller::resourceItem(const QString& relative) const {
    // Only a path inside the resources: no absolute path, no step up.
    if (files_.resourceFolder.isEmpty() || relative.isEmpty() || relative.startsWith(QLatin1Char('/'))) return {};
    // split() keeps empty parts, so a//b and a path with a trailing slash are refused as well.
    // Callers get empty text for a refusal.
    for (const QString& part : relative.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".")) return {};
    return files_.resourceFolder + QLatin1Char('/') + relative;
}

// The folder comes in two forms. Library/Scripts becomes a folder below the home folder, while a
// path that starts with a slash goes through the mapping of install paths. An empty one takes the
// second way too, so callers that need a real folder test the field itself.
QString AddinInstaller::absoluteFolder(const PlistValue& record) const {
    const QString folder = textAt(record, kInstallFolderPath);
    // A folder still given relative to the home folder is looked for there.
    if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('/'))) return files_.home + QLatin1Char('/') + folder;
    return onMachine(folder);
}

bool AddinInstaller::exists(const QString& path) const {
    return !path.isEmpty() && (QFileInfo::exists(onMachine(path)) || QFileInfo(onMachine(path)).isSymLink());
}

// Fills officeArray_ from the saved list if there is one, otherwise from the default list, and
// answers false only when both are missing. defaultRows_ is read in either case, because
// selectOfficeFolder and oldscriptUninstall work from it.
bool AddinInstaller::loadAddinPlist() {
    defaultRows_.clear();
    hasDefaultList_ = false;
    if (!files_.defaultList.isEmpty())
        if (auto list = platform::tryReadPlistFile(files_.defaultList.toStdString()))
            if (const PlistArray* rows = list->arrayAt("Office")) {
                for (const PlistValue& row : *rows)
                    if (row.isDict()) defaultRows_.push_back(row);
                hasDefaultList_ = true;
            }
    const PlistValue* saved = defaults_.value(kOffice);
    const bool hasSaved = saved && saved->isArray();
    if (!hasSaved && !hasDefaultList_) return false;
    // Meant for a folder still relative to the home folder, and for one run per row: a second run
    // would put the home folder in front of a path that already has it.
    const auto makeAbsolute = [this](PlistValue& row) {
        row[kInstallFolderPath] = PlistValue((files_.home + QLatin1Char('/') + textAt(row, kInstallFolderPath)).toStdString());
    };
    officeArray_.clear();
    if (!hasSaved) {
        // This changes the rows in defaultRows_ themselves. Methods that later build a path from a
        // default row use kInstallFolderName, which stays as it was.
        for (PlistValue& row : defaultRows_)
            if (isMailCreator(textAt(row, kAppCreator))) makeAbsolute(row);
        officeArray_ = defaultRows_;
        return true;
    }
    for (const PlistValue& row : saved->array())
        if (row.isDict()) officeArray_.push_back(row);
    // An Outlook the saved list does not know yet is added from the default list.
    for (PlistValue& row : defaultRows_) {
        if (textAt(row, kAppCreator) != QLatin1String("OPIM")) continue;
        bool known = false;
        // The path is compared along with the code, since Entourage and Outlook share OPIM and one
        // of them in the saved list mustn't hide the other.
        for (const PlistValue& s : officeArray_)
            known = known || (textAt(s, kAppCreator) == QLatin1String("OPIM") && textAt(s, kAppPath) == textAt(row, kAppPath));
        if (known) continue;
        makeAbsolute(row);
        officeArray_.push_back(row);
    }
    return true;
}

// Rebuilds both tables from the lists, so rows that selectOfficeFolder added since the last call
// are kept only if the saved list has them.
bool AddinInstaller::searchOfficeApplication() {
    office_.clear();
    mail_.clear();
    if (!loadAddinPlist()) return false;
    // Each row is a copy, so setting the status and moving it away leave officeArray_ untouched.
    for (PlistValue row : officeArray_) {
        if (!exists(textAt(row, kAppPath))) continue;
        row[kInstallStatus] = PlistValue(getInstallStatus(row));
        // A mail application whose script folder is missing appears in neither table.
        // createMailScriptFolder therefore has to run before this search.
        if (!isMailCreator(textAt(row, kAppCreator)))
            office_.push_back(std::move(row));
        else if (isMailScriptFolder(row))
            mail_.push_back(std::move(row));
    }
    return true;
}

// Looks only for an item of the macro's name in the install folder and doesn't compare contents:
// for Word/Macro.dot and the folder /A it tests /A/Macro.dot. A broken link counts as installed,
// so that it can still be removed.
bool AddinInstaller::getInstallStatus(const PlistValue& record) const {
    const QString name = lastComponent(textAt(record, kInstallMacroName));
    if (name.isEmpty()) return false;
    const QString path = absoluteFolder(record) + QLatin1Char('/') + name;
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Takes the leading digits of the version text, so 14.7.1 gives 14. A missing version, or one that
// starts with something else, gives 0. The limit stops a long run of digits before the int
// overflows; the largest result is 999999.
int AddinInstaller::getApplicationVer(const QString& applicationPath) {
    const auto info = platform::tryReadPlistFile((applicationPath + QStringLiteral("/Contents/Info.plist")).toStdString());
    const QString version = QString::fromStdString(info ? info->stringAt("CFBundleShortVersionString").value_or("") : "");
    int major = 0, i = 0;
    while (i < version.size() && version[i].isDigit() && major < 100000) major = major * 10 + version[i++].digitValue();
    return major;
}

// Looks at the direct entries of the folder, takes those whose Info.plist declares an application,
// and tries each against the default rows. The answer is the number of rows added, which is 0 for
// an unreadable folder or without a default list.
int AddinInstaller::selectOfficeFolder(const QString& folder) {
    bool readable = false;
    const QStringList entries = listFolder(folder, &readable);
    if (!hasDefaultList_) return 0;
    int added = 0;
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        const auto info = platform::tryReadPlistFile((path + QStringLiteral("/Contents/Info.plist")).toStdString());
        if (!info || info->stringAt("CFBundlePackageType").value_or("") != "APPL") continue;
        const int version = getApplicationVer(path);
        const QString signature = QString::fromStdString(info->stringAt("CFBundleSignature").value_or(""));
        for (const PlistValue& row : defaultRows_)
            added += getAddOfficeDictionary(row, version, path, signature, folder) ? 1 : 0;
    }
    return added;
}

// Adds a copy of the default row for an application found in a folder the user picked, and answers
// whether it did. The row must match by signature, and an application path already in the table
// isn't added again.
bool AddinInstaller::getAddOfficeDictionary(const PlistValue& defaultRow, int version, const QString& applicationPath,
                                            const QString& signature, const QString& folder) {
    // Office 2011 has the major version 14, so the number found in the bundle and the year in the
    // default row have to agree.
    if (version != 14 || textAt(defaultRow, kAppVersion) != QLatin1String("2011")) return false;
    const QString creator = textAt(defaultRow, kAppCreator);
    const auto hasPath = [&applicationPath](const PlistArray& rows) {
        for (const PlistValue& r : rows)
            if (textAt(r, kAppPath) == applicationPath) return true;
        return false;
    };
    PlistValue row = defaultRow;
    row[kAppPath] = PlistValue(applicationPath.toStdString());
    if (signature == creator && (creator == QLatin1String("MSWD") || creator == QLatin1String("XCEL") ||
                                 creator == QLatin1String("PPT3"))) {
        if (hasPath(office_)) return false;
        // An Office macro goes into a folder beside the application: for the chosen folder
        // /Apps/Office and the folder name Startup, that is /Apps/Office/Startup.
        row[kInstallFolderPath] = PlistValue(QStringLiteral("%1/%2").arg(folder, textAt(defaultRow, kInstallFolderName)).toStdString());
        // Comes after the folder is set, because getInstallStatus reads it from the row.
        row[kInstallStatus] = PlistValue(getInstallStatus(row));
        office_.push_back(std::move(row));
        return true;
    }
    if (signature != QLatin1String("OPIM") || creator != QLatin1String("OPIM")) return false;
    // Without its script folder the application isn't added, just as in searchOfficeApplication.
    if (!isMailScriptFolder(defaultRow) || hasPath(mail_)) return false;
    // Scripts lie below the home folder, wherever the application itself is.
    row[kInstallFolderPath] = PlistValue((files_.home + QLatin1Char('/') + textAt(defaultRow, kInstallFolderName)).toStdString());
    row[kInstallStatus] = PlistValue(getInstallStatus(row));
    mail_.push_back(std::move(row));
    return true;
}

// The macro name may hold a subfolder of the resources, but the copy goes straight into the
// install folder: Word/Macro.dot arrives there as Macro.dot. A source that is missing or is a
// folder is a failure.
bool AddinInstaller::installOfficeMacro(int row) {
    if (row < 0 || std::size_t(row) >= office_.size()) return false;
    const PlistValue& record = office_[std::size_t(row)];
    const QString macro = textAt(record, kInstallMacroName);
    const QString source = resourceItem(macro);
    if (source.isEmpty() || !QFileInfo(source).isFile()) return false;
    return copyToNewFile(source, absoluteFolder(record) + QLatin1Char('/') + lastComponent(macro));
}

bool AddinInstaller::unInstallOfficeMacro(int row) {
    if (row < 0 || std::size_t(row) >= office_.size()) return false;
    const PlistValue& record = office_[std::size_t(row)];
    const QString name = lastComponent(textAt(record, kInstallMacroName));
    const QString target = absoluteFolder(record) + QLatin1Char('/') + name;
    // With an empty name the target would be the install folder itself.
    if (name.isEmpty() || (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())) return false;
    // For a link, QFile::remove takes away the link and leaves its target.
    return QFile::remove(target);
}

bool AddinInstaller::createMailScriptFolder() {
    const QString folder = ZManagerController::getOSVersion() >= 104 ? QStringLiteral("Library/Scripts/Applications/Mail")
                                                                     : QStringLiteral("Library/Scripts/Mail Scripts");
    return ZManagerController::createDirectoryFromPath(folder, files_.home);
}

bool AddinInstaller::isMailScriptFolder(const PlistValue& record) const {
    const QString folder = absoluteFolder(record);
    // The field is tested on its own because absoluteFolder also makes something of an empty one.
    return !textAt(record, kInstallFolderPath).isEmpty() && (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink());
}

// Makes a folder with the macro's name in the script folder and copies the entries of the resource
// folder into it. copyItem replaces nothing, so an entry that is already there ends the
// installation with a failure, and the entries copied before it stay.
bool AddinInstaller::installMailScript(int row) {
    if (row < 0 || std::size_t(row) >= mail_.size()) return false;
    const PlistValue& record = mail_[std::size_t(row)];
    const QString macro = textAt(record, kInstallMacroName);
    const QString name = lastComponent(macro);
    const QString source = resourceItem(macro);
    if (source.isEmpty() || name.isEmpty()) return false;
    const QString folder = absoluteFolder(record);
    ZManagerController::createDirectoryFromPath(name, folder);
    bool readable = false;
    const QStringList entries = listFolder(source, &readable);
    // An unreadable or missing source also lists as empty, and both count as failures.
    if (entries.isEmpty()) return false;
    const QString target = folder + QLatin1Char('/') + name;
    for (const QString& entry : entries) {
        const QString item = source + QLatin1Char('/') + entry;
        if (QFileInfo::exists(item) && !copyItem(item, target + QLatin1Char('/') + entry)) return false;
    }
    return true;
}

bool AddinInstaller::unInstallMailScript(int row) {
    if (row < 0 || std::size_t(row) >= mail_.size()) return false;
    const PlistValue& record = mail_[std::size_t(row)];
    const QString name = lastComponent(textAt(record, kInstallMacroName));
    // An empty name would aim the removal at the script folder itself, with the other scripts in
    // it.
    if (name.isEmpty()) return false;
    return unInstallScript(absoluteFolder(record) + QLatin1Char('/') + name);
}

bool AddinInstaller::unInstallScript(const QString& folder) {
    bool readable = false;
    const QStringList entries = listFolder(folder, &readable);
    // Behind a link, the entries listed would be those of the folder it points to.
    if (!readable || QFileInfo(folder).isSymLink()) return false;
    for (const QString& entry : entries) {
        const QString item = folder + QLatin1Char('/') + entry;
        if ((QFileInfo::exists(item) || QFileInfo(item).isSymLink()) && !removeItem(item)) break;
    }
    // The answer rests on this step alone. If the loop stopped early at an entry, the rest is
    // tried once more here.
    return QDir(folder).removeRecursively();
}

// Removes the script folders of earlier versions and returns the text for one alert, or empty text
// if nothing was removed. Several default rows may belong to the same application, so a mark is
// kept for each kind and its sentence appears once.
QString AddinInstaller::oldscriptUninstall() {
    bool mailRemoved = false, outlookRemoved = false, entourageRemoved = false;
    for (const PlistValue& row : defaultRows_) {
        const QString base = files_.home + QLatin1Char('/') + textAt(row, kInstallFolderName);
        const QString creator = textAt(row, kAppCreator), version = textAt(row, kAppVersion);
        const char* key = nullptr;
        bool* mark = nullptr;
        if (creator == QLatin1String("emal")) {
            key = "MailZelkoFolderName", mark = &mailRemoved;
        } else if (creator == QLatin1String("OPIM") && version == QLatin1String("2011")) {
            key = "Outlook2011ZelkoFolderName", mark = &outlookRemoved;
        } else if (creator == QLatin1String("OPIM") && version == QLatin1String("2004")) {
            key = "Entourage2004ZelkoFolderName", mark = &entourageRemoved;
        } else {
            continue;
        }
        // The folder an earlier version left under its former name goes.
        const QString old = resources_.text(QString::fromLatin1(key));
        // The name comes from the text table. An empty one would point at the script folder
        // itself, and a slash or a step up would lead elsewhere.
        if (old.isEmpty() || old.contains(QLatin1Char('/')) || old == QLatin1String("..")) continue;
        const QString path = base + QLatin1Char('/') + old;
        if (QFileInfo(path).isDir() && unInstallScript(path)) *mark = true;
    }
    QString message;
    if (mailRemoved) message += resources_.text(QStringLiteral("OldMailScriptIsDelete"));
    if (outlookRemoved) message += resources_.text(QStringLiteral("OldOut2011ScriptIsDelete"));
    if (entourageRemoved) message += resources_.text(QStringLiteral("OldEnt2004ScriptIsDelete"));
    if (!message.isEmpty()) message += resources_.text(QStringLiteral("OldScriptIsDelete"));
    // A folder that has just gone may be one that a row still counts as installed.
    for (PlistValue& row : mail_) row[kInstallStatus] = PlistValue(getInstallStatus(row));
    return message;
}

// Carries out a click on a row's check box. The answer holds a flag that is true on failure and
// the text to show, which starts with the application's name. A row outside the table gives an
// empty answer and changes nothing.
AddinInstaller::Edit AddinInstaller::setInstalled(int table, int row, bool on) {
    PlistArray& rows = table == OfficeTable ? office_ : mail_;
    if (row < 0 || std::size_t(row) >= rows.size()) return {};
    // Makes selectionDidChange skip its next call, so that the result text isn't replaced at once
    // by the text for the selected row.
    fIsInstalled_ = true;
    const bool office = table == OfficeTable;
    bool ok;
    if (on)
        ok = office ? installOfficeMacro(row) : installMailScript(row);
    else
        ok = office ? unInstallOfficeMacro(row) : unInstallMailScript(row);
    // The three parts form the key of the text, such as OfficeInstallIsSuccessed or
    // MailUnInstallIsFailed. Their spelling has to match the keys in the text table.
    const QString prefix = office ? QStringLiteral("Office") : QStringLiteral("Mail");
    const QString what = on ? QStringLiteral("InstallIs") : QStringLiteral("UnInstallIs");
    const QString result = ok ? QStringLiteral("Successed") : QStringLiteral("Failed");
    // The box shows what is there now, whatever the operation answered.
    PlistValue& record = rows[std::size_t(row)];
    record[kInstallStatus] = PlistValue(getInstallStatus(record));
    return {!ok, textAt(record, kAppName) + resources_.text(prefix + what + result)};
}

// Gives the text for the selected row, or nothing when the text shown should stay: after an edit,
// without a valid row, or when the table isn't the one of the pane shown. The status comes from
// the record, not from the disk.
std::optional<QString> AddinInstaller::selectionDidChange(int table, int row, int pane) {
    if (fIsInstalled_) {
        // The flag holds for one call; the next selection is described again.
        fIsInstalled_ = false;
        return std::nullopt;
    }
    const PlistArray& list = rows(table);
    if (row < 0 || std::size_t(row) >= list.size()) return std::nullopt;
    const PlistValue& record = list[std::size_t(row)];
    const bool installed = record.booleanAt(kInstallStatus).value_or(false);
    if (pane == 1 && table == OfficeTable)
        return textAt(record, kAppPath) + QStringLiteral("\n\n") + textAt(record, kAppName) +
               resources_.text(installed ? QStringLiteral("OfficeisInstalled") : QStringLiteral("OfficeisNotInstalled"));
    if (pane == 2 && table == MailTable)
        return textAt(record, kAppName) +
               resources_.text(installed ? QStringLiteral("MailisInstalled") : QStringLiteral("MailisNotInstalled"));
    return std::nullopt;
}

// Saves the choice in the defaults first and then writes the settings file. False means that the
// file failed; the defaults have been set by then.
bool AddinInstaller::writeOffieTool(const QString& title, int index) {
    const Tool tool = toolAt(index);
    const QByteArray text = officeToolSettings(title, index);
    // The defaults keep the parameter as chosen: a blank for the tools without one.
    defaults_.set(kToolName, title);
    defaults_.set(kToolPath, tool.code);
    defaults_.set(kToolAction, PlistValue(tool.action));
    defaults_.set(kToolParameter, tool.parameter);
    defaults_.save();
    QDir().mkpath(QFileInfo(files_.toolSettings).absolutePath());
    // QSaveFile writes beside the old file and replaces it in commit(), so a failed write leaves
    // the earlier settings in place.
    QSaveFile file(files_.toolSettings);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text);
    return file.commit();
}

QString AddinInstaller::installedExtensionPath() const {
    return files_.home + QStringLiteral("/Library/Safari/Extensions/") + QLatin1String(kExtensionName);
}

bool AddinInstaller::isExtensionInstalled() const { return QFileInfo::exists(installedExtensionPath()); }

// The code joins the two version numbers, so 1010 is 10.10, Yosemite. A 10.9 is 109 and rightly
// compares as lower.
QString AddinInstaller::mailCautionWindowName(int versionCode) {
    if (versionCode < 106) return QStringLiteral("alertWindow");
    return versionCode < 1010 ? QStringLiteral("alertWindowSL") : QStringLiteral("alertWindowYosemite");
}

QString AddinInstaller::scriptEditorName(int versionCode) {
    return versionCode < 1010 ? QStringLiteral("AppleScript Editor.app") : QStringLiteral("Script Editor.app");
}

// Returns the key of an alert text, or empty text once the utility has been handed over for
// opening. An application bundle is a folder, hence the isDir() test, and a name with a slash is
// refused so that only direct entries of the Utilities folder are meant.
QString AddinInstaller::launchUtility(const QString& bundleName) {
    const QString path = QString::fromStdString(
        platform::resolveInstallPath(("/Applications/Utilities/" + bundleName).toStdString()).string());
    if (bundleName.contains(QLatin1Char('/')) || !QFileInfo(path).isDir()) return QStringLiteral("ScriptApplicationMissing");
    openURLInBrowser(QUrl::fromLocalFile(path).toString());
    return {};
}

// Returns the key of the text to show. Installing means opening a copy of the extension, and the
// browser does the rest, so the success text says that the copy was made and handed over.
// isExtensionInstalled tells whether it arrived.
QString AddinInstaller::checkSafari(bool on) {
    if (!on) {
        const QString path = installedExtensionPath();
        // An extension that isn't there counts as a failed removal.
        const bool removed = (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && QFile::remove(path);
        return removed ? QStringLiteral("SafariUnInstallIsSuccessed") : QStringLiteral("SafariUnInstallIsFailed");
    }
    // A fresh folder of our own each time: no copy left by an earlier run or by someone else
    // is ever the one opened.
    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/ZUDerozir-XXXXXX"));
    if (!staging.isValid() || files_.extension.isEmpty()) return QStringLiteral("SafariInstallIsFailed");
    const QString copy = staging.path() + QLatin1Char('/') + QLatin1String(kExtensionName);
    if (!copyToNewFile(files_.extension, copy)) return QStringLiteral("SafariInstallIsFailed");
    // The browser reads it after we return: the folder stays.
    staging.setAutoRemove(false);
    openURLInBrowser(QUrl::fromLocalFile(copy).toString());
    return QStringLiteral("SafariInstallIsSuccessed");
}

}  // namespace manager
