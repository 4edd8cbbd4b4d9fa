/*
 * Copies the folders of the listed books into the temporary application's resources. It works in
 * two passes: the first turns the property list into checked name and folder pairs and throws at
 * the first bad entry, the second replaces one copy after another. A failure in the second pass
 * throws as well, and copies finished by then stay in place.
 */
#include "outside/dictbrowser/BookPreparation.h"

#include "platform/PropertyList.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace dictbrowser {

namespace {

struct Source {
    std::string name;
    fs::path folder;
};

// The copy's folder name: the book folder's own name, which must be a plain name.
std::string copyName(const fs::path& folder) {
    const std::string name = folder.filename().string();
    // A root or an empty path has no folder name: the Path "/catalog" has the parent "/" and is
    // refused, while "/books/Med/catalog" gives ".Med".
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw std::runtime_error("unusable book folder " + folder.string());
    return "." + name;
}

}  // namespace

std::vector<PreparedBook> prepareBooks(const fs::path& list, const fs::path& temporaryQKED) {
    const auto refuse = [&list](const std::string& why) {
        return std::runtime_error(list.string() + ": " + why);
    };
    const auto plist = platform::tryReadPlistFile(list);
    if (!plist || !plist->isArray()) throw refuse("not a list of books");

    // Everything is checked before anything is copied.
    std::vector<Source> sources;
    for (const platform::PlistValue& entry : plist->array()) {
        if (!entry.isDict()) throw refuse("an entry is not a dictionary");
        const auto name = entry.stringAt("Name");
        const auto path = entry.stringAt("Path");
        if (!name || !path || name->empty()) throw refuse("an entry lacks its Name or Path");
        const fs::path catalog(*path);
        if (!catalog.is_absolute()) throw refuse("the Path of " + *name + " is not absolute");
        std::error_code error;
        if (!fs::is_directory(catalog.parent_path(), error))
            throw refuse("the book folder of " + *name + " is missing");
        // Called only for its exception, so that an unusable folder name is found before the
        // copying starts.
        copyName(catalog.parent_path());
        sources.push_back({*name, catalog.parent_path()});
    }

    const fs::path resources = temporaryQKED / "UserData.app" / "Contents" / "Resources";
    std::vector<PreparedBook> prepared;
    for (const Source& source : sources) {
        const fs::path copy = resources / copyName(source.folder);
        std::error_code error;
        // The old copy goes first, or files since removed from the book would linger in the new
        // one.
        fs::remove_all(copy, error);
        fs::create_directories(copy, error);
        if (error) throw std::runtime_error("cannot make " + copy.string() + ": " + error.message());
        fs::copy(source.folder, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) throw std::runtime_error("cannot copy " + source.folder.string() + ": " + error.message());
        prepared.push_back({source.name, copy});
    }
    return prepared;
}

}  // namespace dictbrowser
