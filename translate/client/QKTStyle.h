// Translation styles kept on the web service, the service's user dictionaries as the suite
// manager creates and deletes them, and the names and classes of dictionaries.
#pragma once

#include "translate/client/QKTObject.h"
#include "translate/client/TranslationStyleXml.h"

#include "platform/PropertyList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace translate {

// The dictionary identifier a translation result gives a word found in no dictionary.
inline constexpr std::int32_t dtMissWord = 99999;

class QKTStyle : public QKTObject {
public:
    // initSK:medical: — the first living instance fixes the account values and loads the
    // technical-dictionary list; every call sets the process-wide medical flag.
    QKTStyle(std::string_view account, bool medical);
    // initSK:
    explicit QKTStyle(std::string_view account) : QKTStyle(account, false) {}
    ~QKTStyle() override;

    // Whether the translation service answers at its address (any HTTP answer will do).
    static bool checkConnectionWithCurl();

    // Fetches the service's styles; YES (and the arrays and the update string replaced) only
    // when they are newer than `localUpdate`.
    bool requestStyle(platform::PlistArray& styles, platform::PlistArray* serverUD, std::string& localUpdate);
    bool requestStyle(platform::PlistArray& styles, std::string& localUpdate) {
        return requestStyle(styles, nullptr, localUpdate);
    }

    // Uploads the styles; the update string receives the time written into the document.
    // Answers whether the service stored them.
    bool sendRegistStyle(const platform::PlistArray& styles, const platform::PlistArray* serverUD,
                         std::string& updateString, bool versionUpKit);
    bool sendRegistStyle(const platform::PlistArray& styles, const platform::PlistArray* serverUD,
                         std::string& updateString) {
        return sendRegistStyle(styles, serverUD, updateString, false);
    }
    bool sendRegistStyle(const platform::PlistArray& styles, std::string& updateString) {
        return sendRegistStyle(styles, nullptr, updateString, false);
    }

    XmlElement createXmlFromDictionary(const platform::PlistValue& style, const platform::PlistArray* serverUD) const;
    XmlElement createXmlFromArray(const platform::PlistArray& serverUD) const;
    bool connectServerSetTranStyle(const std::string& xml);
    std::optional<std::string> getTranStyle();
    bool checkStyle();

    // Server user dictionaries: the service's answer, or "<message>**(<code>)" on an error, or
    // nothing without a usable answer.
    std::optional<std::string> createUsrDic(std::string_view name);
    std::optional<std::string> deleteUsrDic(std::string_view name);

    // The display name of a Japanese-to-English dictionary (name or URL); nothing when unknown.
    std::optional<std::string> localDictName(std::string_view name) const;
    static int jeDictType(std::string_view url);
    static int ejDictType(int identifier);

    const platform::PlistArray& jeTech() const;
    static bool isMedical();

    struct Shared;

private:
    StyleXmlContext context() const;
    std::shared_ptr<Shared> shared_;
};

}  // namespace translate
