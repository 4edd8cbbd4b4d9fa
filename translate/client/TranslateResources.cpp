/*
 * Finds the library's resource folder and reads the dictionary list and the localized texts from
 * it. One mutex guards the override folder and the cached string table. loadJeTech2() reads its
 * file on each call, while localizedString() reads again when the folder has changed.
 */
#include "translate/client/TranslateResources.h"

#include "translate/client/ServiceLog.h"

#include "platform/Paths.h"

#include <mutex>
#include <optional>

namespace translate {

namespace {

std::mutex resourceMutex;
std::filesystem::path overrideFolder;
// The string table of the folder it was read from.
std::optional<std::pair<std::filesystem::path, platform::PlistValue>> strings;

}  // namespace

std::filesystem::path resourceFolder() {
    std::lock_guard lock(resourceMutex);
    return overrideFolder.empty() ? platform::resolveInstallPath(kResourceFolder) : overrideFolder;
}

void setResourceFolder(std::filesystem::path folder) {
    std::lock_guard lock(resourceMutex);
    overrideFolder = std::move(folder);
}

platform::PlistArray loadJeTech2() {
    std::filesystem::path file = resourceFolder() / "JeTech2.plist";
    try {
        platform::PlistValue list = platform::readPlistFile(file);
        if (list.isArray()) return list.array();
        // A wrong type and a read error are both logged and end as the empty list.
        serviceLog("JeTech2: not a list: " + file.string());
    } catch (const platform::PlistError& e) {
        serviceLog(std::string("JeTech2: ") + e.what());
    }
    return {};
}

std::string localizedString(std::string_view key) {
    // This call comes before the lock because resourceFolder() takes the same mutex, which is not
    // recursive.
    std::filesystem::path folder = resourceFolder();
    std::lock_guard lock(resourceMutex);
    // A failed read is cached too, as an empty value, and is not tried again until the folder
    // changes.
    if (!strings || strings->first != folder)
        strings.emplace(folder, platform::tryReadPlistFile(folder / "Localizable.plist").value_or(platform::PlistValue{}));
    if (auto text = strings->second.stringAt(key)) return *text;
    return std::string(key);
}

}  // namespace translate
