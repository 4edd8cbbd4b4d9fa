/*
 * Keeps translation styles in step with the web service and creates, deletes and names
 * dictionaries. Uploading stamps the styles with the current time, builds a document and posts it;
 * fetching reverses this and replaces the caller's data only if the service's time is newer.
 * Requests go through the exchange of the base class, with the reply's status mapped to a bool or
 * an optional text. Living instances share one set of account values and one technical-dictionary
 * list, while the medical flag is process-wide.
 */
#include "translate/client/QKTStyle.h"

#include "translate/client/QKTSoapHelper.h"
#include "translate/client/ServiceLog.h"
#include "translate/client/TextSearch.h"
#include "translate/client/TranslateResources.h"

#include <atomic>
#include <ctime>

namespace translate {

using platform::PlistArray;
using platform::PlistValue;

// The account values and technical-dictionary list shared by every living QKTStyle; made by
// the first one, dropped with the last one.
struct QKTStyle::Shared {
    std::string account;
    std::string accountWithoutDashes;
    PlistArray jeTech;
};

namespace {

std::atomic<bool> medicalFlag{false};

}  // namespace

// The lambda runs when no instance is alive; otherwise the account passed here is ignored and the
// existing values are kept. The medical flag, in contrast, is overwritten by each construction, so
// the latest one decides for all instances.
QKTStyle::QKTStyle(std::string_view account, bool medical)
    : shared_(SharedByInstances<Shared>::acquire(
          [&] { return Shared{upperAccount(account), accountWithoutDashes(account), loadJeTech2()}; })) {
    medicalFlag = medical;
}

QKTStyle::~QKTStyle() = default;

const PlistArray& QKTStyle::jeTech() const { return shared_->jeTech; }
bool QKTStyle::isMedical() { return medicalFlag; }

// The context borrows from this object: jeTech points into the shared values and localDictName
// captures this. It must not be used after the instance is gone.
StyleXmlContext QKTStyle::context() const {
    StyleXmlContext ctx;
    ctx.medical = isMedical();
    ctx.accountWithoutDashes = shared_->accountWithoutDashes;
    ctx.jeTech = &shared_->jeTech;
    ctx.localDictName = [this](std::string_view name) { return localDictName(name); };
    return ctx;
}

bool QKTStyle::checkConnectionWithCurl() {
    // The service the styles go to, not the maker's home page: a service on this machine (or a
    // company's own) answers where the home page cannot, and a home page that answers says
    // nothing of the service.
    ServiceSettings settings = serviceSettings();
    return siteAnswers(serviceEndpoint(settings), settings);
}

XmlElement QKTStyle::createXmlFromDictionary(const PlistValue& style, const PlistArray* serverUD) const {
    return styleElement(style, serverUD, context());
}

XmlElement QKTStyle::createXmlFromArray(const PlistArray& serverUD) const { return serverDictionaryElement(serverUD); }

// The payload name is empty because success carries no text of interest here; the status alone is
// the answer. A failure is logged when the service sent a message with it.
bool QKTStyle::connectServerSetTranStyle(const std::string& xml) {
    Reply reply = exchange(QKTSoapHelper::SetTranStyle(shared_->account, xml), {"SetTranStyleResult", "", "strResult"});
    if (reply.status == Reply::Status::Failure && reply.text) serviceLog("SetTranStyle:" + *reply.text);
    return reply.status == Reply::Status::Success;
}

bool QKTStyle::sendRegistStyle(const PlistArray& styles, const PlistArray* serverUD, std::string& updateString,
                               bool versionUpKit) {
    // The caller's string is set before the upload and stays changed if that fails, so the result
    // must be checked before the time is kept. The same string goes into the document, which lets
    // requestStyle later recognise these styles as not newer.
    updateString = formatStyleTime(std::time(nullptr));
    std::string document = styleDocument(updateString, versionUpKit, styles, serverUD, context());
    return connectServerSetTranStyle(document);
}

std::optional<std::string> QKTStyle::getTranStyle() {
    Reply reply = exchange(QKTSoapHelper::GetTranStyle(shared_->account),
                           {"GetTranStyleResult", "strResult", "strResult"});
    if (reply.status == Reply::Status::Success) return reply.text;
    if (reply.status == Reply::Status::Failure && reply.text) serviceLog("GetTranStyle:" + *reply.text);
    return std::nullopt;
}

// The caller's arrays and time are touched only after all checks have passed, so a false return
// leaves them as they were. Equal times count as not newer. If localUpdate cannot be parsed, for
// instance on a first fetch, the comparison is skipped and the service's styles are taken.
bool QKTStyle::requestStyle(PlistArray& styles, PlistArray* serverUD, std::string& localUpdate) {
    std::optional<std::string> document = getTranStyle();
    if (!document) return false;
    StyleDocument read = readStyleDocument(*document, context());
    if (!read.time) return false;
    std::optional<std::time_t> serverTime = parseStyleTime(*read.time);
    if (std::optional<std::time_t> local = parseStyleTime(localUpdate)) {
        // A service time that is no time cannot be newer than a local one that is.
        if (!serverTime || *local >= *serverTime) return false;
    }
    styles = std::move(read.styles);
    if (serverUD) *serverUD = std::move(read.serverUD);
    localUpdate = *read.time;
    return true;
}

bool QKTStyle::checkStyle() {
    Reply reply = exchange(QKTSoapHelper::HasTranStyle(shared_->account), {"HasTranStyleResult", "hasStyle", "hasStyle"});
    if (reply.status == Reply::Status::Success) return reply.text && *reply.text == "true";
    if (reply.status == Reply::Status::Failure && reply.text) serviceLog("HasTranStyle:" + *reply.text);
    return false;
}

namespace {

// A success and a coded failure both come back as text; a failure shows by its ending, as in
// "full**(3)" for message "full" and code 3. Nothing is returned when there was no reply, no
// result element, or a success without its payload.
std::optional<std::string> dictionaryResult(const QKTObject::Reply& reply) {
    if (reply.status == QKTObject::Reply::Status::Success) return reply.text;
    if (reply.status == QKTObject::Reply::Status::Failure) return QKTObject::dictionaryFailure(reply.text, reply.code);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> QKTStyle::createUsrDic(std::string_view name) {
    std::string udName = "file://" + shared_->accountWithoutDashes + "_" + std::string(name);
    return dictionaryResult(exchange(QKTSoapHelper::CreateUsrDic(shared_->account, udName),
                                     {"QKOCreateUsrDicResult", "lastUpdate", "rtnMsg"}));
}

std::optional<std::string> QKTStyle::deleteUsrDic(std::string_view name) {
    std::string udName = "file://" + shared_->accountWithoutDashes + "_" + std::string(name);
    return dictionaryResult(exchange(QKTSoapHelper::DeleteUsrDic(shared_->account, udName),
                                     {"QKODeleteUsrDicResult", "rtnMsg", "rtnMsg"}));
}

std::optional<std::string> QKTStyle::localDictName(std::string_view name) const {
    if (name.find("builtin://") != std::string_view::npos) return localizedString("SystemDictJE");
    if (name.find("_user1.lpuje") != std::string_view::npos) return localizedString("UserDictJE");
    std::string_view base = deletingPathExtension(lastPathComponent(name));
    // An empty base name is turned away before the substring search below, where it could not tell
    // one dictionary from another.
    if (base.empty()) return std::nullopt;
    // The first entry with a matching file wins, so list order matters. The match is a substring
    // test without regard to case, and a matched entry without DispDict gives an empty name rather
    // than nothing.
    for (const PlistValue& entry : shared_->jeTech) {
        const PlistArray* files = entry.arrayAt("MetaDict");
        if (!files) continue;
        bool found = false;
        for (const PlistValue& f : *files)
            if (f.isString() && containsNoCase(f.string(), base)) found = true;
        if (!found) continue;
        std::string display = entry.stringAt("DispDict").value_or("");
        if (isMedical()) {
            if (containsNoCase(display, localizedString("ZMED1"))) return localizedString("LMED1");
            if (containsNoCase(display, localizedString("ZMED2"))) return localizedString("LMED2");
        }
        return display;
    }
    return std::nullopt;
}

int QKTStyle::jeDictType(std::string_view url) {
    if (url.find("builtin://") != std::string_view::npos) return 6;
    if (url.find("_user1.lpuje") != std::string_view::npos) return 8;
    return 7;
}

int QKTStyle::ejDictType(int id) {
    // 352 also lies in the 100 to 997 range, so it must be tested first to get class 1.
    // Identifiers in the gaps, such as 998 or 5000, and dtMissWord (99999) fall through to 0.
    if ((id >= 1 && id <= 99) || id == 352) return 1;
    if (id >= 100 && id <= 997) return 2;
    if (id >= 1000 && id <= 4999) return 4;
    if (id >= 10000 && id <= 30000) return 3;
    if (id == 30001 || id == 30002) return 5;
    return 0;
}

}  // namespace translate
