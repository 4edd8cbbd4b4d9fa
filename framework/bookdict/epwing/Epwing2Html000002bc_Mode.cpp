/*
 * Turns the body bytes of an EPWING entry into a Shift-JIS HTML page on disk and hands back the
 * page's path. The conversion picks the output file, may step back to an earlier entry, then walks
 * the body in two-byte units and gathers markup in one bounded buffer that is written at the end.
 * Figures and special characters come from the book engine as image files below the caches folder,
 * so that folder has to be set before converting. The page path and its counter belong to the
 * process, while the buffer, the icon flag and the last image width belong to the converter and
 * carry over between calls.
 */
#include "framework/bookdict/epwing/Epwing2Html000002bc_Mode.h"

#include "framework/bookdict/BitmapColor.h"
#include "framework/bookdict/Gai2Uni.h"
#include "framework/bookdict/JapaneseCode.h"
#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Shared by every converter of the process: two new entries in a row never share a file.
int gFileCounter = 0;
// Path of the page named last. A continuous conversion appends to it, whichever converter named
// it.
std::string gHtmlFile;

// Stops inside the src attribute: appendCharacterImage adds the file name and then the closing
// class part.
constexpr const char* kCharacterImage = "<img src=\"dummy.gif\" class=\"img_dummy\"><img src=\"";
constexpr const char* kLinkStart = "<a href=\"qked.addr=";
// Holds the room for an address that is known only at the link's end code. Its length must equal
// what "%08lx:%04lx" prints, 8 + 1 + 4 = 13 characters, because the address is copied over it in
// place.
constexpr const char* kPlaceholder = "OOOOOOOO:BBBB";
constexpr std::size_t kPlaceholderLength = 13;
// Stands in ready-made pages where readyMadePage puts the dictionary folder.
constexpr const char* kDicPathPlaceholder = "&QKDICTITLE_DIC_PATH;";
// Longest run of bookkeeping a step back may take: a book whose previous-entry answers go round
// in circles must not hang the editor.
constexpr int kMaxStepsBack = 4096;

// For engine results that are released with free: entry bodies, captions and glyph bitmaps.
// Picture data goes through ArrayFreer instead, and the two must not be swapped.
struct Freer {
    void operator()(void* p) const { std::free(p); }
};
struct ArrayFreer {
    void operator()(uint8_t* p) const { SDicFreeArray(p); }
};

// Reads a big-endian unit, so bytes 1F 09 give 0x1F09. Past the end it gives 0, which equals no
// control code, so callers can look ahead without a bounds check of their own.
uint16_t unitAt(const uint8_t* body, std::size_t length, std::size_t p) {
    return p + 1 < length ? uint16_t(body[p] << 8 | body[p + 1]) : 0;
}

// The arguments arrive as unsigned long, so a format has to use the l length modifier, as in
// %04lx. Text beyond 63 characters is cut.
std::string format(const char* f, unsigned long a, unsigned long b = 0, unsigned long c = 0, unsigned long d = 0) {
    char text[64];
    std::snprintf(text, sizeof text, f, a, b, c, d);
    return text;
}

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Replaces the file whole, through a new file renamed over it.
bool writeAtomically(const fs::path& path, const char* data, std::size_t length) {
    // The temporary file lies in the target's own folder, which keeps the rename within one file
    // system. mkstemp fills the X marks in `name`, so the later calls use `name` and not `temp`.
    const fs::path temp = path.string() + ".XXXXXX";
    std::string name = temp.string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < length) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`. An error or a
        // zero result leaves `done` short, which counts as a failure below.
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    const bool written = done == length;
    ::close(fd);
    std::error_code ec;
    // The rename waits for a complete file; until then the old page stays as it was, and a failure
    // removes just the temporary file.
    if (written) fs::rename(name, path, ec);
    if (!written || ec) {
        fs::remove(name, ec);
        return false;
    }
    return true;
}

// The Shift-JIS code of a JIS X 0208 code; 0 for a code outside the 94 x 94 square.
unsigned jisToSjis(uint16_t jis) {
    const unsigned hi = jis >> 8, lo = jis & 0xFF;
    if (hi < 0x21 || hi > 0x7E || lo < 0x21 || lo > 0x7E) return 0;
    return bookdict::__mbcjistojms(jis);
}

// Copies a folder's items with the suffix added to their names: 2-4 with ".html" becomes 2-4.html,
// the form readyMadePage looks up. Targets that exist are kept. The increment sets `ec` anew, so a
// failed copy does not end the walk.
void copyFolderItems(const fs::path& from, const fs::path& to, const std::string& suffix) {
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / (it->path().filename().string() + suffix);
        if (fs::exists(target, ec)) continue;
        if (it->is_directory(ec)) fs::copy(it->path(), target, fs::copy_options::recursive, ec);
        else fs::copy_file(it->path(), target, ec);
    }
}

}  // namespace

// The state of one conversion.
struct Epwing2Html000002bc_Mode::Run {
    // Borrowed: points into the caller's bytes or into the earlier entry's body, which must
    // outlive the run.
    const uint8_t* body = nullptr;
    std::size_t length = 0;
    // Book address of the first body byte; the anchors for indent codes are counted from it.
    uint32_t block = 0, offset = 0;
    bool newEntry = true;
    // True from the start of a new entry up to its first newline. It selects the headword's
    // classes and lets 0x1F41 open the headword block.
    bool headword = true;
    // While false, characters and special characters are passed over, but control codes still take
    // effect.
    bool shown = true;
    bool wide = true;
    // What the codes ask for, kept apart from the tags really written (boldOpen, italicOpen). The
    // main loop brings the two into line just before the next visible character.
    int emphasis = 0, bold = 0, italic = 0;
    bool boldOpen = false, italicOpen = false;
    int level = 0;
    // Set when level 13 follows level 0 or 2 of a new entry; it keeps the next indent from closing
    // a div.
    bool level13Block = false;
    bool indent2Open = false, contentsOpen = false, greyOpen = false;
    std::optional<std::size_t> linkAt;  // where the open link's placeholder stands
    // Kind given by the latest 0x1FE0, so that 0x1FE1, which has no parameter, knows which count
    // to lower.
    int decoration = 0;
    bool full = false;

    // The output, bounded: the page stops at the margin; what closes it may use the rest.
    std::vector<char>* out = nullptr;
    // Points at the converter's own counter, so link positions taken from used_ and the text added
    // here agree.
    std::size_t* used = nullptr;
    std::size_t limit = kLenSJISMargin;
    // A piece that would pass the limit is left out whole, so no character is cut in two.
    void add(std::string_view text) {
        // Once a piece has been refused, shorter ones that would still fit are refused too;
        // otherwise the page would go on with a gap in it.
        if (full) return;
        if (*used + text.size() > limit) {
            full = true;
            return;
        }
        std::memcpy(out->data() + *used, text.data(), text.size());
        *used += text.size();
        if (*used == limit) full = true;
    }
    // Needed before a closing div, so that no bold or italic tag reaches across it. The wanted
    // counts stay untouched, and the next visible character opens the tags again on the other
    // side.
    void closeBoldItalic() {
        if (italicOpen) add("</i>");
        if (boldOpen) add("</b>");
        italicOpen = boldOpen = false;
    }
    uint16_t unit(std::size_t p) const { return unitAt(body, length, p); }
    bool has(std::size_t p, std::size_t bytes) const { return p + bytes <= length; }
};

// The buffer gets its full size once; Run::add copies into it by position and does not enlarge it.
Epwing2Html000002bc_Mode::Epwing2Html000002bc_Mode(fs::path resourceFolder)
    : resourceFolder_(std::move(resourceFolder)), bufSJIS_(kLenSJIS) {}

Epwing2Html000002bc_Mode::~Epwing2Html000002bc_Mode() = default;

// Goes two levels up from the running program: /a/bin/x gives /a/Resources/Epwing2Html000002bc.
fs::path Epwing2Html000002bc_Mode::defaultResourceFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "Resources" / "Epwing2Html000002bc";
}

int Epwing2Html000002bc_Mode::fileCounter() { return gFileCounter; }
const std::string& Epwing2Html000002bc_Mode::currentFile() { return gHtmlFile; }

// Prepares the folder that pages and their relative image links live in. The three image folders
// are emptied, so pages written there earlier lose the pictures they refer to, while resource
// files already present are kept.
void Epwing2Html000002bc_Mode::setCachesFolder(const std::string& folder) {
    cachesFolder_ = folder;
    imagesFolder_ = cachesFolder_ / "img";
    gaijisFolder_ = cachesFolder_ / "gai";
    soundsFolder_ = cachesFolder_ / "snd";
    std::error_code ec;
    for (const fs::path& made : {imagesFolder_, gaijisFolder_, soundsFolder_}) {
        fs::create_directories(made, ec);
        for (fs::directory_iterator it(made, ec), end; !ec && it != end; it.increment(ec)) {
            // Has its own error code, so an item that cannot be removed does not end the walk over
            // the folder.
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
        }
        ec.clear();
    }
    for (fs::directory_iterator it(resourceFolder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // These two are left out here because their items go directly into the caches folder, with
        // a suffix, further down.
        if (name == "MetaH" || name == "MetaG") continue;
        const fs::path target = cachesFolder_ / name;
        std::error_code copyError;
        if (fs::exists(target, copyError)) continue;
        if (it->is_directory(copyError)) fs::copy(it->path(), target, fs::copy_options::recursive, copyError);
        else fs::copy_file(it->path(), target, copyError);
    }
    copyFolderItems(resourceFolder_ / "MetaH", cachesFolder_, ".html");
    copyFolderItems(resourceFolder_ / "MetaG", cachesFolder_, ".gif");
}

// Gives an empty string for a missing or empty body, otherwise the page's path, even when writing
// failed and was reported on the error stream. The engine and table pointers are borrowed and kept
// for the helpers. Without an engine there is no stepping back and no drawn picture.
std::string Epwing2Html000002bc_Mode::epwing2HtmlBodydata(const uint8_t* body, uint32_t length, uint32_t block,
                                                          uint32_t offset, bool continuous, void* engine,
                                                          void* gai2Uni) {
    if (!body || length == 0) return {};
    enginePtr_ = static_cast<SDICHANDLE>(engine);
    gai2uni_ = static_cast<const bookdict::Gai2Uni*>(gai2Uni);
    if (enginePtr_) dicID_ = SDicGetDicID(enginePtr_);

    // New entries alternate between two files: the counter starts at 0, so the first goes to
    // body1.html, the next to body0.html. A continuation keeps the current file and names one only
    // if there is none yet.
    if (!continuous || gHtmlFile.empty()) {
        if (!continuous) gFileCounter = (gFileCounter + 1) % 2;
        gHtmlFile = (cachesFolder_ / ("body" + std::to_string(gFileCounter) + ".html")).string();
    }

    // An entry that only continues the one before it (indent 9999) is shown from that one.
    std::unique_ptr<char, Freer> earlier;
    // Addresses 2:2 and 2:4 are looked up as finished pages, so an entry asked for there is not
    // stepped back from.
    const auto readyMade = [](uint32_t b, uint32_t o) { return b == 2 && (o == 2 || o == 4); };
    if (!continuous && enginePtr_ && !readyMade(block, offset) &&
        !(length >= 4 && unitAt(body, length, 0) == 0x1F09 && unitAt(body, length, 2) == 0x0001)) {
        // Walks back while the body opens with 0x1F09 0x9999. If the engine has no previous entry
        // or no body for it, the last body loaded is the one converted.
        for (int step = 0; step < kMaxStepsBack && length >= 4 && unitAt(body, length, 0) == 0x1F09 &&
                           unitAt(body, length, 2) == 0x9999;
             ++step) {
            SDICADDRESS from{block, offset}, previous{};
            if (SDicGetPrevEntryAddress(enginePtr_, &from, &previous) != 0) break;
            char* data = nullptr;
            uint32_t size = 0;
            if (SDicGetBodyData(enginePtr_, &previous, &data, &size) != 0 || !data) {
                std::free(data);
                break;
            }
            // Frees the body of the step before, so `body` has to be set anew at once. The owner
            // is declared outside the loop because the conversion still reads these bytes.
            earlier.reset(data);
            body = reinterpret_cast<const uint8_t*>(data);
            length = size;
            block = previous.dwBlock;
            offset = previous.dwOffset;
        }
    }

    // Tested after the walk, since a step back may have landed on one of these addresses. If no
    // finished page is found, the body is converted like any other.
    if (readyMade(block, offset) && readyMadePage(block, offset)) return gHtmlFile;

    used_ = 0;
    Run run;
    run.out = &bufSJIS_;
    run.used = &used_;
    run.body = body;
    run.length = length;
    run.block = block;
    run.offset = offset;
    run.newEntry = !continuous;
    run.headword = !continuous;
    // Possible only after a step back, as an empty body from the caller has already been turned
    // away.
    if (length == 0) {
        run.add("<br>");
    } else {
        convert(run);
        // The closing tags may use the room behind the margin.
        run.full = false;
        // Text stopped at kLenSJISMargin; raising the limit to the buffer's full size lets the
        // closing tags in even when the page was cut there.
        run.limit = kLenSJIS;
        run.add("<br>");
        if (run.level != 0) {
            run.closeBoldItalic();
            run.add("</div>\n");
        }
        if (run.contentsOpen) {
            run.closeBoldItalic();
            run.add("</div>\n");
        }
    }
    if (!writePage(continuous)) std::cerr << "HTML write error " << gHtmlFile << '\n';
    return gHtmlFile;
}

// Copies a finished page, 2-4.html for block 2 and offset 4, over the current page. False means
// that there is no such file or it could not be read, and the caller then converts the body.
bool Epwing2Html000002bc_Mode::readyMadePage(uint32_t block, uint32_t offset) {
    const fs::path page = cachesFolder_ / (std::to_string(block) + "-" + std::to_string(offset) + ".html");
    std::string text;
    std::error_code ec;
    if (!fs::is_regular_file(page, ec) || !readFile(page, text)) return false;
    // The page is handled as bytes, so the UTF-8 folder name is first brought into the Mac
    // Japanese encoding.
    const std::string folder =
        platform::macjapanese::fromUtf8(dictFolder_, platform::macjapanese::OnError::Replace).bytes;
    const std::string_view placeholder(kDicPathPlaceholder);
    // The search resumes behind the inserted folder, so a folder name that contains the
    // placeholder itself cannot keep the loop going.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + folder.size()))
        text.replace(at, placeholder.size(), folder);
    if (!writeAtomically(gHtmlFile, text.data(), text.size())) std::cerr << "HTML write error " << gHtmlFile << '\n';
    return true;
}

// A new page replaces the file whole, while a continuation goes to the end of what is already
// there.
bool Epwing2Html000002bc_Mode::writePage(bool append) const {
    if (!append) return writeAtomically(gHtmlFile, bufSJIS_.data(), used_);
    std::ofstream out(gHtmlFile, std::ios::binary | std::ios::app);
    out.write(bufSJIS_.data(), std::streamsize(used_));
    return bool(out);
}

// Sorts units by value: from 0xA121 special characters, from 0x2121 ordinary JIS characters, and
// below that control codes led by 0x1F. The higher range must be tested first, since it also
// passes the second test. Steps are even, which keeps the units aligned, and an odd last byte is
// ignored.
void Epwing2Html000002bc_Mode::convert(Run& run) {
    std::size_t p = 0;
    while (p + 1 < run.length && !run.full) {
        const uint16_t c = run.unit(p);
        if (c >= 0xA121) {
            if (run.shown) appendCharacterImage(run, c);
            p += 2;
            continue;
        }
        if (c >= 0x2121) {
            if (run.shown) {
                // Tags are written here and not at their codes, so a style that is switched on and
                // off with no visible character between leaves no empty tag.
                const bool wantBold = run.emphasis != 0 || run.bold != 0;
                if (wantBold && !run.boldOpen) {
                    run.add("<b>");
                    run.boldOpen = true;
                } else if (!wantBold && run.boldOpen) {
                    run.add("</b>");
                    run.boldOpen = false;
                }
                if (run.italic != 0 && !run.italicOpen) {
                    run.add("<i>");
                    run.italicOpen = true;
                } else if (run.italic == 0 && run.italicOpen) {
                    run.add("</i>");
                    run.italicOpen = false;
                }
                // An opening square bracket turns grey when it directly follows indent 4, the
                // half-width switch and a space. Testing p >= 8 first keeps the look back inside
                // the body. The span is closed in newline, at two newlines in a row.
                if (c == 0x214E && p >= 8 && run.unit(p - 8) == 0x1F09 && run.unit(p - 6) == 0x0004 &&
                    run.unit(p - 4) == 0x1F04 && run.unit(p - 2) == 0x2121) {
                    run.add("<span style=\"color:#666666;\">");
                    run.greyOpen = true;
                }
                // In half-width text these three would become the bare characters that HTML reads
                // as markup; at full width they are two-byte characters and need no entity.
                if (!run.wide && c == 0x2175) run.add("&amp;");
                else if (!run.wide && c == 0x2163) run.add("&lt;");
                else if (!run.wide && c == 0x2164) run.add("&gt;");
                else if (c == 0x216F) run.add("&yen;");
                else if (unsigned sjis = jisToSjis(c)) {
                    // A half-width result can be a single byte, and then just the low byte is
                    // added. For example, 0x2341 is 0x8260 in Shift-JIS and becomes 0x41, the
                    // letter A, in half-width text.
                    if (!run.wide) sjis = bookdict::__mbctombb(sjis);
                    char bytes[2] = {char(sjis >> 8), char(sjis & 0xFF)};
                    if (sjis > 0xFF) run.add(std::string_view(bytes, 2));
                    else run.add(std::string_view(bytes + 1, 1));
                }
            }
            p += 2;
            continue;
        }
        if ((c >> 8) != 0x1F) {
            p += 2;
            continue;
        }
        // Control codes. `skip` counts the parameter bytes behind the code's own two.
        std::size_t skip = 0;
        // Low four bits of the code's first parameter unit, or -1 when the body ends before it,
        // which matches none of the cases.
        const auto kind = [&run, p] { return run.has(p + 2, 2) ? run.unit(p + 2) & 0x0F : -1; };
        switch (c) {
        case 0x1F04: run.wide = false; break;
        case 0x1F05: run.wide = true; break;
        case 0x1F06: run.add("<sub>"); break;
        case 0x1F07: run.add("</sub>"); break;
        case 0x1F0E: run.add("<sup>"); break;
        case 0x1F0F: run.add("</sup>"); break;
        case 0x1F09:
            skip = 2;
            if (!run.has(p + 2, 2)) break;
            // The anchor names the book address of this code.
            if (run.level != 0) {
                // Carries the position over into 2048-byte blocks: offset 2000 and p 100 make
                // 2100, which is the next block at offset 52, written as 0034. Links use the same
                // hexadecimal digits with a colon between.
                const uint64_t at = uint64_t(run.offset) + p;
                run.add("\n<a name=\"");
                run.add(format("%08lx%04lx", (unsigned long)(run.block + at / 2048), (unsigned long)(at % 2048)));
                run.add("\"></a>");
            }
            // The level is stored as decimal digits, so bytes 00 13 mean 13 and 99 99 mean 9999.
            indent(run, bookdict::GFnBCD2WORD(run.body + p + 2, 2));
            break;
        case 0x1F0A:
            if (newline(run, p)) skip = 2;  // a second newline taken with the first
            break;
        case 0x1F12: ++run.emphasis; break;
        case 0x1F13:
            // One end code cancels however many starts came before it. If 0x1FE0 still asks for
            // bold, the next character opens the tag again.
            if (run.boldOpen && run.emphasis != 0) {
                run.add("</b>");
                run.boldOpen = false;
            }
            run.emphasis = 0;
            break;
        case 0x1F1A: skip = 2; break;
        case 0x1F41:
            skip = 2;
            // Closed by the first newline, which also ends the headword.
            if (run.headword) run.add("<div class=\"midashi\">");
            break;
        case 0x1F42:
        case 0x1F43: {
            const char* cls = "lineLink";
            // A 0x1F42 link keeps the plain class when the double arrow 0x224D stands one or two
            // units before it, which allows one code between the arrow and the link.
            if (c == 0x1F42 && !((p >= 2 && run.unit(p - 2) == 0x224D) || (p >= 4 && run.unit(p - 4) == 0x224D)))
                cls = run.headword ? "lineLink3" : "lineLink2";
            run.add(kLinkStart);
            const std::size_t at = used_;
            run.add(kPlaceholder);
            run.add("\" class=\"");
            run.add(cls);
            run.add("\">");
            // Remembered only if the opening tag went in complete; otherwise the end code would
            // patch and close a link that is not in the page.
            if (!run.full) run.linkAt = at;
            break;
        }
        case 0x1F62:
        case 0x1F63:
            skip = 6;
            if (!run.has(p + 2, 6)) break;
            if (run.linkAt) {
                // Four digit bytes of block and two of offset: 00 00 12 34 05 67 is block 1234,
                // offset 567, and gives 000004d2:0237, as long as the placeholder it overwrites.
                const std::string address = format("%08lx:%04lx", (unsigned long)bookdict::GFnBCD2DWORD(run.body + p + 2, 4),
                                                   (unsigned long)bookdict::GFnBCD2WORD(run.body + p + 6, 2));
                if (*run.linkAt + kPlaceholderLength <= used_)
                    std::memcpy(bufSJIS_.data() + *run.linkAt, address.data(), kPlaceholderLength);
                run.linkAt.reset();
                run.add("</a>");
            }
            break;
        case 0x1F44: {
            skip = 10;
            // The figure's address follows its end code, normally at byte 12.
            std::optional<std::size_t> end;
            // Byte 12 is the first one behind the ten parameter bytes. Elsewhere the end code is
            // searched for unit by unit, and it counts only with its six address bytes inside the
            // body.
            if (run.unit(p + 12) == 0x1F64 && run.has(p + 12, 8)) end = p + 12;
            for (std::size_t q = p + 2; !end && run.has(q, 8); q += 2)
                if (run.unit(q) == 0x1F64) end = q;
            if (end) appendFigure(run, p, *end + 2, "\" width=\"%fpx\">");
            break;
        }
        case 0x1F3C:
        case 0x1F4D: {
            skip = 18;
            run.shown = false;
            // Here the address is the last six of the 18 parameter bytes, so the whole code must
            // be present. The text that follows stays hidden until an end code sets `shown` again.
            if (run.has(p, 20)) appendFigure(run, p, p + 14, "\" border=\"0\" width=\"%fpx\"><br>");
            break;
        }
        case 0x1F4A: {
            run.shown = false;
            const int k = kind();
            // The parameter length depends on the kind; a wrong length would make the loop read
            // parameters as text.
            skip = k == 1 || k == 2 ? 16 : k == 0 ? 14 : 2;
            break;
        }
        case 0x1F36: skip = 12; break;
        case 0x1F37:
        case 0x1F48:
        case 0x1F49: skip = 10; break;
        case 0x1F4B:
        case 0x1F64: skip = 6; break;
        case 0x1F4C:
        case 0x1FE4:
        case 0x1FE6: skip = 2; break;
        case 0x1F4E: {
            const int k = kind();
            skip = k == 1 || k == 2 ? 40 : k == 0 ? 38 : 2;
            break;
        }
        case 0x1F4F: skip = run.unit(p + 2) == 0x1F6F ? 48 : 34; break;
        case 0x1FE0:
            skip = 2;
            // Kind 1 becomes italic, and 0, 2 and 3 become bold. The tag itself waits for the next
            // visible character.
            run.decoration = kind();
            if (run.decoration == 1) ++run.italic;
            else if (run.decoration == 0 || run.decoration == 2 || run.decoration == 3) ++run.bold;
            break;
        case 0x1FE1:
            // Closes the tag at once and lowers the count by one; if an outer start is still
            // counted, the next character opens the tag again.
            if (run.decoration == 1) {
                if (run.italicOpen) {
                    run.add("</i>");
                    run.italicOpen = false;
                }
                if (run.italic > 0) --run.italic;
            } else {
                if (run.boldOpen) {
                    run.add("</b>");
                    run.boldOpen = false;
                }
                if (run.bold > 0) --run.bold;
            }
            break;
        case 0x1FE2:
            skip = 2;
            run.shown = false;
            break;
        case 0x1FE3:
        case 0x1F6A:
        case 0x1F6D:
        case 0x1F5C: run.shown = true; break;
        default: break;
        }
        // Parameters that would run past the body end it.
        if (!run.has(p + 2, skip)) break;
        p += 2 + skip;
    }
}

// The figure whose code stands at p, its address (4 + 2 decimal-digit bytes) at `address`.
void Epwing2Html000002bc_Mode::appendFigure(Run& run, std::size_t p, std::size_t address, const char* tailFormat) {
    const uint32_t block = bookdict::GFnBCD2DWORD(run.body + address, 4);
    const uint32_t offset = bookdict::GFnBCD2WORD(run.body + address + 4, 2);
    // The code's position goes into the file name, so two references to one picture in the same
    // body get separate files.
    const auto name = createZuban(run.body + p, run.length - p, block, offset, uint32_t(p));
    if (!name) return;
    run.add("<img src=\"");
    run.add(*name);
    char tail[64];
    // The format must contain exactly one %f. imageWidth_ was set by the createZuban call just
    // above, so a width of 320 prints as 320.000000px.
    std::snprintf(tail, sizeof tail, tailFormat, double(imageWidth_));
    run.add(tail);
}

// Moves to a new indent level, closing the old level's div where one is due and opening the next.
// Level 9999 marks a continued entry and changes nothing.
void Epwing2Html000002bc_Mode::indent(Run& run, uint16_t level) {
    if (level == 9999) return;
    if (run.level > 1 && level != 13 && !run.level13Block) {
        run.closeBoldItalic();
        run.add("</div>\n");
    }
    // Level 13 opens no div of its own. When it comes from level 2 of a new entry, where none was
    // opened either, the flag stops the next indent from closing one.
    if (level == 13) {
        run.level13Block = run.newEntry && (run.level == 0 || run.level == 2);
        run.level = 13;
        return;
    }
    if (level == 2) {
        run.level = 2;
        // In a new entry level 2 opens nothing and cancels a pending icon. In a continuation it
        // opens a block, headed by the icon if a level 0 has been met since the flag was last
        // cleared, possibly in an earlier call.
        if (run.newEntry) {
            isIcon_ = false;
            return;
        }
        run.add("<div class=\"indent2\">");
        run.indent2Open = true;
        if (isIcon_) {
            run.add("<img src=\"fukumidashi.png\" class=\"img_gaiji\"><br>\n");
            isIcon_ = false;
        }
        run.headword = false;
        return;
    }
    run.level = level;
    if (level == 0) isIcon_ = true;
    // The flag stays set for the rest of the run, so later levels are nested in the indent2 block.
    if (run.indent2Open) run.add("<div class=\"indent2_indent4\">");
    else if (level != 1) run.add("<div>");
}

// Gives true when the caller should swallow the newline that follows. The first newline of an
// entry ends the headword block and opens the contents block, and a second one right behind it
// would add an unwanted blank line.
bool Epwing2Html000002bc_Mode::newline(Run& run, std::size_t p) {
    const uint16_t next = run.unit(p + 2);
    if (run.headword) {
        run.closeBoldItalic();
        run.add("</div>\n");
        run.add("<div class=\"contents\">");
        run.contentsOpen = true;
        run.headword = false;
        return next == 0x1F0A;
    }
    // The first of two newlines writes no break and leaves that to the second, so a pair in the
    // text yields a single <br>.
    if (next == 0x1F0A) {
        if (run.greyOpen) {
            run.add("</span>");
            run.greyOpen = false;
        }
        return false;
    }
    // No break is written before an indent to level 13. The length test comes first because the
    // digits are read straight from the body.
    const bool level13Follows = next == 0x1F09 && run.has(p + 4, 2) && bookdict::GFnBCD2WORD(run.body + p + 4, 2) == 13;
    if (!level13Follows) run.add("<br>");
    return false;
}

// Tries the sources in order: fixed markup, the book's Unicode table, an image file in the caches
// folder, and last a glyph drawn by the engine.
void Epwing2Html000002bc_Mode::appendCharacterImage(Run& run, uint16_t code) {
    switch (code) {
    // A base letter followed by a combining mark, the dot above U+0307 here and the macron U+0304
    // below, written as entities because the page is Shift-JIS.
    case 0xA145:
    case 0xA146: run.add("&#x0051;&#x0307;"); return;
    case 0xA147:
    case 0xA148: run.add("&#x0056;&#x0307;"); return;
    case 0xA15E: run.add("&#x0073;&#x0304;"); return;
    case 0xA160: run.add("&#x0076;&#x0304;"); return;
    // These codes switch markup instead of showing a character. The blue span ends at 0xB125,
    // while 0xB132, 0xB134, 0xB136 and 0xB138 each end at the code one higher.
    case 0xB121:
    case 0xB122:
    case 0xB123:
    case 0xB124: run.add("<span class=\"blue\">"); return;
    case 0xB125:
    case 0xB133:
    case 0xB135:
    case 0xB137:
    case 0xB139: run.add("</span>"); return;
    case 0xB126:
    case 0xB127:
    case 0xB129: run.add("&#x0056;&#x0307;<sub>O2</sub>"); return;
    case 0xB12A: run.add("&#x0056;&#x0307;a:&#x0051;&#x0307;"); return;
    case 0xB12B: run.add("&#x0056;&#x0307;<sub>A</sub>"); return;
    case 0xB132: run.add("<span class=\"sc\">"); return;
    case 0xB134: run.add("<span style=\"color:#800000;\">"); return;
    case 0xB136: run.add("<span style=\"color:#990000;font-weight:bold;\">"); return;
    case 0xB138: run.add("<span style=\"color:#A0522D;\">"); return;
    case 0xB13C: run.add("<br>"); return;
    case 0xB13D: run.add("<div style=\"margin-left:1em;\">"); return;
    case 0xB13E: run.add("</div>"); return;
    case 0xB13A:
    case 0xB13B:
    case 0xB13F:
    case 0xB140:
    case 0xB141:
    case 0xB16E:
    case 0xB16F: return;
    default: break;
    }
    // A result of 0 means the table has no entry, and the search goes on with images.
    if (gai2uni_)
        if (const uint32_t unicode = gai2uni_->map2Uni(code, run.wide)) {
            run.add(format("&#x%04lx;", (unsigned long)unicode));
            return;
        }
    // Codes here are 0xA121 or higher, so the name has four digits, such as A15F.png. If the file
    // is absent and nothing can be drawn, this name stays in the tag.
    std::string name = format("%4lX.png", code);
    std::error_code ec;
    if (!fs::exists(cachesFolder_ / name, ec)) {
        const std::string drawn = drawGaiji(code, run.wide);
        if (!drawn.empty()) name = drawn;
    }
    run.add(kCharacterImage);
    run.add(name);
    run.add(run.headword ? "\" class=\"img_gaiji_midashi\">" : "\" class=\"img_gaiji\">");
}

// The character drawn by the book, black on white, as "gai/%03x%04x.png"; empty when the book
// has no bitmap for it or the file cannot be written.
std::string Epwing2Html000002bc_Mode::drawGaiji(uint16_t code, bool wide) {
    if (!enginePtr_) return {};
    uint8_t* mono = nullptr;
    if (SDicGetCustomCharacterBitmap(enginePtr_, wide, code, 16, &mono) != 0 || !mono) {
        std::free(mono);
        return {};
    }
    std::unique_ptr<uint8_t, Freer> ownedMono(mono);
    // The engine's image states its own length; a colour image of a 16-dot glyph is far smaller
    // than this buffer, and its stated length is checked against it before it is written.
    std::vector<uint8_t> colour(4096);
    // A BMP header keeps the file size in the four little-endian bytes from byte 2.
    const std::size_t monoLength = bookdict::Little2BigUL(mono + 2);
    if (!bookdict::BitmapMonoToColor(mono, monoLength, colour.data(), colour.size(), 0, 0, 0)) return {};
    const std::size_t length = bookdict::Little2BigUL(colour.data() + 2);
    const std::string name = format("gai/%03lx%04lx.png", dicID_, code);
    // 54 bytes are the two BMP headers, 14 + 40, so a smaller size cannot be a whole image, and
    // one above the buffer's size would be read past its end.
    if (length < 54 || length > colour.size() ||
        !writeAtomically(cachesFolder_ / name, reinterpret_cast<const char*>(colour.data()), length)) {
        std::cerr << "GAIJI bmp error\n";
        return {};
    }
    return name;
}

// Fetches a picture from the book, stores it and gives its name relative to the caches folder,
// leaving its width in imageWidth_. Without an engine or a picture the result is empty and the
// caller writes no tag.
std::optional<std::string> Epwing2Html000002bc_Mode::createZuban(const uint8_t* code, std::size_t available,
                                                                 uint32_t block, uint32_t offset, uint32_t sub) {
    if (!enginePtr_ || !code || available == 0) return std::nullopt;
    // The book reads the reference and looks for its caption's end well past it: it gets a copy
    // with room behind, so a reference at the end of a body is never read past its buffer.
    std::vector<uint8_t> reference(code, code + available);
    reference.resize(available + 1024, 0);
    char* caption = nullptr;
    uint32_t captionLength = 0, length = 0;
    uint8_t* data = nullptr;
    const uint32_t rc = SDicGetPictureData(enginePtr_, reference.data(), &caption, &captionLength, &data, &length);
    // Both results get their owners before the return code is looked at, so whatever the engine
    // handed over is released on failure too.
    std::unique_ptr<char, Freer> ownedCaption(caption);
    std::unique_ptr<uint8_t, ArrayFreer> ownedData(data);
    if (rc != 0 || !data) return std::nullopt;
    // Hexadecimal parts in a row: book 5, block 1234, offset 567 and position 16 give
    // img/00504d202370010.png.
    const std::string name = format("img/%03lx%04lx%04lx%04lx.png", dicID_, block, offset, sub);
    createConvertPngDataFromBmpRle(data, length, cachesFolder_ / name);
    imageWidth_ = imageFileWidth(cachesFolder_ / name);
    return name;
}

// Stores the bytes just as the engine delivered them, so the content may be another format than
// the .png name says; imageFileWidth therefore goes by the signature.
bool Epwing2Html000002bc_Mode::createConvertPngDataFromBmpRle(const uint8_t* data, std::size_t length,
                                                              const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(length));
    return true;
}

// Reads the width from the header: little-endian at byte 18 for BMP, big-endian at byte 16 for
// PNG, two little-endian bytes at 6 for GIF, where 40 01 means 320. The count of bytes read guards
// against short files, the mask keeps the result from being negative, and an unknown or unreadable
// file gives 0.
int imageFileWidth(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint8_t head[32] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::size_t got = std::size_t(in.gcount());
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') return int(bookdict::Little2BigUL(head + 18) & 0x7FFFFFFF);
    if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0)
        return int((uint32_t(head[16]) << 24 | head[17] << 16 | head[18] << 8 | head[19]) & 0x7FFFFFFF);
    if (got >= 10 && std::memcmp(head, "GIF8", 4) == 0) return head[6] | head[7] << 8;
    return 0;
}
