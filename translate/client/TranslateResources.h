// The library's own resources: the Japanese-to-English technical-dictionary list "JeTech2" and
// the localized texts of its string table.
#pragma once

#include "platform/PropertyList.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace translate {

// The installed resource folder of the library.
inline constexpr std::string_view kResourceFolder = "/Library/Frameworks/HesperonTranslate.framework/Resources";

std::filesystem::path resourceFolder();
// Points the library at another resource folder (an empty path restores the installed one).
void setResourceFolder(std::filesystem::path folder);

// The technical-dictionary list: entries {"DispDict": name, "MetaDict": [file, ...]}; empty
// when the resource is missing or unreadable.
platform::PlistArray loadJeTech2();

// The localized text of a key ("Localizable.plist"); the key itself when there is none.
std::string localizedString(std::string_view key);

}  // namespace translate
