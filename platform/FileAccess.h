// Who may read a file the suite writes whole, through a temporary file that replaces it
// (ReplacingFile.h).
#pragma once

#include <filesystem>
#include <vector>

namespace platform {

class PlistValue;

// A shared file is made as the user's umask says (documents, styles, results), or keeps the
// mode of the file it replaces. A private file (settings, requests that carry the user's text,
// registry entries) is the user's alone: 0600, whatever the mask or the mode of the file it
// replaces.
enum class FileAccess { Shared, Private };

// writePlistFile (PropertyList.h) for a file of the given access; the other writes a shared one.
void writePlistFile(const std::filesystem::path& file, const PlistValue& value, FileAccess access);

// A save killed on its way leaves its temporary file beside the target: "<target name>."
// followed by six letters or digits (the suite's writers and Qt's saving files alike; six
// small letters, which may be a word the user chose, are left alone). Removes those of each
// target that are regular files of this user and that no live process holds open (a save
// under way holds its file until it has its name); answers how many went. Applications call
// it at start for the files they save, and the editor for a document it opens.
int removeStaleTemporaries(const std::vector<std::filesystem::path>& targets);

}  // namespace platform
