// The translation-style document: the styles of the style plist (and the list of server
// dictionaries) as the service stores them, written and read back.
#pragma once

#include "platform/PropertyList.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace translate {

// A small element tree, enough for the style document; text and attribute values are escaped
// on output.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;

    XmlElement& add(XmlElement child);
    std::string toString() const;
};

// What the writer and the reader need to know of their surroundings.
struct StyleXmlContext {
    bool medical = false;
    std::string accountWithoutDashes;     // prefix of user-dictionary names
    const platform::PlistArray* jeTech = nullptr;  // the technical-dictionary list
    // Display name of a technical dictionary file or URL (nothing when unknown).
    std::function<std::optional<std::string>(std::string_view)> localDictName;
};

// One `Style` element for a style dictionary of the style plist.
XmlElement styleElement(const platform::PlistValue& style, const platform::PlistArray* serverUD,
                        const StyleXmlContext& context);
// The `UDName` element for the server-dictionary list ({local name: server name} entries).
XmlElement serverDictionaryElement(const platform::PlistArray& serverUD);
// The whole document, with its XML declaration.
std::string styleDocument(std::string_view time, bool versionUpKit, const platform::PlistArray& styles,
                          const platform::PlistArray* serverUD, const StyleXmlContext& context);

// What a style document held. On a malformed document, what was read before the fault.
struct StyleDocument {
    std::optional<std::string> time;  // the QKTime of Prefs
    platform::PlistArray styles;
    platform::PlistArray serverUD;
};
// Reads without loading any DTD or external entity and without expanding entities of the
// document's own.
StyleDocument readStyleDocument(std::string_view xml, const StyleXmlContext& context);

// "yyyy-MM-dd HH:mm:ss" in local time.
std::string formatStyleTime(std::time_t time);
std::optional<std::time_t> parseStyleTime(std::string_view text);

}  // namespace translate
