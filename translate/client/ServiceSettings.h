// Where the translation web service lives and how long to wait for it.
//
// The address and the installation's account value are settings of the installation, read from
// one property list; nothing about the service is built into the client. Programs (and tests)
// may replace the process-wide settings before they make their first client object.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace translate {

// The service's path on its host; the host itself comes from the settings.
inline constexpr std::string_view kServicePath = "/Ombrix/Med201602/Service.asmx";

// The installation-wide settings file.
inline constexpr std::string_view kServiceSettingsFile =
    "/Library/Application Support/Orvantide/Hesperon/TranslationService.plist";

struct ServiceSettings {
    // "ServiceAddress": scheme, host and optional port of the service, e.g. "https://host".
    // HTTPS is required except for a service on this machine (loopback).
    std::string serviceAddress;
    // "Account": the installation's account value, handed to the clients' initSK. Never logged.
    std::string account;
    // "SiteURL": the maker's web site. The connection test asks the service itself.
    std::string siteURL;
    // "CAFile": a bundle of trusted certificates in place of the system's (optional).
    std::string caFile;
    // "Timeout" and "ConnectTimeout", in seconds: no request waits longer than these.
    long timeoutSeconds = 60;
    long connectTimeoutSeconds = 15;
    // The largest reply taken from the service or the site: a longer one is no reply, rather
    // than memory without end.
    std::size_t maxReplyBytes = std::size_t(256) << 20;
};

// Reads a settings file; missing keys keep their defaults. A missing or unreadable file gives
// the defaults (no address: every request then ends as "no reply").
ServiceSettings readServiceSettings(const std::filesystem::path& file);

// The process-wide settings: read once from the installation's settings file unless a program
// set its own.
ServiceSettings serviceSettings();
void setServiceSettings(ServiceSettings settings);

// The service's endpoint under the given settings ("" when no address is set).
std::string serviceEndpoint(const ServiceSettings& settings);

}  // namespace translate
