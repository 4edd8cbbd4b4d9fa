// Who may read a file the suite writes whole, through a temporary file that replaces it
// (ReplacingFile.h).
#pragma once

#include <filesystem>

namespace platform {

class PlistValue;

// A shared file is made as the user's umask says (documents, styles, results), or keeps the
// mode of the file it replaces. A private file (settings, requests that carry the user's text,
// registry entries) is the user's alone: 0600, whatever the mask or the mode of the file it
// replaces.
enum class FileAccess { Shared, Private };

// writePlistFile (PropertyList.h) for a file of the given access; the other writes a shared one.
void writePlistFile(const std::filesystem::path& file, const PlistValue& value, FileAccess access);

}  // namespace platform
