// Where the framework's own resources live, its localized strings, and the identifier of the
// application that loaded it.
#pragma once

#include <QString>

// Fixed installation folder of the framework's resources.
inline constexpr const char* kHesperonResourcesPath = "/Library/Frameworks/Hesperon.framework/Resources";

// The local path of a resource file of the framework (which may not exist).
QString hesperonResourcePath(const QString& fileName);

// The framework's text for a key of its string table "Localizable.plist"; a null string when
// the table or the key is missing.
QString hesperonLocalizedString(const QString& key);
// The same, or the key itself where the table has no text for it: what an alert shows.
QString hesperonLocalizedStringOrKey(const QString& key);

// The reverse-domain identifier of the running application: the application's organisation
// domain reversed and its name when it has set both, else "jp.orvantide." and the program's
// file name.
QString hesperonMainBundleIdentifier();

// The suite maker's reverse-domain identifier.
inline constexpr const char* kOrvantideMakerIdentifier = "jp.orvantide";
