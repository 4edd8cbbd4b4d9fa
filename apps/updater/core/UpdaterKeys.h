// The names the update checker shares with the update site, the installer and its companion:
// record and key names of the version plists, tab identifiers and the settings keys. Stored
// files and the site use them byte for byte.
#pragma once

namespace updater {

// The two tabs of the main window.
inline constexpr const char* kCurrentVersionTabIdentifier = "CurrentVersion";
inline constexpr const char* kZelkoUpdateTabIdentifier = "ZelkoUpdate";

// The records of the installed and the server version plists, and their keys.
inline constexpr const char* kAppInfoKey = "Hesperon2016";
inline constexpr const char* kDicInfoKey = "Hesperon2016Dictionary";
inline constexpr const char* kProductVersionKey = "BundleVersion";
inline constexpr const char* kBuildNumberKey = "BuildNumber";
inline constexpr const char* kDetailsKey = "Details";
inline constexpr const char* kInstallerKey = "Installer";
inline constexpr const char* kInstallerPackageKey = "InstallerPackage";
inline constexpr const char* kUrlKey = "URL";
inline constexpr const char* kUrlPackageKey = "URLPackage";
// The package's SHA-256 as 64 hexadecimal digits, beside "URL" and "URLPackage": nothing is
// opened that does not match it.
inline constexpr const char* kDigestKey = "SHA256";
inline constexpr const char* kDigestPackageKey = "SHA256Package";

// Where the update site and its version plist are.
inline constexpr const char* kBaseURLDefine = "https://update.orvantide.example";
inline constexpr const char* kPathZelkoEiwa2011Updater = "/online/mac/Hesperon2016/Hesperon.plist";
// The version plist is a few hundred bytes: a reply far larger is no version plist, and is
// not read to its end.
inline constexpr long long kMaxVersionListBytes = 1LL << 20;
// The installed-version plist the installer writes.
inline constexpr const char* kZelkoEiwaPlist = "/Library/Application Support/Orvantide/Hesperon/Hesperon.plist";

// The settings dictionary shared with the companion, and its keys.
inline constexpr const char* kDaemonKey = "Daemon";
inline constexpr const char* kAutoCheckKey = "AutoCheck";
inline constexpr const char* kIntervalKey = "Interval";
inline constexpr const char* kLastUpdateKey = "LastUpdate";
inline constexpr const char* kLaunchKey = "Launch";
// The Info.plist key naming the companion's bundle in the updater's resources.
inline constexpr const char* kDaemonInfoKey = "Daemon";

// The interval a new installation checks at (the pop-up's second item).
inline constexpr int kDefaultInterval = 2;
// The interval only test mode offers.
inline constexpr int kTestInterval = 4;

}  // namespace updater
