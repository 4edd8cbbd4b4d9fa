/*
 * Keeps open dictionaries reachable by name and by ID, along with a Gai2Uni table per name.
 * setEngine fills both indexes and clearEngine empties them and closes the handle. initGai2Uni
 * takes the ID from the engine registered under the name, so setEngine should come first.
 */
#include "framework/bookdict/EngineDictionary.h"

#include "platform/Paths.h"

#include <cstdio>
#include <iostream>

namespace bookdict {

EngineDictionary::EngineDictionary()
    : pluginsFolder_(platform::resolveInstallPath("/Applications/Hesperon.localized/Contents/PlugIns")) {}

// Pads to eight lower-case hex digits, so 0x1A2B gives "00001a2b". Bundle folder names use the
// same form.
std::string EngineDictionary::idKey(uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(id));
    return buf;
}

void EngineDictionary::setEngine(SDICHANDLE handle, const std::string& name) {
    engines_[name] = handle;
    ids_[idKey(SDicGetDicID(handle))] = handle;
}

void EngineDictionary::clearEngine(SDICHANDLE handle, const std::string& name) {
    engines_.erase(name);
    if (handle) {
        // The ID has to be read before the handle is closed.
        ids_.erase(idKey(SDicGetDicID(handle)));
        SDicCloseDictionary(handle);
    }
}

SDICHANDLE EngineDictionary::engine(const std::string& name) const {
    auto it = engines_.find(name);
    return it == engines_.end() ? nullptr : it->second;
}

SDICHANDLE EngineDictionary::engineWithDicID(uint32_t id) const {
    auto it = ids_.find(idKey(id));
    return it == ids_.end() ? nullptr : it->second;
}

std::string EngineDictionary::dictName(uint32_t id) const {
    SDICHANDLE h = engineWithDicID(id);
    if (!h) return {};
    for (const auto& [name, handle] : engines_)
        if (handle == h) return name;
    return {};
}

const std::any* EngineDictionary::sound(const std::string& key) const {
    auto it = sounds_.find(key);
    return it == sounds_.end() ? nullptr : &it->second;
}

void EngineDictionary::setGai2Uni(std::unique_ptr<Gai2Uni> table, const std::string& name) {
    tables_[name] = std::move(table);
}

void EngineDictionary::initGai2Uni(const std::filesystem::path& catalogPath, const std::string& name) {
    // An existing table is kept. clearEngine doesn't remove it, so a name registered again reuses
    // it.
    if (tables_.count(name)) return;
    SDICHANDLE h = engine(name);
    uint32_t id = h ? SDicGetDicID(h) : 0;
    auto file = pluginsFolder_ / ("Bundle" + idKey(id) + ".plugin") / "Contents" / "Resources" /
                (catalogPath.stem().string() + ".UNI");
    // Falls back to a .UNI file beside the catalog when the plug-in bundle has none.
    if (!std::filesystem::exists(file)) {
        auto p = catalogPath;
        file = p.replace_extension().string() + ".UNI";
    }
    auto table = std::make_unique<Gai2Uni>();
    table->initUniPath(file);
    tables_[name] = std::move(table);
}

// The pointer is borrowed and lasts only until the table is replaced or removed.
Gai2Uni* EngineDictionary::gai2Uni(const std::string& name) const {
    auto it = tables_.find(name);
    return it == tables_.end() ? nullptr : it->second.get();
}

Gai2Uni* EngineDictionary::gai2UniForEngine(SDICHANDLE handle) const {
    for (const auto& [name, h] : engines_)
        if (h == handle)
            if (auto* t = gai2Uni(name)) return t;
    std::cerr << "Error gai2Uni\n";
    return nullptr;
}

// Only empties the maps; closing handles is left to clearEngine.
void EngineDictionary::removeAllObjects() {
    engines_.clear();
    ids_.clear();
    tables_.clear();
    sounds_.clear();
}

}  // namespace bookdict
