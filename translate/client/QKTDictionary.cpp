/*
 * Turns each operation on a user dictionary into one web service request. A method hands
 * QKTSoapHelper the shared account and the name built by serverName, sends the request through
 * exchange, and lets answer reduce the Reply to optional text. Both forms of the account live in
 * one Shared object held by the living instances.
 */
#include "translate/client/QKTDictionary.h"

#include "translate/client/QKTSoapHelper.h"
#include "translate/client/TextSearch.h"


namespace translate {

// Requests carry account as the caller's identity, while accountWithoutDashes goes only into
// dictionary names.
struct QKTDictionary::Shared {
    std::string account;
    std::string accountWithoutDashes;
};

QKTDictionary::QKTDictionary(std::string_view account)
    : shared_(SharedByInstances<Shared>::acquire([&] { return Shared{upperAccount(account), accountWithoutDashes(account)}; })) {}

QKTDictionary::~QKTDictionary() = default;

std::string QKTDictionary::accountValue() const { return shared_->account; }

std::string QKTDictionary::serverName(std::string_view name) const {
    return "file://" + shared_->accountWithoutDashes + "_" + std::string(deletingPathExtension(name)) + ".lpuje";
}

std::optional<std::string> QKTDictionary::answer(const Reply& reply) const {
    // The text is itself optional, so a success without one also ends as nothing.
    if (reply.status == Reply::Status::Success) return reply.text;
    if (reply.status == Reply::Status::Failure) return dictionaryFailure(reply.text, reply.code);
    return std::nullopt;
}

std::optional<std::string> QKTDictionary::modEntryOldXml(std::string_view oldXml, std::string_view newXml,
                                                         std::string_view name) {
    // An empty oldXml or newXml is passed on as it is; addEntry and delEntry rely on that.
    return answer(exchange(QKTSoapHelper::UpdateUsrDicEntry(shared_->account, serverName(name), oldXml, newXml),
                           {"QKOUpdateUsrDicEntryResult", "lastUpdate", "rtnMsg"}));
}

std::optional<std::string> QKTDictionary::exportUsrDic(std::string_view name) {
    return answer(exchange(QKTSoapHelper::ExportUsrDic(shared_->account, serverName(name)),
                           {"QKOExportUsrDicResult", "udXml", "udXml"}));
}

std::optional<std::string> QKTDictionary::importUsrDic(std::string_view xml, std::string_view name) {
    return answer(exchange(QKTSoapHelper::ImportUsrDic(shared_->account, serverName(name), xml),
                           {"QKOImportUsrDicResult", "lastUpdate", "errXml"}));
}

std::optional<std::string> QKTDictionary::getUsrDicLastUpdate(std::string_view name) {
    return answer(exchange(QKTSoapHelper::GetUsrDicLastUpdate(shared_->account, serverName(name)),
                           {"QKOGetUsrDicLastUpdateResult", "lastUpdate", "lastUpdate"}));
}

}  // namespace translate
