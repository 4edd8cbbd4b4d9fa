// The registry of one book manager's open books: handles by display name and by dictionary ID,
// each book's special-character table, and stored sounds.
#pragma once

#include "framework/bookdict/Gai2Uni.h"
#include "framework/bookdict/SDicAPI.h"

#include <any>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bookdict {

class EngineDictionary {
public:
    EngineDictionary();

    // Registers the handle under the name and under its dictionary ID (the last one wins).
    void setEngine(SDICHANDLE handle, const std::string& name);
    // Forgets the name and the handle's ID, then closes the book.
    void clearEngine(SDICHANDLE handle, const std::string& name);
    SDICHANDLE engine(const std::string& name) const;
    SDICHANDLE engineWithDicID(uint32_t id) const;
    // The first name registered with that ID's handle; empty when none.
    std::string dictName(uint32_t id) const;

    void setSound(std::any sound, const std::string& key) { sounds_[key] = std::move(sound); }
    const std::any* sound(const std::string& key) const;

    void setGai2Uni(std::unique_ptr<Gai2Uni> table, const std::string& name);
    // Reads the table of the book registered under the name, once: the application's built-in
    // plug-in copy when there is one, else the catalog path with ".UNI" in place of its extension.
    void initGai2Uni(const std::filesystem::path& catalogPath, const std::string& name);
    Gai2Uni* gai2Uni(const std::string& name) const;
    // Logs "Error gai2Uni" and answers null when the handle has no table.
    Gai2Uni* gai2UniForEngine(SDICHANDLE handle) const;

    // Books are not closed.
    void removeAllObjects();

    const std::map<std::string, SDICHANDLE>& engineDictionary() const { return engines_; }
    const std::map<std::string, std::unique_ptr<Gai2Uni>>& unicodeDictionary() const { return tables_; }

    // Folder of the application's built-in plug-ins (where a book's own table may lie).
    void setPluginsFolder(std::filesystem::path folder) { pluginsFolder_ = std::move(folder); }

    static std::string idKey(uint32_t id);

private:
    std::map<std::string, SDICHANDLE> engines_;
    std::map<std::string, SDICHANDLE> ids_;
    std::map<std::string, std::unique_ptr<Gai2Uni>> tables_;
    std::map<std::string, std::any> sounds_;
    std::filesystem::path pluginsFolder_;
};

}  // namespace bookdict
