// Turns the entry bodies of the medical book 0x2BC into HTML files in a cache folder, with the
// book's figures and drawn external characters written as image files beside them.
//
// A body is a run of 16-bit big-endian units: JIS X 0208 characters, the book's own characters
// (0xA121 and above) and 0x1Fxx control codes with their parameter words. The page is written
// in one pass straight into a Shift-JIS buffer of 512 KB; every read of the body, parameters
// included, stays inside the length the caller gives, and the page is cut where the buffer's
// margin begins (the closing tags still fit behind it).
//
//   Epwing2Html000002bc_Mode converter;          // the resources staged with the editor
//   converter.setCachesFolder(cache);            // prepares img, gai, snd and the copies
//   std::string page = converter.epwing2HtmlBodydata(body, length, block, offset, false, book, table);
//
// Two new entries in a row go to "body1.html" and "body0.html" in turn (the counter is shared by
// the process), so a page on display is never the one being rewritten; a continuation is
// appended to the current one. Main thread only.
#pragma once

#include "framework/bookdict/QkedModule.h"
#include "framework/bookdict/SDicAPI.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bookdict {
class Gai2Uni;
}

class Epwing2Html000002bc_Mode : public bookdict::QkedConverter {
public:
    static constexpr int kLenSJIS = 524288;
    static constexpr int kLenSJISMargin = 523264;

    // `resourceFolder` holds what is copied into each cache folder: plain files, and the folders
    // "MetaH" (pages) and "MetaG" (pictures).
    explicit Epwing2Html000002bc_Mode(std::filesystem::path resourceFolder = defaultResourceFolder());
    ~Epwing2Html000002bc_Mode() override;
    Epwing2Html000002bc_Mode(const Epwing2Html000002bc_Mode&) = delete;
    Epwing2Html000002bc_Mode& operator=(const Epwing2Html000002bc_Mode&) = delete;

    // "<application>/../Resources/Epwing2Html000002bc", where the editor's bundle keeps them.
    static std::filesystem::path defaultResourceFolder();

    void setDictFolder(const std::string& folder) override { dictFolder_ = folder; }
    // Keeps the folder and prepares it: empty "img", "gai" and "snd" folders, the resources
    // copied in (an existing file is kept), "MetaH" items as "<name>.html", "MetaG" items as
    // "<name>.gif". File errors are not reported.
    void setCachesFolder(const std::string& folder) override;
    // The look-up panel's database call: this converter has none.
    bool openDBF(const std::string&) override { return false; }

    // The path of the HTML file, or empty when there is no body. `engine` is the open book
    // (may be null: no figures, no drawn characters, no stepping back), `gai2Uni` its
    // character table (a bookdict::Gai2Uni, may be null).
    std::string epwing2HtmlBodydata(const uint8_t* body, uint32_t length, uint32_t block, uint32_t offset,
                                    bool continuous, void* engine, void* gai2Uni) override;

    // The figure whose reference code starts at `code` (with `available` bytes of body from
    // there): written to "img/%03x%04x%04x%04x.png" of the cache folder; its relative name, or
    // nothing when the book gives no picture.
    std::optional<std::string> createZuban(const uint8_t* code, std::size_t available, uint32_t block,
                                           uint32_t offset, uint32_t sub);
    // Writes the bytes to the path.
    static bool createConvertPngDataFromBmpRle(const uint8_t* data, std::size_t length,
                                               const std::filesystem::path& path);

    const std::string& dictFolder() const { return dictFolder_; }
    const std::filesystem::path& cachesFolder() const { return cachesFolder_; }
    unsigned long dicID() const { return dicID_; }
    int imageWidth() const { return imageWidth_; }
    // The process-wide page counter (0 or 1) and page path.
    static int fileCounter();
    static const std::string& currentFile();

private:
    struct Run;
    void convert(Run& run);
    void appendCharacterImage(Run& run, uint16_t code);
    void appendFigure(Run& run, std::size_t p, std::size_t address, const char* tailFormat);
    void indent(Run& run, uint16_t level);
    // True when the newline takes the one directly behind it too.
    bool newline(Run& run, std::size_t p);
    std::string drawGaiji(uint16_t code, bool wide);
    bool readyMadePage(uint32_t block, uint32_t offset);
    bool writePage(bool append) const;

    std::filesystem::path resourceFolder_;
    SDICHANDLE enginePtr_ = nullptr;
    unsigned long dicID_ = 0;
    std::string dictFolder_;
    std::filesystem::path cachesFolder_, imagesFolder_, gaijisFolder_, soundsFolder_;
    const bookdict::Gai2Uni* gai2uni_ = nullptr;
    std::vector<char> bufSJIS_;
    std::size_t used_ = 0;
    int imageWidth_ = 0;
    bool isIcon_ = false;
};

// The pixel width of the image in a BMP, PNG or GIF file; 0 for anything else.
int imageFileWidth(const std::filesystem::path& file);
