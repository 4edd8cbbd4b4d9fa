// A display plug-in for the book with ID 0x1102, as the plug-in tests load it.
#include "framework/bookdict/QkedModule.h"

namespace {
class TestConverter : public bookdict::QkedConverter {
public:
    bool findHonbunID(const std::string& identifier, uint32_t& block, uint32_t& offset) override {
        block = uint32_t(identifier.size());
        offset = 7;
        return true;
    }
    void setDictFolder(const std::string&) override {}
    void setCachesFolder(const std::string&) override {}
    bool openDBF(const std::string&) override { return true; }
    std::string epwing2HtmlBodydata(const uint8_t*, uint32_t, uint32_t, uint32_t, bool, void*, void*) override {
        return {};
    }
};
}  // namespace

extern "C" bookdict::QkedConverter* Epwing2Html00001102() { return new TestConverter; }
