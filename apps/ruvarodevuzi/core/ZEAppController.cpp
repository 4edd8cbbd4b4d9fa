#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZETextServer.h"

#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/panels/AddUDController.h"
#include "framework/services/FileAccess.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/FileAccess.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/messaging/AppleEvent.h"
#include "platform/messaging/ProcessRegistry.h"
#include "translate/client/QKTStyle.h"
#include "translate/client/ServiceSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QStringDecoder>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <limits>

namespace {

ZEAppController* gZeAppController = nullptr;

// The editor's applet number, for its style and help page; the manager's and the
// translation-memory browser's, for launching them.
constexpr std::int32_t kEditorApplet = 1;
constexpr std::int32_t kMemoryBrowserApplet = 3;
constexpr std::int32_t kManagerApplet = 16;

const messaging::Descriptor* firstItem(const messaging::AppleEvent& event) {
    const messaging::Descriptor* direct = event.param(messaging::keyDirectObject);
    if (!direct) return nullptr;
    if (direct->type() == messaging::typeList) return direct->items().isEmpty() ? nullptr : &direct->items().front();
    return direct;
}

void readBookmark(const platform::PlistValue& entry, std::vector<ZEBookmark>& into) {
    if (!entry.isDict()) return;
    const std::string type = entry.stringAt("WebBookmarkType").value_or("");
    if (type == "WebBookmarkTypeList") {
        ZEBookmark folder;
        folder.folder = true;
        const std::optional<std::string> title = entry.stringAt("Title");
        folder.title = title ? QString::fromStdString(*title) : QStringLiteral("(No title)");
        if (const platform::PlistValue* children = entry.find("Children"); children && children->isArray()) {
            for (const platform::PlistValue& child : children->array()) readBookmark(child, folder.children);
        }
        into.push_back(std::move(folder));
    } else if (type == "WebBookmarkTypeLeaf") {
        const platform::PlistValue* uri = entry.find("URIDictionary");
        const std::optional<std::string> title = uri && uri->isDict() ? uri->stringAt("title") : std::nullopt;
        if (!title) return;
        ZEBookmark leaf;
        leaf.title = QString::fromStdString(*title);
        leaf.url = QString::fromStdString(entry.stringAt("URLString").value_or(""));
        into.push_back(std::move(leaf));
    }
}

}  // namespace

ZEAppController* ZEAppController::instance() { return gZeAppController; }

ZEAppController::ZEAppController(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    if (!gZelkoCommonModule) {
        gZelkoCommonModule = new ZelkoCommonModule;
        ownsCommonModule_ = true;
        zelkoPathInitialize();
        zelkoPathLoadDictAndHelper(localizedString(QStringLiteral("DefaultPath")));
        zelkoStyleInitialize();
        zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
        zelkoStyleSetTechDictUrl(zelkoPathTechnicalDicEngFolderURL(), zelkoPathTechnicalDicJpnFolderURL());
        zelkoStyleSetUserDictUrl(zelkoPathUserDicFolderURL());
    }
    gZeAppController = this;
    prefs_ = std::make_unique<ZEPrefController>(setup_.defaults);
    addUD_ = std::make_unique<AddUDController>();
    documents_.setTerminate(setup_.terminate);

    documentNumber_ = 0;
    currentStyleID();

    // The documents of one process are numbered from 1: a second editor running for the same
    // user would write the same file names, so each process keeps its documents' files in a
    // folder of its own, named by its process id, and removes it when it ends.
    cachePath_ = QStringLiteral("%1/%2").arg(zelkoPathTECacheFolderURL()).arg(QCoreApplication::applicationPid());
    ejEnginePath_ = zelkoPathTextEtoJEngine();
    jeEnginePath_ = zelkoPathTextJtoEEngine();
    ZETextServer::shared().setPath(zelkoPathTextESEngine());

    qktStyle_ = std::make_unique<translate::QKTStyle>(translate::serviceSettings().account, true);

    ZelkoNotificationCenter& center = ZelkoNotificationCenter::defaultCenter();
    center.addObserver(this, QString::fromLatin1(ZEPChangeNotification), [this](const ZelkoNotification&) { handlePrefChange(); });
    center.addObserver(this, QString::fromLatin1(ZEAllCloseNotification), [this](const ZelkoNotification&) { handleAllClose(); });
}

ZEAppController::~ZEAppController() {
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    qkedEngine_.reset();
    qktStyle_.reset();
    if (gZeAppController == this) gZeAppController = nullptr;
    // The registries outlive the documents; a controller that started them ends them only
    // when the process ends with it.
    if (ownsCommonModule_) {
        zelkoStyleTerminate();
        zelkoPathTerminate();
        delete gZelkoCommonModule;
        gZelkoCommonModule = nullptr;
    }
}

QString ZEAppController::localizedString(const QString& key) const {
    return setup_.localize ? setup_.localize(key) : QString();
}

void ZEAppController::applicationDidFinishLaunching() {
    removeFoldersOfEndedEditors();
    removeTemporariesOfKilledSaves();
    launchTextServer();
    if (auto bookmarks = makeBookmarkMenu()) emit bookmarksRead(*bookmarks);
    const std::filesystem::path temporary = FileAccess::filePathTemporaryQKED().toStdString();
    const std::filesystem::path caches = ZelkoCommonModule::libraryCachesFolder().toStdString();
    qkedEngine_ = std::make_unique<bookdict::ZelkoQkedEngine>(bookdict::ZelkoQkedEngine::defaultSettings(temporary, caches));
    userData_ = QString::fromStdString(qkedEngine_->prepareQKED(localizedString(QStringLiteral("Pelmark6Path")).toStdString()));
}

void ZEAppController::applicationWillTerminate() {
    userData_.clear();
    // The module serves the editors only: the last one to go takes it along.
    ZETextServer::shared().quitUnlessUsed(pid_t(QCoreApplication::applicationPid()));
    // The folder is this process's alone (named by its id); nothing of it is kept.
    if (!cachePath_.isEmpty() && QFileInfo(cachePath_).fileName() == QString::number(QCoreApplication::applicationPid()))
        QDir(cachePath_).removeRecursively();
}

void ZEAppController::removeTemporariesOfKilledSaves() const {
    platform::removeStaleTemporaries({setup_.defaults.file(),
                                      QFile::encodeName(zelkoPathTranslationStylePathURL() + QStringLiteral(".plist")).toStdString()});
}

void ZEAppController::removeFoldersOfEndedEditors() const {
    const QString shared = zelkoPathTECacheFolderURL();
    if (shared.isEmpty()) return;
    const QString own = QString::number(QCoreApplication::applicationPid());
    for (const QFileInfo& entry : QDir(shared).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        bool number = false;
        const qint64 pid = entry.fileName().toLongLong(&number);
        // Only a process id, and only one no process has: a running editor's files stay.
        if (!number || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || entry.fileName() != QString::number(pid) ||
            entry.fileName() == own)
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

void ZEAppController::launchTextServer() {
    // The result is not looked at: a module that did not start shows as failed translations,
    // and the next request tries again.
    ZETextServer::shared().ensureRunning();
}

QString ZEAppController::stylePath() const {
    // Looked at for every request: the suite manager writes the user's own style file when the
    // user first changes a style or adds a dictionary to one, and the next translation is to
    // use it, not the installed file the editor found at start.
    const QString user = zelkoPathTranslationStylePathURL() + QStringLiteral(".plist");
    return QFileInfo::exists(user) ? user : zelkoStyleBaseURL() + QStringLiteral(".plist");
}

ProcessSerialNumber ZEAppController::tetsPSN() const { return ZETextServer::shared().psn(); }

QString ZEAppController::tetsPath() const { return ZETextServer::shared().path(); }

std::int32_t ZEAppController::currentStyleID() {
    std::int32_t id = -1;
    zelkoStyleLoadTitleAndCurrentID(kEditorApplet, &id);
    currentStyleID_ = id;
    return currentStyleID_;
}

void ZEAppController::setQktStyle(std::unique_ptr<translate::QKTStyle> style) { qktStyle_ = std::move(style); }

void ZEAppController::setZelkoQkedEngine(std::unique_ptr<bookdict::ZelkoQkedEngine> engine) {
    qkedEngine_ = std::move(engine);
}

void ZEAppController::addToUD(const QString& word, int style) {
    // Without a dictionary the editor would open blank, with nowhere to put the word.
    if (udQuestion_) {
        if (const std::optional<MissingUserDictionary> missing = missingUserDictionary(word, style)) {
            udQuestion_(word, style, *missing);
            return;
        }
    }
    deliverToUD(word, style);
}

void ZEAppController::deliverToUD(const QString& word, int style) {
    if (udController_)
        udController_(word, style);
    else
        addUD_->addToUD(word, style);
}

void ZEAppController::openUntitledDocument() { documents_.openUntitledDocument(); }

// --- events of other applications

std::optional<QString> ZEAppController::decodeCacheFileName(const QByteArray& bytes) {
    QString name;
    if (bytes.size() >= 2 && bytes.contains('\0')) {
        QByteArray utf16 = bytes;
        const bool marked = uchar(bytes[0]) == 0xFF || uchar(bytes[1]) == 0xFE;
        if (!marked) utf16.prepend("\xFF\xFE", 2);
        // The mark says the byte order; the decoder reads it and drops it.
        QStringDecoder decoder(QStringDecoder::Utf16);
        name = decoder.decode(utf16);
        if (decoder.hasError()) return std::nullopt;
    } else {
        name = ZelkoCommonModule::sjisDataToNSString(bytes);
        if (name.isNull()) return std::nullopt;
    }
    // Only the file's own name: the folder is always the cache folder.
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash >= 0) name = name.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    return name;
}

std::optional<QString> ZEAppController::cacheFileNameAlloc(const messaging::AppleEvent& event) {
    const messaging::Descriptor* item = firstItem(event);
    if (!item) return std::nullopt;
    const std::optional<QString> name = decodeCacheFileName(item->bytes());
    if (!name) return std::nullopt;
    return zelkoPathCacheFolderURL() + u'/' + *name;
}

void ZEAppController::handleAppleEvent_zeTS(const messaging::AppleEvent& event) {
    cacheFile_zeTS_ = cacheFileNameAlloc(event);
    qInfo().noquote() << cacheFile_zeTS_.value_or(QStringLiteral("(null)"));
    openUntitledDocument();
}

void ZEAppController::handleAppleEvent_zeTMA(const messaging::AppleEvent& event) {
    const messaging::Descriptor* item = firstItem(event);
    templatePath_ = item ? std::optional<QString>(QString::fromUtf8(item->bytes())) : std::nullopt;
    openUntitledDocument();
}

// --- bookmarks

std::optional<std::vector<ZEBookmark>> ZEAppController::readBookmarks(const QString& file) {
    if (!QFileInfo::exists(file)) return std::nullopt;
    const std::optional<platform::PlistValue> plist = platform::tryReadPlistFile(file.toStdString());
    if (!plist || !plist->isDict()) return std::nullopt;
    std::vector<ZEBookmark> bookmarks;
    if (const platform::PlistValue* children = plist->find("Children"); children && children->isArray()) {
        for (const platform::PlistValue& child : children->array()) readBookmark(child, bookmarks);
    }
    return bookmarks;
}

std::optional<std::vector<ZEBookmark>> ZEAppController::makeBookmarkMenu() const {
    const QString file = setup_.bookmarksFile.isEmpty()
                             ? QDir::homePath() + QStringLiteral("/Library/Safari/Bookmarks.plist")
                             : setup_.bookmarksFile;
    return readBookmarks(file);
}

void ZEAppController::bookmarkSelected(const QString& url) {
    enterURL_ = url;
    openUntitledDocument();
}

// --- menu actions

void ZEAppController::actionURLOK(const QString& text) {
    enterURL_ = text;
    openUntitledDocument();
}

QString ZEAppController::demonstrationTemplatePath() {
    return QStringLiteral("/Applications/Hesperon.localized/Contents/TMAdata/ひな形/依頼と苦情（P）/ソフトのアップグレード/"
                          "アップグレードを希望します.tmsx");
}

void ZEAppController::actionOpenTemplate() {
    ProcessSerialNumber psn;
    ZelkoCommonModule::launchedApplication(zelkoPathGetAppleyPath(kMemoryBrowserApplet), psn, false);
    templatePath_ = demonstrationTemplatePath();
    openUntitledDocument();
}

void ZEAppController::menuManager() {
    // The suite manager is launched in place of the script that opened it; failures are ignored.
    ProcessSerialNumber psn;
    ZelkoCommonModule::launchedApplication(zelkoPathGetAppleyPath(kManagerApplet), psn, false);
}

void ZEAppController::jumpHelp() {
    bool internet = false;
    const QString page = ZelkoEiwaOnlineHelp::onlinehelp(kEditorApplet, QStringLiteral("Hesperon2016"), &internet);
    if (page.isEmpty() || !setup_.openURL) return;
    setup_.openURL(internet ? page : QUrl::fromLocalFile(page).toString());
}

void ZEAppController::jumpOrvantide() {
    if (setup_.openURL) setup_.openURL(zelkoPathHomepageURL());
}

void ZEAppController::jumpSupport() {
    if (setup_.openURL) setup_.openURL(zelkoPathSupportURL());
}

// --- notifications

void ZEAppController::handlePrefChange() {
    for (MyDocument* document : documents_.documents()) document->doWindowResize();
}

void ZEAppController::handleAllClose() {
    QList<QPointer<MyDocument>> documents;
    for (MyDocument* document : documents_.documents()) documents.append(document);
    if (documents.isEmpty()) {
        if (setup_.terminate) setup_.terminate();
        return;
    }
    // A document may be gone by the time its turn comes (its window closed on the way).
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (documents[i]) documents[i]->performCloseFromAllClose(i == documents.size() - 1);
    }
}

// --- where the user left things

namespace {

// The keys the platform's own panels and windows use for the same.
constexpr const char* kLastFolderKey = "NSNavLastRootDirectory";
constexpr const char* kWindowFrameKey = "NSWindow Frame MyDocument";

}  // namespace

QString ZEAppController::lastFolder() const {
    QString folder = setup_.defaults.string(kLastFolderKey);
    if (folder.startsWith(QLatin1String("~/")) || folder == QLatin1String("~")) folder.replace(0, 1, QDir::homePath());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void ZEAppController::rememberFolder(const QString& path) {
    const QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (folder.isEmpty()) return;
    // Kept as the user's folder names it, so that it survives a moved home.
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/'))) folder = QLatin1Char('~') + folder.mid(home.size());
    if (setup_.defaults.string(kLastFolderKey) == folder) return;
    setup_.defaults.set(kLastFolderKey, folder);
    setup_.defaults.save();
}

std::optional<QRect> ZEAppController::documentWindowFrame() const {
    const QStringList fields = setup_.defaults.string(kWindowFrameKey).split(u' ', Qt::SkipEmptyParts);
    if (fields.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = fields[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

void ZEAppController::setDocumentWindowFrame(const QRect& frame) {
    const QString text = QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    if (setup_.defaults.string(kWindowFrameKey) == text) return;
    setup_.defaults.set(kWindowFrameKey, text);
    setup_.defaults.save();
}
