/*
 * Keeps one process-wide copy of the service settings behind a mutex and builds the endpoint URL
 * from them. The first serviceSettings() call reads the installation's file unless
 * setServiceSettings() came first, and later changes to the file are not picked up. Callers get
 * copies, so a later replacement does not alter settings they already hold.
 */
#include "translate/client/ServiceSettings.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <mutex>
#include <optional>

namespace translate {

namespace {

std::mutex settingsMutex;
std::optional<ServiceSettings> current;

}  // namespace

ServiceSettings readServiceSettings(const std::filesystem::path& file) {
    ServiceSettings settings;
    auto plist = platform::tryReadPlistFile(file);
    if (!plist || !plist->isDict()) return settings;
    if (auto v = plist->stringAt("ServiceAddress")) settings.serviceAddress = *v;
    if (auto v = plist->stringAt("Account")) settings.account = *v;
    if (auto v = plist->stringAt("SiteURL")) settings.siteURL = *v;
    if (auto v = plist->stringAt("CAFile")) settings.caFile = platform::resolveInstallPath(*v).string();
    // Zero or a negative number is ignored, so the default of 60 seconds stays.
    if (auto v = plist->integerAt("Timeout"); v && *v > 0) settings.timeoutSeconds = static_cast<long>(*v);
    if (auto v = plist->integerAt("ConnectTimeout"); v && *v > 0)
        settings.connectTimeoutSeconds = static_cast<long>(*v);
    return settings;
}

ServiceSettings serviceSettings() {
    std::lock_guard lock(settingsMutex);
    // Reading under the lock keeps two first callers from both loading the file.
    if (!current) current = readServiceSettings(platform::resolveInstallPath(kServiceSettingsFile));
    return *current;
}

void setServiceSettings(ServiceSettings settings) {
    std::lock_guard lock(settingsMutex);
    current = std::move(settings);
}

std::string serviceEndpoint(const ServiceSettings& settings) {
    if (settings.serviceAddress.empty()) return {};
    std::string base = settings.serviceAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + std::string(kServicePath);
}

}  // namespace translate
