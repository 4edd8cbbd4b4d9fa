// A display plug-in for the sample medical book (ID 0x1102), as the look-up panel loads one: it
// has the editor's book body converter write the entry and makes a whole page of it, with sound
// anchors of both kinds, a sound image and links back into the book. What it was asked goes
// to "calls.txt" in its cache folder.
#include "framework/bookdict/epwing/Epwing2Html000002bc_Mode.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Wraps the book body converter: folders and conversion go on to it, and the page is built around
// what it writes. Most calls are noted in the log for the tests. The address of the last
// conversion is kept, so that a data id can lead back to that entry.
class PagePlugin : public bookdict::QkedConverter {
public:
    PagePlugin() : converter_(PAGE_PLUGIN_RESOURCES) {}
    // Knows the single key "this", which the page's BYID link carries, and answers with the
    // address of the last conversion. For another key it leaves block and offset untouched.
    bool findHonbunID(const std::string& identifier, uint32_t& block, uint32_t& offset) override {
        note("find " + identifier);
        if (identifier != "this") return false;
        block = block_;
        offset = offset_;
        return true;
    }
    void setDictFolder(const std::string& folder) override { converter_.setDictFolder(folder); }
    void setCachesFolder(const std::string& folder) override {
        // The folder is set before the note is written, because the log lies in that folder.
        converter_.setCachesFolder(folder);
        note("caches " + folder);
    }
    bool openDBF(const std::string& path) override {
        note("database " + path);
        return true;
    }
    void setHeadFont(const PageFont& head, const PageFont& body, const PageFont& ref, uint32_t dicID) override {
        char line[160];
        // The test compares this line as text, so order and decimals must stay in step with it. Of
        // the body colour just the first part is written.
        std::snprintf(line, sizeof line, "fonts %g %.2f,%.2f,%.2f %.2f %.2f,%.2f,%.2f %x", head.size, head.color[0],
                      head.color[1], head.color[2], body.color[0], ref.color[0], ref.color[1], ref.color[2], dicID);
        note(line);
    }
    std::string epwing2HtmlBodydata(const uint8_t* body, uint32_t length, uint32_t block, uint32_t offset,
                                    bool continuous, void* engine, void* gai2Uni) override {
        note("convert " + std::to_string(block) + " " + std::to_string(offset));
        block_ = block;
        offset_ = offset;
        const std::string path =
            converter_.epwing2HtmlBodydata(body, length, block, offset, continuous, engine, gai2Uni);
        // Without a file from the converter there is nothing to wrap, and the empty path goes back
        // to the caller.
        if (path.empty()) return path;
        std::string fragment;
        {
            // Read in its own block so that the file is closed before it is opened again below and
            // emptied.
            std::ifstream in(path, std::ios::binary);
            fragment.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        char self[64];
        // The form the page helpers read back: block 26 and offset 4 give
        // "qked.addr=0000001a:0004".
        std::snprintf(self, sizeof self, "qked.addr=%08x:%04x", block, offset);
        // The fragment's bytes are copied unchanged between plain ASCII parts, so the page keeps
        // the converter's encoding.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
               "<link rel=\"stylesheet\" type=\"text/css\" href=\"epwing2html.css\"></head><body>"
            << fragment
            << "<div class=\"contents\"><a href=\"qked.sond=00000001:0002\">PLAINSOUND</a>"
               "<img src=\"sound.png\" border=\"0\" class=\"img_hinshi\">"
               "<a class=\"lLink\" href=\"qked.sond=00000003:0004\">LINKEDWORD</a><br>"
               "<a href=\""
            << self << "\">AGAIN</a> <a href=\"qked.dataid=this\">BYID</a></div></body></html>";
        return path;
    }

private:
    void note(const std::string& line) const {
        // Opened and closed for each line, so a test can read the log at any time.
        std::ofstream(converter_.cachesFolder() / "calls.txt", std::ios::app) << line << '\n';
    }
    Epwing2Html000002bc_Mode converter_;
    uint32_t block_ = 0, offset_ = 0;
};

}  // namespace

// C linkage keeps the name unmangled, so it can be found by text in the loaded library; it ends in
// the dictionary's ID, 00001102. The object made by new passes to the caller.
extern "C" bookdict::QkedConverter* Epwing2Html00001102() { return new PagePlugin; }
