/*
 * Scans one folder into rows and keeps which rows are selected and in what order. The scan in
 * initializeDictionary rebuilds the rows from nothing, so a method that must keep the selection
 * reads it with selectedDictionary first and puts it back through updateDictionary. The load,
 * unload and exchange methods edit that name list the same way instead of touching rows.
 * updateDictionary can itself create a missing common dictionary, which leads through
 * createDictionary and addCreatedDictionary back into a scan and a nested updateDictionary. New
 * Japanese-to-English user dictionaries are also entered in the process-wide name relation.
 */
#include "apps/manager/core/DictController.h"

#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/ManagerText.h"
#include "apps/manager/core/ServerUDNameRelation.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace manager {

namespace {

// Packs four characters with the first in the highest byte, so "ZRju" becomes 0x5A526A75. The
// array length of 5 counts the terminating zero, so a literal of another length does not compile.
constexpr OSType fourChars(const char (&c)[5]) {
    return (OSType(std::uint8_t(c[0])) << 24) | (OSType(std::uint8_t(c[1])) << 16) | (OSType(std::uint8_t(c[2])) << 8) |
           OSType(std::uint8_t(c[3]));
}
constexpr OSType kTechnicalJEType = fourChars("ZRjt");
constexpr OSType kUserEJType = fourChars("ZReu");
constexpr OSType kUserJEType = fourChars("ZRju");
constexpr OSType kBlankCreator = fourChars("    ");

// Takes what follows the last dot, so a leading dot counts too: ".pmd" has the extension "pmd"
// and, in withoutExtension, an empty stem.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}
bool hasExtension(const QString& name, const char* ext) {
    return extensionOf(name).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

// The Pelmark names: which dictionary, English or Japanese.
enum class Pelmark { None, EDict, EAbbrev, JDict, JAbbrev };
// Matches whole names with letter case respected, unlike the extension tests, which ignore case.
Pelmark pelmarkOf(const QString& name) {
    static const struct {
        const char* plain;
        const char* dotted;
        Pelmark kind;
    } names[] = {{"pmd.ZRet", ".pmd.ZRet", Pelmark::EDict},
                 {"pmda.ZRet", ".pmda.ZRet", Pelmark::EAbbrev},
                 {"pmd", ".pmd", Pelmark::JDict},
                 {"pmda", ".pmda", Pelmark::JAbbrev}};
    for (const auto& n : names)
        if (name == QLatin1String(n.plain) || name == QLatin1String(n.dotted)) return n.kind;
    return Pelmark::None;
}

}  // namespace

bool hasCompiledDictionaryHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(15);
    return head.size() == 15 && (head[14] == '4' || head[14] == '5');
}

QString pelmarkDisplayKey(const QString& fileName) {
    switch (pelmarkOf(fileName)) {
    case Pelmark::EDict: return QStringLiteral("NameEPelmark6");
    case Pelmark::EAbbrev: return QStringLiteral("NameEPelmarkAbbrev");
    case Pelmark::JDict: return QStringLiteral("NameJPelmark6");
    case Pelmark::JAbbrev: return QStringLiteral("NameJPelmarkAbbrev");
    case Pelmark::None: break;
    }
    return {};
}

DictController::DictController(ManagerResources resources) : resources_(std::move(resources)) {}

// Kind, folder and direction must be set before the scan, because acceptsFile and the registered
// dictionaries depend on them. An empty or unreadable folder is not reported here; it just leaves
// no rows.
void DictController::initializeDictController(int type, const QString& folder, bool isEnglish) {
    dicType_ = type;
    dicFolderPath_ = folder;
    isEnglish_ = isEnglish;
    // Made for the user alone to write, whatever the umask allows.
    if (type == kUserDictionaries || type == kUserMemories) ZelkoCommonModule::createDirectoriesAtPath(folder, 0755);
    initializeDictionary();
}

// The texts looked up here are file paths, not labels. Either the shared key or the key of the
// direction is enough, and a key without text is passed over.
bool DictController::isPelmarkPresent(bool english) const {
    const QString keys[] = {QStringLiteral("TechQkedPelmark6"),
                            english ? QStringLiteral("TechEPelmark6") : QStringLiteral("TechJPelmark6")};
    for (const QString& key : keys) {
        const QString path = resources_.text(key);
        if (!path.isEmpty() && QFileInfo::exists(onThisMachine(path))) return true;
    }
    return false;
}

bool DictController::acceptsFile(const QString& name) const {
    switch (dicType_) {
    case kTechnicalDictionaries: {
        const QString path = dicFolderPath_ + QLatin1Char('/') + name;
        // A "ZRet" file that fails the header test is not refused yet: its type code below can
        // still admit it.
        if (hasExtension(name, "ZRet") && hasCompiledDictionaryHeader(path)) return true;
        OSType type = 0, creator = 0;
        if (qkcGetFileTypeCreator(path, type, creator) == 0 && type == kTechnicalJEType) return true;
        if (hasExtension(name, "jtd")) return true;
        return name == QLatin1String(".pmd") || name == QLatin1String(".pmda");
    }
    case kUserDictionaries: return hasExtension(name, isEnglish_ ? "eud2" : "jud2");
    case kUserMemories: return hasExtension(name, isEnglish_ ? "etm2" : "jtm");
    default: return false;
    }
}

bool DictController::initializeDictionary() {
    // Rows and Pelmark marks are reset before the folder is tested, so a failed scan leaves an
    // empty list rather than the old one. Every check and order is lost here.
    rows_.clear();
    ePmd_ = ePmdA_ = jPmd_ = jPmdA_ = false;
    QDir folder(dicFolderPath_);
    if (dicFolderPath_.isEmpty() || !folder.exists() || !QFileInfo(dicFolderPath_).isReadable()) return false;
    // In name order, as the suite's own file system lists a folder.
    QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The order also decides which of two spellings wins below: ".pmd.ZRet" sorts before
    // "pmd.ZRet", so it takes the mark and the plain name is skipped.
    std::sort(entries.begin(), entries.end());
    const QString japaneseName = resources_.text(QStringLiteral("NameJPelmark6"));
    for (const QString& name : entries) {
        bool addsAbbrev = false;
        if (Pelmark p = pelmarkOf(name); p != Pelmark::None) {
            const bool english = p == Pelmark::EDict || p == Pelmark::EAbbrev;
            bool& mark = p == Pelmark::EDict ? ePmd_ : p == Pelmark::EAbbrev ? ePmdA_ : p == Pelmark::JDict ? jPmd_ : jPmdA_;
            // A Pelmark file is listed only when one of its marker paths exists, and only once per
            // kind, whichever spelling comes first.
            if (!isPelmarkPresent(english) || mark) continue;
            mark = true;
        } else {
            // A file bearing the Japanese display name stands for two dictionaries, so a row for
            // the abbreviation dictionary is added as well. That row has no file of its own, which
            // is why isExitsDic accepts its name without looking at the disk.
            addsAbbrev = !japaneseName.isEmpty() && sameIgnoringCase(name, japaneseName);
        }
        if (acceptsFile(name)) rows_.append({name, false, -1});
        if (addsAbbrev) rows_.append({resources_.text(QStringLiteral("NameJPelmarkAbbrev")), false, -1});
    }
    if (isEnglish_) {
        if (auto info = platform::tryReadPlistFile(platform::resolveInstallPath(kRegisteredDictionariesPlist))) {
            if (const platform::PlistArray* paths = info->arrayAt("TRPath")) {
                for (const platform::PlistValue& p : *paths) {
                    if (!p.isString()) continue;
                    const QString path = onThisMachine(QString::fromStdString(p.string()));
                    // The row keeps only the file name, not the registered path. getDicPath
                    // therefore does not lead back to this file, and isExitsDic takes "sdej" names
                    // as present without a file test.
                    if (QFileInfo(path).isFile()) rows_.append({QFileInfo(path).fileName(), false, -1});
                }
            }
        }
    }
    // Registered "sdej" dictionaries come first, then the others by stem: "b.sdej" precedes
    // "a.ZRet". Rows with equal stems stay in the order they were added.
    std::stable_sort(rows_.begin(), rows_.end(), [](const DictRow& a, const DictRow& b) {
        const bool aRegistered = hasExtension(a.name, "sdej"), bRegistered = hasExtension(b.name, "sdej");
        if (aRegistered != bRegistered) return aRegistered;
        return withoutExtension(a.name) < withoutExtension(b.name);
    });
    return !rows_.isEmpty();
}

// Orders can have gaps, since updateDictionary numbers by position in the given list; only their
// sequence matters here.
QStringList DictController::selectedDictionary() const {
    QList<DictRow> selected;
    for (const DictRow& r : rows_)
        if (r.checked) selected.append(r);
    std::stable_sort(selected.begin(), selected.end(), [](const DictRow& a, const DictRow& b) { return a.order < b.order; });
    QStringList names;
    for (const DictRow& r : selected) names << r.name;
    return names;
}

QStringList DictController::notSelectedDictionary() const {
    QStringList names;
    for (const DictRow& r : rows_)
        if (!r.checked) names << r.name;
    return names;
}

QStringList DictController::getAllDictionary() const {
    QStringList names;
    // Both titles are left out whichever direction the list has.
    const QString titles[] = {zelkoPathMemoryEtoJTitle(), zelkoPathMemoryJtoETitle()};
    for (const DictRow& r : rows_) {
        if (dicType_ == kUserMemories &&
            std::any_of(std::begin(titles), std::end(titles),
                        [&](const QString& t) { return !t.isEmpty() && sameIgnoringCase(t, r.name); }))
            continue;
        names << r.name;
    }
    return names;
}

void DictController::clearInformation() {
    for (DictRow& r : rows_) {
        r.checked = false;
        r.order = -1;
    }
}

// Drops the old selection and gives each name that has a row its index in the list as order. With
// {A, missing, C}, A gets 0 and C gets 2. A repeated name keeps its last position, so {A, B, A}
// yields B, A. The limit is not applied here; checkMaxOver answers that question separately.
void DictController::updateDictionary(const QStringList& names) {
    const auto localName = [this](QString name) {
        // The list may mix service names and local names: a name the relation does not know passes
        // through unchanged.
        if (dicType_ == kUserDictionaries && !isEnglish_)
            if (auto local = localNameOfService(gServerUDNameRelation(), name)) name = *local;
        return name;
    };
    // A file made since the folder was scanned (the translation editor makes user dictionaries
    // for a style) is listed before the names are applied, not dropped as if it were gone.
    for (const QString& given : names) {
        const QString name = localName(given);
        const bool listed = std::any_of(rows_.begin(), rows_.end(), [&](const DictRow& r) { return sameIgnoringCase(r.name, name); });
        if (!listed && !name.isEmpty() && QFileInfo(getDicPath(name)).isFile()) {
            initializeDictionary();
            // One scan picks up every new file in the folder, so the remaining names need no test.
            break;
        }
    }
    clearInformation();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = localName(names[i]);
        // May create a common dictionary, which rescans the rows and applies the names so far.
        if (!isExitsDic(name)) continue;
        // The loop over the rows must begin after isExitsDic, which may have replaced them; a
        // reference taken earlier would dangle.
        for (DictRow& r : rows_) {
            if (sameIgnoringCase(r.name, name)) {
                r.checked = true;
                r.order = i;
                break;
            }
        }
    }
}

void DictController::updateAllDictionary() {
    // Must be read before the scan, which clears the checks.
    const QStringList selection = selectedDictionary();
    initializeDictionary();
    updateDictionary(selection);
}

// New names go to the end. One that is already selected moves there too, because its later
// position wins: {A, B} plus {A} gives B, A.
void DictController::loadDictionary(const QStringList& names) { updateDictionary(selectedDictionary() + names); }

void DictController::unloadDictionary(const QString& name) {
    QStringList selection = selectedDictionary();
    for (qsizetype i = 0; i < selection.size(); ++i) {
        if (sameIgnoringCase(selection[i], name)) {
            selection.removeAt(i);
            break;
        }
    }
    updateDictionary(selection);
}

// Both numbers are positions in the selection, not row indexes; one out of range changes nothing.
void DictController::exchangeDictionary(int up, int down) {
    QStringList selection = selectedDictionary();
    if (up < 0 || down < 0 || up >= selection.size() || down >= selection.size()) return;
    selection.swapItemsAt(up, down);
    updateDictionary(selection);
}

bool DictController::checkMaxOver(const QStringList* names) const {
    if (!names) return false;
    // Reaching the limit is allowed: with a limit of 8, 6 + 2 passes and 7 + 2 is over. Names
    // already selected are counted again.
    return selectedDictionary().size() + names->size() > limit();
}

QString DictController::getDicPath(const QString& name) const {
    // Without this an empty name would give the folder itself, which exists and would pass as a
    // dictionary.
    if (name.isEmpty()) return {};
    if (dicType_ == kUserMemories) {
        const QString title = isEnglish_ ? zelkoPathMemoryEtoJTitle() : zelkoPathMemoryJtoETitle();
        // The learning memory of the list's direction is known by its title and has its own path
        // instead of one built from the folder.
        if (!title.isEmpty() && sameIgnoringCase(title, name))
            return isEnglish_ ? zelkoPathMemoryEtoJURL() : zelkoPathMemoryJtoEURL();
    }
    return dicFolderPath_ + QLatin1Char('/') + name;
}

QStringList DictController::commonNames() const {
    return {resources_.text(QStringLiteral("EJCommonUD")), resources_.text(QStringLiteral("JECommonUD2")),
            resources_.text(QStringLiteral("EJCommonUTMA2")), resources_.text(QStringLiteral("JECommonUTMA"))};
}

// Runs from the cheapest answer to the one with side effects: names accepted without a file, files
// on disk, then the common dictionaries. In that last case a file is made, the rows are scanned
// again and the name may become selected, so do not hold row references across this call.
bool DictController::isExitsDic(const QString& name) {
    if (hasExtension(name, "sdej")) return true;
    const QString path = getDicPath(name);
    if (!path.isEmpty() && QFileInfo::exists(path)) return true;
    const QString abbrev = resources_.text(QStringLiteral("NameJPelmarkAbbrev"));
    if (!abbrev.isEmpty() && sameIgnoringCase(name, abbrev)) return true;
    for (const QString& common : commonNames()) {
        if (!common.isEmpty() && sameIgnoringCase(name, common)) {
            bool loaded = false;
            return createDictionary(name, &loaded);
        }
    }
    return false;
}

std::pair<QString, QString> DictController::templateName() const {
    if (!isEnglish_) return {QStringLiteral("JEStationery"), QStringLiteral("jud2")};
    if (dicType_ == kUserDictionaries) return {QStringLiteral("EJStationery"), QStringLiteral("eud2")};
    return {QStringLiteral("EJStationery"), QStringLiteral("etm2")};
}

bool copyToNewFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QFile target(to);
    // NewOnly makes the existence test and the creation one step. The return here comes before any
    // removal, so a file that was already there is not deleted.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        // An empty read before the end means a read error, not a finished copy.
        ok = !chunk.isEmpty() || source.atEnd();
        if (ok && !chunk.isEmpty()) ok = target.write(chunk) == chunk.size();
    }
    // Buffered data may fail only when flushed, so success is decided after this.
    ok = ok && target.flush();
    target.close();
    if (!ok) target.remove();
    return ok;
}

void setJapaneseUserDictionaryType(const QString& path) { qkcSetFileTypeCreator(path, kUserJEType, kBlankCreator); }

bool DictController::createDictionary(const QString& name, bool* isLoaded) {
    const QString path = getDicPath(name);
    // The link test is separate because exists() follows links and answers false for one whose
    // target is gone.
    if (path.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return false;
    const auto [templateBase, templateType] = templateName();
    const QString stationery = resources_.resource(templateBase, templateType);
    if (stationery.isEmpty() || !copyToNewFile(stationery, path)) return false;
    if (dicType_ == kUserDictionaries)
        qkcSetFileTypeCreator(path, isEnglish_ ? kUserEJType : kUserJEType, kBlankCreator);
    if (dicType_ == kUserDictionaries && !isEnglish_) {
        platform::PlistArray& relation = gServerUDNameRelation();
        // The service name is chosen from the relation as it stands, and the entry is in place
        // before the notification goes out, so a receiver can already look the name up.
        const QString service = nextServiceName(relation);
        relation.push_back(makeRelationEntry(QFileInfo(path).fileName(), service));
        zelkoPostNotification(kCreateUDNoti, service);
    }
    const bool loaded = addCreatedDictionary(name);
    if (isLoaded) *isLoaded = loaded;
    // True means the file was made; whether it was also selected is told only through isLoaded.
    return true;
}

bool DictController::addCreatedDictionary(const QString& name) {
    // Selection and limit are worked out before the scan wipes the checks. With five user
    // dictionaries selected, 5 + 1 exceeds 5, so the new one is listed but left unselected and the
    // result is false.
    const QStringList selection = selectedDictionary();
    const QStringList one{name};
    const bool over = checkMaxOver(&one);
    initializeDictionary();
    updateDictionary(over ? selection : selection + one);
    return !over;
}

}  // namespace manager
