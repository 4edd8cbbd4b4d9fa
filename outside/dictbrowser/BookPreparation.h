// The browser's preparation tool: reads the list of books to prepare ("dl.plist", an array of
// book entries with "Name" and "Path", the catalog's path) and leaves a copy of each book's
// folder in the temporary QKED folder, where the look-up panel's book manager opens them:
// "<temporary QKED>/UserData.app/Contents/Resources/.<book folder name>/".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dictbrowser {

struct PreparedBook {
    std::string name;
    std::filesystem::path copy;  // the folder made
};

// Prepares every book of the list into `temporaryQKED`. A list that is not an array of entries
// each with a "Name" and an absolute "Path" is refused whole: nothing is copied and the error
// names the list. Throws std::runtime_error.
std::vector<PreparedBook> prepareBooks(const std::filesystem::path& list, const std::filesystem::path& temporaryQKED);

}  // namespace dictbrowser
