// The configuration step before every job: the installation's path property list, the
// caller's translation style and the registered technical dictionaries become engine options
// and open dictionaries, in the order that sets their priority.
#pragma once

#include "platform/PropertyList.h"

#include <optional>
#include <string>

// Fixed installation paths; they resolve under the installation root.
inline constexpr const char* medicalPathRef = "/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist";
inline constexpr const char* zelkoPathRef = "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoPath.plist";
inline constexpr const char* trInfoPath = "/Library/Application Support/Orvantide/QKDictionary/TRInfo.plist";

// Creates the job's facade, reads the configuration and opens the dictionaries; records in
// the result which dictionary got which id and which style is in use. False (after printing
// why) when the engine cannot run. `styleId` -1: the style plist's selection decides.
bool preTranslation(const std::optional<std::string>& stylePlistPath, int styleId,
                    const std::optional<std::string>& appletKey);

// The property list in the file, or nothing when it cannot be read or parsed.
std::optional<platform::PlistValue> qkcPlistFromXMLFile(const std::string& path);
// 0 when the XML form could be written to the file, else an error code.
int qkcPlistToXMLFile(const platform::PlistValue& plist, const std::string& path);
// At most 1023 bytes of UTF-8, cut behind the last whole character that fits.
std::string qkcCFStringToUTF8string(const std::string& text);
// The current user's home folder, or nothing when it cannot be found.
std::optional<std::string> qkcUserFolderCreateCopy();
