/*
 * Holds the translation styles in memory and keeps them in step with the user's plist and the
 * translation service. loadUserInfor() comes first and fills zelkoStyle_; sendPlist() then settles
 * with the service which side's styles count. A later change passes through
 * writeZelkoStylePlist(), which merges what others wrote, replaces the file and, while awakeFlag_
 * is off, posts an upload to ServiceQueue. Jobs there run on a worker thread, and what they leave
 * to do, storing the last-update time, returns to the main thread. The dictionary relation lives
 * in the global gServerUDNameRelation() and is copied to and from "Server".
 */
#include "apps/manager/core/StyleStorage.h"

#include "apps/manager/core/DictController.h"
#include "apps/manager/core/ManagerText.h"
#include "apps/manager/core/ServerUDNameRelation.h"
#include "apps/manager/core/StyleOptions.h"

#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/Paths.h"
#include "platform/appkit/AppDefaults.h"
#include "translate/client/QKTStyle.h"
#include "translate/client/ServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>

namespace manager {

using platform::PlistArray;
using platform::PlistValue;

namespace {

// Adapts the translation client to StyleService: names go out as UTF-8 and the dictionary list as
// a pointer. The account is read once, at construction. One client_ serves both the queue's worker
// and sendPlist(), which therefore empties the queue before using it.
class TranslationStyleService : public StyleService {
public:
    TranslationStyleService() : client_(translate::serviceSettings().account, true) {}

    bool checkConnection() override { return translate::QKTStyle::checkConnectionWithCurl(); }
    bool checkStyle() override { return client_.checkStyle(); }
    bool requestStyle(PlistArray& styles, PlistArray& serverUD, std::string& localUpdate) override {
        return client_.requestStyle(styles, &serverUD, localUpdate);
    }
    bool sendRegistStyle(const PlistArray& styles, const PlistArray& serverUD, std::string& updateString) override {
        return client_.sendRegistStyle(styles, &serverUD, updateString, false);
    }
    std::optional<std::string> createUsrDic(const QString& name) override {
        return client_.createUsrDic(name.toStdString());
    }
    std::optional<std::string> deleteUsrDic(const QString& name) override {
        return client_.deleteUsrDic(name.toStdString());
    }

private:
    translate::QKTStyle client_;
};

// A name the service hands us that may become a file in the folder: a plain ".jud2" name.
bool isPlainDictionaryName(const QString& name) {
    // The name gets joined to a folder path, so a separator would make it point elsewhere, and a
    // leading dot would make a hidden file or "..". The ending is compared without letter case:
    // "Med.JUD2" passes, while ".jud2" alone fails because of its dot.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".jud2"), Qt::CaseInsensitive);
}

// A name in `folder` that replaces nothing: the name itself, else "<base> 2.jud2", ...
QString freeNameIn(const QString& folder, const QString& name) {
    // completeBaseName() cuts at the last dot only, so "a.b.jud2" gives "a.b" and "jud2", and the
    // next candidate is "a.b 2.jud2".
    const QFileInfo info(name);
    const QString base = info.completeBaseName(), suffix = info.suffix();
    QString candidate = name;
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well; otherwise such a name would count as free. With "Med.jud2" and "Med 2.jud2" taken,
    // n reaches 3 and the answer is "Med 3.jud2".
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + candidate) ||
                    QFileInfo(folder + QLatin1Char('/') + candidate).isSymLink();
         ++n)
        candidate = QStringLiteral("%1 %2.%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

}  // namespace

StyleFiles StyleFiles::ofInstallation(const ManagerResources& resources) {
    const QString name = QString::fromLatin1(kZelkoStyleFileName);
    StyleFiles files;
    files.userPlist = QString::fromStdString(platform::homeDirectory().string()) +
                      QStringLiteral("/Library/Preferences/Orvantide/") + name + QStringLiteral(".plist");
    files.seedPlist = onThisMachine(QStringLiteral("/Library/Application Support/Orvantide/Hesperon/") + name +
                                    QStringLiteral(".plist"));
    files.userDicFolder = zelkoPathUserDicFolderURL();
    files.techEJFolder = zelkoPathTechnicalDicEngFolderURL();
    files.techJEFolder = zelkoPathTechnicalDicJpnFolderURL();
    files.userTmaFolder = zelkoPathUserTmaFolderURL();
    files.jeStationery = resources.resource(QStringLiteral("JEStationery"), QStringLiteral("jud2"));
    return files;
}

std::unique_ptr<StyleService> makeTranslationStyleService() { return std::make_unique<TranslationStyleService>(); }

bool insertPublisherDictionary(PlistArray& styles, const char* side, const PublisherInsertion& insertion) {
    bool changed = false;
    for (PlistValue& style : styles) {
        PlistValue* dictionaries = style.find(side);
        PlistValue* list = dictionaries ? dictionaries->find("TD") : nullptr;
        // An empty "TD" list is left alone like a missing one: without a general-medicine entry
        // nothing would be inserted anyway.
        if (!list || !list->isArray() || list->array().empty()) continue;
        PlistArray& entries = list->array();
        bool general = false, present = false;
        std::ptrdiff_t lastClinical = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].isString()) continue;
            const QString entry = QString::fromStdString(entries[i].string());
            // Each entry counts for the first fragment it contains, in this order, so one that
            // holds both the general and the publisher fragment does not mark the publisher as
            // present.
            if (entry.contains(insertion.generalFragment, Qt::CaseInsensitive))
                general = true;
            else if (entry.contains(insertion.clinicalFragment, Qt::CaseInsensitive))
                lastClinical = std::ptrdiff_t(i);
            else if (entry.contains(insertion.publisherFragment, Qt::CaseInsensitive))
                present = true;
        }
        if (!general || present) continue;
        // For general, clinical, clinical, other, lastClinical is 2 and the name goes in at index
        // 3, before the other entry. Without a clinical entry lastClinical stays -1 and the name
        // lands at index 0, ahead of the general dictionary.
        entries.insert(entries.begin() + (lastClinical + 1), PlistValue(insertion.name.toStdString()));
        if (!insertion.abbrevName.isEmpty()) entries.emplace_back(insertion.abbrevName.toStdString());
        changed = true;
    }
    return changed;
}

void migrateCommonUserDictionary(PlistArray& styles, const QString& formerCommonUD, const QString& commonUD2) {
    for (PlistValue& style : styles) {
        PlistValue* je = style.find("JE");
        PlistValue* list = je ? je->find("UD") : nullptr;
        if (!list || !list->isArray()) continue;
        PlistArray& entries = list->array();
        // Runs from the back because erase() shifts the entries behind i, which have been dealt
        // with by then; a forward loop would skip the entry after each erased one.
        for (std::size_t i = entries.size(); i-- > 0;) {
            // An entry that is no string is read as an empty name; it has no suffix and contains
            // no former name, so it is erased below.
            const QString entry = entries[i].isString() ? QString::fromStdString(entries[i].string()) : QString();
            if (QFileInfo(entry).suffix() == QLatin1String("jud2")) continue;
            // Every string contains the empty string, so without the first test an empty former
            // name would turn each entry that is no ".jud2" into the common dictionary instead of
            // removing it.
            if (!formerCommonUD.isEmpty() && entry.contains(formerCommonUD, Qt::CaseInsensitive))
                entries[i] = PlistValue(commonUD2.toStdString());
            else
                entries.erase(entries.begin() + std::ptrdiff_t(i));
        }
    }
}

MirrorReport mirrorUserDictionaries(const QString& folder, const PlistArray& relation, const QString& stationery) {
    MirrorReport report;
    QStringList local = QDir(folder).entryList({QStringLiteral("*.jud2")}, QDir::Files, QDir::Name);
    // QDir matches name filters without letter case by default. This keeps only names whose suffix
    // is exactly "jud2", so a file such as "Med.JUD2" is neither matched nor moved away.
    local.erase(std::remove_if(local.begin(), local.end(),
                               [](const QString& n) { return QFileInfo(n).suffix() != QLatin1String("jud2"); }),
                local.end());
    for (const PlistValue& e : relation) {
        const std::optional<RelationEntry> entry = relationEntry(e);
        if (!entry || !isPlainDictionaryName(entry->local)) continue;
        bool found = false;
        // A matched file leaves `local`, so what remains after the loop over the relation is what
        // the service does not list. The file keeps its own spelling in the report, even where the
        // relation writes the name with other letter case.
        for (qsizetype i = local.size(); i-- > 0;) {
            if (sameIgnoringCase(local[i], entry->local)) {
                report.kept << local[i];
                local.removeAt(i);
                found = true;
                break;
            }
        }
        if (found) continue;
        const QString path = folder + QLatin1Char('/') + entry->local;
        if (!stationery.isEmpty() && copyToNewFile(stationery, path)) {
            setJapaneseUserDictionaryType(path);
            report.created << entry->local;
        } else {
            report.failed << entry->local;
        }
    }
    // A dictionary the service does not list may have been made while the site was away: it
    // keeps its entries in "Removed", where the user can find it.
    const QString removed = folder + QLatin1Char('/') + QLatin1String(kRemovedFolderName);
    for (qsizetype i = local.size(); i-- > 0;) {
        // The folder is made only once there is something to move. When it cannot be made, the
        // dictionary stays where it is and is reported as failed.
        if (!QDir().mkpath(removed)) {
            report.failed << local[i];
            continue;
        }
        const QString target = removed + QLatin1Char('/') + freeNameIn(removed, local[i]);
        if (QFile::rename(folder + QLatin1Char('/') + local[i], target))
            report.moved << local[i];
        else
            report.failed << local[i];
    }
    return report;
}

// The service's work, one job at a time on a thread of its own. A job answers what is to be
// done with its result on the main thread (or nothing); those parts run there, in order, from
// the event loop or from drain().
class StyleStorage::ServiceQueue {
public:
    using MainPart = std::function<void()>;
    using Job = std::function<MainPart()>;

    ServiceQueue() = default;
    ~ServiceQueue() {
        {
            // The flag is set under the mutex so that the worker cannot test it, miss the change
            // and then sleep through the notification. run() leaves only when jobs_ is empty, so
            // the join waits for jobs still queued; their main-thread parts are lost unless
            // drain() ran before.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void post(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            // The thread starts with the first job, so a storage that never uses the service has
            // none. It blocks on mutex_ in run() until this scope ends and then finds the job
            // already queued.
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    // Blocks until every job posted so far has run, then runs their main-thread parts.
    void drain() {
        {
            std::unique_lock lock(mutex_);
            // busy_ covers the job that has left jobs_ but is still running. Before any post both
            // conditions hold and the wait ends at once, even though there is no thread yet.
            idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
        }
        // run() stores a job's part under the same lock in which it clears busy_, so the parts of
        // all finished jobs are in results_ here. The calls to deliver() still queued on the event
        // loop then find it empty and do nothing.
        deliver();
    }

    // The main thread's object: what is queued to it runs on the event loop.
    QObject& context() { return context_; }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to do
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // The job runs without the lock, since it may wait on the network; post() on the main
            // thread would otherwise block for as long.
            lock.unlock();
            MainPart part = job();
            lock.lock();
            busy_ = false;
            if (part) {
                results_.push_back(std::move(part));
                QMetaObject::invokeMethod(&context_, [this] { deliver(); }, Qt::QueuedConnection);
            }
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    void deliver() {
        std::deque<MainPart> parts;
        {
            std::lock_guard lock(mutex_);
            // The parts are taken out under the lock but run without it, so that a part may itself
            // call post(), which locks the same mutex.
            parts.swap(results_);
        }
        for (MainPart& part : parts) part();
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::deque<MainPart> results_;
    bool busy_ = false;
    bool stopping_ = false;
    QObject context_;  // made on the main thread: the results are queued to it
    std::thread thread_;
};

// Reads no file yet. awakeFlag_ starts true, so writes are not uploaded until someone calls
// setAwakeFlag(false); loadUserInfor() only puts back the value it found.
StyleStorage::StyleStorage(appkit::AppDefaults& defaults, ManagerResources resources, StyleFiles files,
                           std::unique_ptr<StyleService> service)
    : defaults_(defaults),
      resources_(std::move(resources)),
      files_(std::move(files)),
      service_(std::move(service)),
      queue_(std::make_unique<ServiceQueue>()),
      latestUpload_(std::make_shared<std::atomic<unsigned>>(0)) {}

// A change made just before the end still reaches the service.
StyleStorage::~StyleStorage() { waitForService(); }

void StyleStorage::waitForService() {
    if (queue_) queue_->drain();
}

QString keepDamagedFile(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 1000; ++n) {
        const QString name = info.completeBaseName() + (n == 1 ? QStringLiteral(" (damaged)")
                                                                : QStringLiteral(" (damaged %1)").arg(n)) + suffix;
        // RENAME_NOREPLACE makes the check and the move one step, so a file that appears in
        // between is not overwritten. Only EEXIST leads to the next number; any other error would
        // meet the next name too and ends the search.
        const QString to = info.dir().filePath(name);
        // Never over another file: an earlier damaged copy is the user's too.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST) break;
    }
    return {};
}

StyleStorage::LoadResult StyleStorage::loadUserInfor() {
    // The flag is raised so that the write at the end of loading is not uploaded. Every way out of
    // this method must restore it, the failing ones included.
    const bool wasAwake = awakeFlag_;
    awakeFlag_ = true;
    damagedCopy_.clear();
    LoadResult result = LoadResult::FromUser;
    bool write = false;
    // Taken before the file is read: if another writer replaces the file in between, the identity
    // is the older one and the next mergeFromFile() reads again. In the other order that change
    // would go unnoticed.
    fileIdentity_ = platform::FileIdentity::of(files_.userPlist.toStdString());
    std::optional<PlistValue> plist = platform::tryReadPlistFile(files_.userPlist.toStdString());
    // Kept as read, before the additions below, because it is the common base of later merges:
    // whatever differs from it in zelkoStyle_ counts as changed here.
    filePlist_ = plist && plist->isDict() ? *plist : PlistValue();
    if (!plist || !plist->isDict()) {
        if (!QDir().mkpath(QFileInfo(files_.userPlist).absolutePath())) {
            awakeFlag_ = wasAwake;
            return LoadResult::Failed;
        }
        std::optional<PlistValue> seed = platform::tryReadPlistFile(files_.seedPlist.toStdString());
        if (!seed || !seed->isDict()) {
            awakeFlag_ = wasAwake;
            return LoadResult::Failed;
        }
        // The seed does not overwrite the user's styles: what is in the file may still be
        // saved from it.
        if (QFileInfo(files_.userPlist).exists() || QFileInfo(files_.userPlist).isSymLink()) {
            damagedCopy_ = keepDamagedFile(files_.userPlist);
            if (damagedCopy_.isEmpty()) {
                qWarning("%s cannot be read, nor moved aside", qUtf8Printable(files_.userPlist));
                awakeFlag_ = wasAwake;
                return LoadResult::Failed;
            }
            qWarning("%s cannot be read: kept as %s", qUtf8Printable(files_.userPlist), qUtf8Printable(damagedCopy_));
        }
        plist = std::move(seed);
        result = LoadResult::FromSeed;
        write = true;
    }
    zelkoStyle_ = std::move(*plist);
    PlistValue& styleValue = zelkoStyle_["Style"];
    if (!styleValue.isArray()) styleValue = PlistValue(PlistArray{});
    PlistArray& styles = styleValue.array();

    // The publishers' dictionaries, each once per direction when it is installed.
    const auto text = [this](const char* key) {
        const QString t = resources_.text(QString::fromLatin1(key));
        return t.isEmpty() ? QString::fromLatin1(key) : t;
    };
    struct Publisher {
        const char* side;
        const char* presenceKey;
        const char* flag;
        const char* fragment;
        const char* nameKey;
        const char* abbrevKey;
    };
    static constexpr Publisher kPublishers[] = {
        {"EJ", "TechEPelmark6", kPelmark1stE, "Pelmark", "pmd.ZRet", "pmda.ZRet"},
        {"JE", "TechJPelmark6", kPelmark1stJ, "Pelmark", "pmd", "pmda"},
        {"EJ", "TechETavrun", kTavrun1stE, "Tavrun", "NameETavrun", nullptr},
        {"JE", "TechJTavrun", kTavrun1stJ, "Tavrun", "NameJTavrun", nullptr},
    };
    for (const Publisher& p : kPublishers) {
        const QString presence = resources_.text(QString::fromLatin1(p.presenceKey));
        // The flag is set after the first pass even when no list took the name. A publisher's
        // dictionary that the user later removes from a style therefore does not come back at the
        // next start.
        if (presence.isEmpty() || !QFileInfo::exists(onThisMachine(presence)) || defaults_.value(p.flag)) continue;
        PublisherInsertion insertion{text("IgakuSougou"), text("Shinryouka"), text(p.fragment), text(p.nameKey),
                                     p.abbrevKey ? text(p.abbrevKey) : QString()};
        insertPublisherDictionary(styles, p.side, insertion);
        defaults_.set(p.flag, PlistValue(true));
        write = true;
    }
    defaults_.save();

    for (PlistValue& style : styles) {
        if (!style.isDict()) continue;
        PlistValue& je = style["JE"];
        if (!je.isDict()) je = PlistValue(platform::PlistDict{});
        fillJeOptionDefaults(je);
    }
    migrateCommonUserDictionary(styles, resources_.text(QStringLiteral("JECommonUD")),
                                text("JECommonUD2"));

    // Appends to the global relation rather than replacing it, so it counts on a single load: a
    // second one would list the entries twice.
    if (const PlistValue* server = zelkoStyle_.find("Server"); server && server->isArray())
        for (const PlistValue& entry : server->array()) gServerUDNameRelation().push_back(entry);

    if (write) writeZelkoStylePlist();
    awakeFlag_ = wasAwake;
    watchFile();
    return result;
}

void StyleStorage::watchFile() {
    // The folder is watched, not the file: a replacing write puts a new file in its place.
    const QString folder = QFileInfo(files_.userPlist).absolutePath();
    // Called again after each write, since the folder may exist only by then. The storage's own
    // writes also raise directoryChanged; mergeFromFile() sees the identity it noted itself and
    // returns false.
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, &queue_->context(), [this] {
            if (mergeFromFile()) announceMerge();
        });
    }
    if (QFileInfo(folder).isDir() && !watcher_->directories().contains(folder)) watcher_->addPath(folder);
}

void StyleStorage::announceMerge() {
    // Put off to the event loop so that the callback does not run inside the setStyle() or
    // setSelection() call whose write found the change. The event belongs to the queue's context
    // object and is dropped when that goes.
    QMetaObject::invokeMethod(&queue_->context(), [this] {
        if (stylesMergedFromFile) stylesMergedFromFile();
    }, Qt::QueuedConnection);
}

bool StyleStorage::mergeFromFile() {
    const std::string path = files_.userPlist.toStdString();
    // As in loading, the identity is taken before the contents, so a write that falls in between
    // is seen the next time.
    const platform::FileIdentity now = platform::FileIdentity::of(path);
    if (now == fileIdentity_) return false;
    const std::optional<PlistValue> theirs = platform::tryReadPlistFile(path);
    // Gone, or half written by a writer outside the suite: the next write puts ours there.
    if (!theirs || !theirs->isDict()) return false;
    int conflicts = 0;
    PlistValue both = platform::mergePlists(filePlist_, zelkoStyle_, *theirs, &conflicts);
    if (conflicts)
        qInfo("%s: %d value(s) changed here and elsewhere since it was read: this change kept",
              qUtf8Printable(files_.userPlist), conflicts);
    // The base moves on even when the merge changes nothing here; otherwise the next merge would
    // take their changes for new ones again.
    filePlist_ = *theirs;
    fileIdentity_ = now;
    if (both == zelkoStyle_) return false;
    // The whole tree is replaced, so pointers from getStyleAtIndex(), getAllStyle() or
    // getSelection() must not be kept across a merge, and so not across a write either.
    zelkoStyle_ = std::move(both);
    const PlistValue* server = zelkoStyle_.find("Server");
    gServerUDNameRelation() = server && server->isArray() ? server->array() : PlistArray{};
    return true;
}

bool StyleStorage::writeZelkoStylePlist() {
    // Has to come before the merge: mergeFromFile() refills the relation from the merged "Server",
    // and dictionaries added here since the last write would be missing from it.
    zelkoStyle_["Server"] = PlistValue(gServerUDNameRelation());
    bool written = true;
    QDir().mkpath(QFileInfo(files_.userPlist).absolutePath());
    const std::string path = files_.userPlist.toStdString();
    bool merged = false;
    {
        // The lock spans both the merge and the write, so that another writer using it cannot
        // change the file after it was read and have that change overwritten.
        const platform::FileWriteLock lock(path);
        merged = mergeFromFile();
        try {
            platform::writePlistFile(path, zelkoStyle_);
            filePlist_ = zelkoStyle_;
            fileIdentity_ = platform::FileIdentity::of(path);
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
            written = false;
        }
    }
    if (merged) announceMerge();
    watchFile();
    if (!awakeFlag_) {
        // What is uploaded is what was written now, whatever changes next.
        const PlistArray* current = getAllStyle();
        PlistArray styles = current ? *current : PlistArray{};
        PlistArray relation = gServerUDNameRelation();
        // Each upload carries its number. If 2 and 3 are posted while 1 is being sent, job 2 finds
        // the latest at 3 and gives up, and only 3 follows. The counter is atomic because the
        // worker reads it while the main thread raises it.
        const unsigned upload = ++*latestUpload_;
        queue_->post([this, styles = std::move(styles), relation = std::move(relation), upload,
                      latest = latestUpload_]() -> ServiceQueue::MainPart {
            if (upload != latest->load() || !service_->checkConnection()) return {};
            std::string sent;
            if (!service_->sendRegistStyle(styles, relation, sent)) return {};
            return [this, sent] { storeLastUpdate(sent); };
        });
    }
    return written;
}

StyleStorage::SyncResult StyleStorage::sendPlist() {
    // Uploads still queued may store a newer last-update time, which is read below, and the worker
    // must be idle because service_ is now used on this thread.
    waitForService();
    if (!service_->checkStyle()) {
        std::string sent;
        const PlistArray* styles = getAllStyle();
        if (service_->sendRegistStyle(styles ? *styles : PlistArray{}, gServerUDNameRelation(), sent))
            storeLastUpdate(sent);
        return SyncResult::Registered;
    }
    // Goes in as the time of the last exchange and comes back as the service's time, to be stored
    // once the dictionaries are in line.
    std::string update = defaults_.string(kLastUpdate).toStdString();
    PlistArray styles, serverUD;
    if (!service_->requestStyle(styles, serverUD, update)) return SyncResult::Unchanged;
    // The relation must be the service's before the folder is mirrored, or dictionaries it has
    // just listed would be moved into "Removed".
    gServerUDNameRelation() = serverUD;
    const MirrorReport report = mirrorUserDictionaries(files_.userDicFolder, gServerUDNameRelation(), files_.jeStationery);
    for (const QString& name : report.moved)
        qInfo("%s is not on the service: moved into \"%s\"", qUtf8Printable(name), kRemovedFolderName);
    storeLastUpdate(update);
    // Changes only the copy in memory; the file follows with the next write.
    zelkoStyle_["Style"] = PlistValue(std::move(styles));
    return SyncResult::Downloaded;
}

void StyleStorage::udCreate(const QString& serviceName) {
    queue_->post([this, serviceName]() -> ServiceQueue::MainPart {
        const std::optional<std::string> answer = service_->createUsrDic(serviceName);
        // Only an answer that is neither empty nor an error is a time; anything else must not
        // replace the stored one, which the next requestStyle() is compared with.
        if (!answer || answer->find("**(") != std::string::npos || answer->empty()) return {};
        return [this, time = *answer] { storeLastUpdate(time); };
    });
}

void StyleStorage::udDelete(const QString& serviceName) {
    queue_->post([this, serviceName]() -> ServiceQueue::MainPart {
        service_->deleteUsrDic(serviceName);
        return {};
    });
}

void StyleStorage::storeLastUpdate(const std::string& time) {
    defaults_.set(kLastUpdate, QString::fromStdString(time));
    defaults_.save();
}

const PlistValue* StyleStorage::getStyleAtIndex(std::size_t position) const {
    const PlistArray* styles = getAllStyle();
    if (!styles || position >= styles->size()) return nullptr;
    return &(*styles)[position];
}

const PlistArray* StyleStorage::getAllStyle() const {
    const PlistArray* styles = zelkoStyle_.arrayAt("Style");
    return styles && !styles->empty() ? styles : nullptr;
}

bool StyleStorage::setStyle(std::size_t position, const PlistValue& style) {
    PlistValue* styles = zelkoStyle_.find("Style");
    if (!styles || !styles->isArray() || position >= styles->array().size()) return false;
    // Stored before the write, so that a merge inside it counts this style as a change made here.
    // The result says whether the position existed, not how the write went.
    styles->array()[position] = style;
    writeZelkoStylePlist();
    return true;
}

void StyleStorage::replaceAllStyles(PlistArray styles) { zelkoStyle_["Style"] = PlistValue(std::move(styles)); }

const platform::PlistDict* StyleStorage::getSelection() const { return zelkoStyle_.dictAt("Selection"); }

bool StyleStorage::setSelection(const QString& key, int position) {
    PlistValue* selection = zelkoStyle_.find("Selection");
    if (!selection || !selection->isDict()) return false;
    (*selection)[key.toStdString()] = PlistValue(position);
    writeZelkoStylePlist();
    return true;
}

int StyleStorage::selectedPosition(const QString& key) const {
    const platform::PlistDict* selection = getSelection();
    if (!selection) return 0;
    const auto it = selection->find(key.toStdString());
    // A value that is no number counts as missing and gives 0, the first position.
    return it != selection->end() && it->second.isNumber() ? int(it->second.integer()) : 0;
}

bool StyleStorage::isSeparator(const PlistValue& style) const {
    const std::optional<std::string> name = style.stringAt("Name");
    const QString separator = resources_.text(QStringLiteral("keyNameSeparator"));
    // Without the test for an empty separator, a missing resource text would make every style with
    // an empty name a separator line.
    return name && !separator.isEmpty() && QString::fromStdString(*name) == separator;
}

}  // namespace manager
