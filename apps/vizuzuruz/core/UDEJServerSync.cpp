/*
 * Keeps a local Japanese-to-English user dictionary and its copy on the service in step. Loading a
 * dictionary compares the last-update times of both sides and offers to transfer the newer one; an
 * accepted offer runs later from a timer. Adding, changing and deleting go to the local store
 * first and then to the service as a one-entry XML document, and a good reply is stored as the new
 * local time. The service name is looked up from path_, so loadUserJtoEEngine has to run before
 * the other operations; without a name the work stays local.
 */
#include "apps/vizuzuruz/core/UDEJServerSync.h"

#include "framework/services/ZelkoStyle.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "translate/client/ServiceLog.h"
#include "translate/client/ServiceSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdlib>

namespace vizuzuruz {

namespace {

// A one-entry exchange document: the root, and its text once the entry is in.
class EntryDocument {
public:
    EntryDocument() {
        doc_ = xmlNewDoc(BAD_CAST "1.0");
        root_ = xmlNewNode(nullptr, BAD_CAST "DictEntryExportData");
        xmlDocSetRootElement(doc_, root_);
        xmlNewProp(root_, BAD_CAST "version", BAD_CAST "2.0JE");
    }
    // The document owns the root and whatever was appended under it, so this one call frees the
    // whole tree. A pointer from root() must not outlive this object.
    ~EntryDocument() { xmlFreeDoc(doc_); }
    EntryDocument(const EntryDocument&) = delete;
    EntryDocument& operator=(const EntryDocument&) = delete;

    xmlNodePtr root() const { return root_; }
    std::string text() const {
        xmlChar* bytes = nullptr;
        int size = 0;
        // libxml2 allocates the buffer and the caller frees it. If the dump fails, bytes stays
        // null and the result is an empty string.
        xmlDocDumpMemoryEnc(doc_, &bytes, &size, "UTF-8");
        std::string out(reinterpret_cast<const char*>(bytes), bytes ? static_cast<std::size_t>(size) : 0);
        xmlFree(bytes);
        return out;
    }

private:
    xmlDocPtr doc_;
    xmlNodePtr root_;
};

}  // namespace

bool isServiceError(const std::optional<std::string>& reply) {
    // No reply counts as an error, and so does the marker anywhere in the text, not only at its
    // start.
    return !reply || reply->find("**(") != std::string::npos;
}

// Base 0 lets the prefix choose the radix: "0x10" gives 16 and "16" gives 16. Text that does not
// start with a number gives 0, which compares as the oldest time.
unsigned long long serviceTimeValue(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 0); }

UDEJServerSync::UDEJServerSync(UDETJController& controller, std::unique_ptr<translate::QKTDictionary> client,
                               QString styleFile)
    : controller_(controller), client_(std::move(client)), styleFile_(std::move(styleFile)) {}

QString UDEJServerSync::installationStyleFile() {
    return QString::fromStdString(platform::homeDirectory().string()) + QStringLiteral("/Library/Preferences/Orvantide/") +
           QString::fromLatin1(kZelkoStyleFileName) + QStringLiteral(".plist");
}

std::unique_ptr<translate::QKTDictionary> UDEJServerSync::installationClient() {
    return std::make_unique<translate::QKTDictionary>(translate::serviceSettings().account);
}

// The "Server" array holds dictionaries that map a file name to a service name; just the first
// pair of each is read, and the first match wins, ignoring case. A missing or malformed file gives
// no name, which callers take as "local only".
std::optional<QString> UDEJServerSync::convertServerName(const QString& path) const {
    const auto plist = platform::tryReadPlistFile(styleFile_.toStdString());
    if (!plist || !plist->isDict()) return std::nullopt;
    const platform::PlistValue* relation = plist->find("Server");
    if (!relation || !relation->isArray()) return std::nullopt;
    const QString fileName = QFileInfo(path).fileName();
    for (const platform::PlistValue& element : relation->array()) {
        if (!element.isDict() || element.dict().empty()) continue;
        const auto& [key, value] = *element.dict().begin();
        // The whole file name, not a part of it: "A.jud2" must not find the copy of "AA.jud2".
        if (value.isString() && fileName.compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0)
            return QString::fromStdString(value.string());
    }
    return std::nullopt;
}

std::optional<std::string> UDEJServerSync::serverNameStd() const {
    const auto name = convertServerName(path_);
    if (!name) {
        translate::serviceLog("Vizuzuruz: no service name for " + QFileInfo(path_).fileName().toStdString() +
                              ", kept locally only");
        return std::nullopt;
    }
    return name->toStdString();
}

bool UDEJServerSync::setLastTime(const std::string& time) {
    return controller_.jeUserSql && controller_.jeUserSql->setLastTime(time.c_str());
}

void UDEJServerSync::alert(const char* titleKey, const QString& message, const QStringList& buttons,
                           std::function<void(int)> done) {
    // Without a showAlert receiver the message is dropped and done is never called, so an offer
    // then counts as not accepted.
    if (showAlert) showAlert(SyncAlert{text(titleKey), message, buttons, std::move(done)});
}

bool UDEJServerSync::loadUserJtoEEngine(const QString& path) {
    // The old store is closed and released before the new one is opened.
    if (controller_.jeUserSql) controller_.jeUserSql->terminateSQL();
    controller_.jeUserSql.reset();
    auto sql = std::make_unique<UserSql>();
    const bool opened = sql->initSQL(path.toStdString());
    controller_.setUserSql(std::move(sql));
    path_ = path;
    // Forgets the time of the previously loaded dictionary, so that it cannot be stamped on this
    // one.
    serverTime_.clear();

    const char* last = opened ? controller_.jeUserSql->lastTime() : nullptr;
    // A store that failed to open or has no time counts as "0", older than any nonzero service
    // time.
    const std::string local = last && *last ? last : "0";
    const auto name = serverNameStd();
    if (!name) return opened;
    const auto reply = client_->getUsrDicLastUpdate(*name);
    if (isServiceError(reply)) return opened;
    serverTime_ = *reply;
    const auto s = serviceTimeValue(serverTime_), l = serviceTimeValue(local);
    if (s == l) return opened;
    // Import and export are named from the service's side. With service time 100 and local time
    // 250 the local copy is newer and the upload is offered; with 300 against 250 the code goes on
    // to offer the download.
    if (s < l) {
        alert("Import to Server Header", text("Import to Server Contents"), {"OK", "Cancel"},
              [this](int code) { importAlertSheetDidEnd(code); });
        return opened;
    }
    if (local == "0" || local == "1") {
        // A fresh local copy: offer the service's only when it holds entries.
        const auto copy = client_->exportUsrDic(*name);
        if (isServiceError(copy) || copy->find("<Entry") == std::string::npos) return opened;
    }
    alert("Export from Server Header", text("Export from Server Contents"), {"OK", "Cancel"},
          [this](int code) { exportAlertSheetDidEnd(code); });
    return opened;
}

void UDEJServerSync::exportAlertSheetDidEnd(int returnCode) {
    // Only code 1 starts the transfer; any other answer leaves both sides as they are.
    if (returnCode == 1) QTimer::singleShot(offerDelayMs, [this] { timerExportFromServer(); });
}

void UDEJServerSync::importAlertSheetDidEnd(int returnCode) {
    if (returnCode == 1) QTimer::singleShot(offerDelayMs, [this] { timerImportToServer(); });
}

void UDEJServerSync::timerExportFromServer() {
    const auto name = serverNameStd();
    if (!name) return;
    const auto document = client_->exportUsrDic(*name);
    if (isServiceError(document)) return;
    // Through a private file of our own, never a fixed name others could have placed.
    QTemporaryFile file;
    // procImport reads the file by its name, so the bytes must be flushed out first. A short write
    // ends here, before a truncated document could reach the store.
    if (!file.open() || file.write(document->data(), static_cast<qint64>(document->size())) !=
                            static_cast<qint64>(document->size()) || !file.flush())
        return;
    controller_.procImport(file.fileName());
    if (entriesChanged) entriesChanged();
    alert("Import to Server Header", text("Import to Server Contents"), {"OK", "Cancel"},
          [this](int code) { importAlertSheetDidEnd(code); });
    // Stamps the time read at load, so that the next load can find both sides equal and make no
    // offer. It is then cleared because it has been used.
    setLastTime(serverTime_);
    serverTime_.clear();
}

void UDEJServerSync::timerImportToServer() {
    const auto name = serverNameStd();
    if (!name) return;
    QTemporaryFile file;
    if (!file.open()) return;
    // Opening creates the file and its name; after closing, it stays on disk until the object goes
    // out of scope, so procExport can write to it by name.
    file.close();
    const TJExportResult exported = controller_.procExport(file.fileName());
    if (!exported.written) return;
    if (exported.skipped > 0) {
        // The service would replace its copy by one without those entries.
        alert("UD Update Error Header", text("Import Skipped Rows"), {text("UD Update Error Close")});
        return;
    }
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly)) return;
    const QByteArray document = written.readAll();
    const auto reply = client_->importUsrDic(document.toStdString(), *name);
    if (isServiceError(reply)) return;
    setLastTime(*reply);
    alert("Finished Import Header", text("Finished Import Contents"), {"OK"});
}

// Returns the part-of-speech number on success, 0 when an entry to add already exists,
// kStoreRefused when the store is absent or refuses, and -1 when the service reports an error. At
// -1 the local change has already been made and stays.
int UDEJServerSync::addJtoEData(bool modeUpdate, const std::string& oldXml) {
    if (!controller_.jeUserSql) return kStoreRefused;
    EntryDocument doc;
    JERow row;
    controller_.getParam(row, doc.root());
    const JE_PARAM param = row.param();
    std::optional<std::string> reply;
    const auto name = serverNameStd();
    if (modeUpdate) {
        if (!controller_.jeUserSql->modItem(param)) return kStoreRefused;
        if (name) reply = client_->modEntryOldXml(oldXml, doc.text(), *name);
    } else {
        // The duplicate test comes before both writes, so neither the store nor the service is
        // touched.
        if (controller_.jeUserSql->existSrc(param)) return 0;
        if (!controller_.jeUserSql->addItem(param)) return kStoreRefused;
        if (name) reply = client_->addEntry(doc.text(), *name);
    }
    // Tags are the part-of-speech number plus 100: 104 gives 4, the verb editor.
    const int code = controller_.currentTag - 100;
    if (!name) return code;
    if (isServiceError(reply)) {
        alert("UD Update Error Header", QString::fromStdString(reply.value_or("")), {text("UD Update Error Close")});
        return -1;
    }
    setLastTime(*reply);
    return code;
}

// Gives the same document form that addJtoEData sends, so a caller can take it before an edit and
// pass it back as oldXml.
std::string UDEJServerSync::shownEntryXml() const {
    EntryDocument doc;
    JERow row;
    controller_.getParam(row, doc.root());
    return doc.text();
}

bool UDEJServerSync::removeJtoEData(int code, const QString& src) {
    if (!controller_.jeUserSql) return false;
    EntryDocument doc;
    // The service gets the entry as the editor shows it, while the local delete below goes by part
    // of speech and headword alone. The editor must therefore still show the entry being removed.
    if (UDEItemTJBase* pane = controller_.editorFor(code)) pane->makeXML(doc.root());
    JERow row;
    row.column[JE_PARAM::kPos] = controller_.posLabel(code).toStdString();
    row.column[JE_PARAM::kSrc] = src.toStdString();
    if (!controller_.jeUserSql->delItem(row.param())) {
        alert("UD Update Error Header", text("UD Update Error Local"), {text("UD Update Error Close")});
        return false;
    }
    const auto name = serverNameStd();
    if (!name) return true;
    const auto reply = client_->delEntry(doc.text(), *name);
    // A stricter test than isServiceError: a single parenthesis is enough, so "(3)" is refused
    // here but would pass there. The local row is already gone when this returns false.
    if (!reply || reply->find('(') != std::string::npos) {
        alert("UD Update Error Header", QString::fromStdString(reply.value_or("")), {text("UD Update Error Close")});
        return false;
    }
    setLastTime(*reply);
    return true;
}

}  // namespace vizuzuruz
