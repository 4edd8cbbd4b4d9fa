// Entries of the user dictionaries kept on the web service, as the user-dictionary editor adds,
// changes, deletes, exports and imports them.
//
// Every operation answers the service's payload, or "<message>**(<code>)" when the service
// reports an error (callers look for "**("), or nothing without a usable answer.
#pragma once

#include "translate/client/QKTObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace translate {

class QKTDictionary : public QKTObject {
public:
    // initSK: the first living instance fixes the account values; the last one drops them.
    explicit QKTDictionary(std::string_view account);
    ~QKTDictionary() override;

    std::optional<std::string> modEntryOldXml(std::string_view oldXml, std::string_view newXml, std::string_view name);
    std::optional<std::string> addEntry(std::string_view xml, std::string_view name) {
        return modEntryOldXml("", xml, name);
    }
    std::optional<std::string> delEntry(std::string_view xml, std::string_view name) {
        return modEntryOldXml(xml, "", name);
    }
    std::optional<std::string> exportUsrDic(std::string_view name);
    std::optional<std::string> importUsrDic(std::string_view xml, std::string_view name);
    std::optional<std::string> getUsrDicLastUpdate(std::string_view name);

    // The service's name of a local dictionary: "file://<account>_<name without extension>.lpuje".
    std::string serverName(std::string_view name) const;
    std::string accountValue() const;

    struct Shared;

private:
    std::optional<std::string> answer(const Reply& reply) const;
    std::shared_ptr<Shared> shared_;
};

}  // namespace translate
