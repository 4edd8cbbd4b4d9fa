/*
 * Opens a book from its catalog and then supplies its blocks one at a time from compressed section
 * files. Opening turns the catalog's records into the section list, the address map and the font
 * slots, and derives the search methods from the sections. A later block request goes from the
 * address map to a section file kept open, then to one of a few cached set decoders, and ends as a
 * copy in the caller's cache slot. The address map must hold a section before its blocks can be
 * read, which matters even during opening. The catalog's icon is read separately, without an open
 * book.
 */
#include "framework/bookdict/CSPrivateDicV2.h"

#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/Profile.h"
#include "platform/MacJapanese.h"

#include <algorithm>
#include <bit>
#include <new>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace bookdict {

using namespace layout;

namespace {

constexpr std::size_t kPathMax = 1023;

// unique_ptr does not call its deleter on null, so a failed fopen needs no special handling.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// stat follows symbolic links, so a link to a regular file counts, while a folder or a missing
// path does not.
bool isRegularFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Null passes because the folder arguments are optional. A path of exactly 1023 bytes still
// passes.
bool tooLong(const char* s) { return s && std::strlen(s) > kPathMax; }

std::string sjis(std::string_view utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

std::string exinfoPath(const std::string& folder) { return folder + "/EXINFO.INI"; }

}  // namespace

// The title is converted once, on the first call, and the returned reference stays valid for the
// rest of the program.
const std::string& fixedTitleOfBook59() {
    // 34 bytes of Shift-JIS: the combined English-Japanese and Japanese-English volume.
    static const std::string title = sjis("総合英和辞典第三版と和英辞典の合本");
    return title;
}

const std::string& medicalTitleOfBook67() {
    static const std::string title = sjis("医学英和大辞典第十二版");
    return title;
}

uint32_t CSPrivateDicV2::Fn_OpenDictionary(const char* catalogPath, const char* soundFolder, bool keepSound,
                                           bool allowNoBody, const char* pictureFolder, bool keepPicture,
                                           const char* bodyFolder) {
    return open(catalogPath, soundFolder, keepSound, allowNoBody, pictureFolder, keepPicture, bodyFolder, false);
}

// Reads only the catalog header, so no sections, fonts or methods are set up. The result is
// SDIC_OK even if open() failed; isOpen() tells whether the catalog was accepted.
uint32_t CSPrivateDicV2::Fn_OpenDummyDictionary(const char* catalogPath, const char* soundFolder, bool keepSound,
                                                bool allowNoBody, const char* pictureFolder, bool keepPicture) {
    uint32_t rc = open(catalogPath, soundFolder, keepSound, allowNoBody, pictureFolder, keepPicture, nullptr, true);
    (void)rc;
    return SDIC_OK;
}

// Shared by both ways of opening. m_open is set only at the very end, through finishOpen(), so
// every early return leaves the book closed, although some fields may already be filled.
uint32_t CSPrivateDicV2::open(const char* catalogPath, const char* soundFolder, bool keepSound, bool allowNoBody,
                              const char* pictureFolder, bool keepPicture, const char* bodyFolder, bool dummy) {
    if (m_open) return SDIC_ERR_BAD_ARGUMENT;  // a book is opened once
    if (!catalogPath || tooLong(catalogPath) || tooLong(soundFolder) || tooLong(pictureFolder) || tooLong(bodyFolder))
        return SDIC_ERR_BAD_ARGUMENT;
    std::string path = catalogPath;
    m_catalogPath = path;
    auto slash = path.rfind('/');
    // The folder is needed to find the section files, so a bare file name is refused while
    // "./NAME" gives the folder ".". A catalog directly under "/" gives an empty folder, which
    // still works because "/" is added before each name.
    if (slash == std::string::npos) return SDIC_ERR_NO_FOLDER;
    m_catalogFolder = path.substr(0, slash);
    // The flag records whether a folder was passed at all, since the string alone cannot tell null
    // from an empty name.
    m_hasBodyFolder = bodyFolder != nullptr;
    m_bodyFolder = bodyFolder ? bodyFolder : "";
    m_hasSoundFolder = soundFolder != nullptr;
    m_soundFolder = soundFolder ? soundFolder : "";
    m_hasPictureFolder = pictureFolder != nullptr;
    m_pictureFolder = pictureFolder ? pictureFolder : "";

    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        // errno is saved at once, because the calls that build the message may overwrite it.
        const int error = errno;
        return damaged(SDIC_ERR_ERRNO_BASE + uint32_t(error), path, std::strerror(error));
    }

    uint8_t header[catalog::kHeaderSize];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, catalog::kMagic, sizeof catalog::kMagic) != 0)
        return damaged(SDIC_OK, path, "not a book catalog");  // it stays closed
    ByteCursor h({header, sizeof header});
    h.seek(catalog::kVersion);
    uint32_t version = h.u32be();
    m_specMajor = version;
    m_specMinor = header[catalog::kMinorVersion];
    // A stored minor version of 0 is read as 2 for versions below 0x20001: version 0x20000 with 0
    // gives 2, while 0x20001 with 0 stays 0.
    if (m_specMinor == 0) m_specMinor = version < 0x20001 ? 2 : 0;
    h.seek(catalog::kBookID);
    m_bookID = h.u32be();
    if (m_bookID == 0x59) {
        m_title = fixedTitleOfBook59();
    } else {
        // The length byte comes from the file, so it is capped to keep the copy within the title
        // field.
        std::size_t n = std::min<std::size_t>(header[catalog::kTitleLength], catalog::kTitleMax);
        m_title.assign(reinterpret_cast<const char*>(header + catalog::kTitle), n);
        // The ID alone does not decide this case, so the test has to follow the title assignment.
        // It compares Shift-JIS bytes on both sides.
        if (m_bookID == 0x67 && m_title == medicalTitleOfBook67()) m_bookID = 0x5E;
    }
    h.seek(catalog::kRecordCount);
    m_recordCount = h.u16be();
    m_contentType = header[catalog::kContentType];
    // The bit works in reverse: clear means true. The value stays local until opening has
    // succeeded.
    bool zenbun = (header[catalog::kFlags] & 1) == 0;

    uint32_t rc = SDIC_OK;
    if (!dummy) {
        // Counting down lets the error message work out how many records were present: with 20
        // named and 5 remaining, 15 were read.
        for (unsigned remaining = m_recordCount; remaining > 0; --remaining) {
            uint8_t rec[catalog::kRecordSize];
            if (std::fread(rec, 1, sizeof rec, file.get()) != sizeof rec) {
                rc = damaged(SDIC_ERR_STRUCTURE, path,
                             std::to_string(m_recordCount) + " section records named, " +
                                 std::to_string(m_recordCount - remaining) + " present");
                break;
            }
            ByteCursor r({rec, sizeof rec});
            r.seek(catalog::kRecType);
            _EPBOOKCONTROLENTRY e;
            e.type = r.u16be();
            e.firstBlock = r.u32be();
            e.lastBlock = r.u32be();
            e.spare = r.u8();
            e.flagsA = r.u8();
            e.flagsB = r.u8();
            e.flagsC = r.u8();
            std::size_t nameLength = std::min<std::size_t>(r.u8(), catalog::kRecNameMax);
            std::string name(reinterpret_cast<const char*>(rec + catalog::kRecName), nameLength);
            // The stored length may include padding, so the name ends at the first zero byte.
            // Without one, find gives npos and the whole name is kept.
            name = name.substr(0, name.find('\0'));
            // A name is a file beside the catalog, never a path elsewhere.
            bool nameUsable = !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";

            std::string folder = m_catalogFolder;
            // The file on disk has the other extension, so "ABC.DIN" becomes "ABC.DIC" before the
            // existence test, and the address map later stores the new name.
            if (e.type == 0x0000 && name.size() >= 4 && name.compare(name.size() - 4, 4, ".DIN") == 0) {
                name.replace(name.size() - 4, 4, ".DIC");
                if (m_hasBodyFolder) folder = m_bodyFolder;
            }
            // nameUsable is tested first, so a name with a slash is not looked up on disk.
            bool exists = nameUsable && isRegularFile(folder + "/" + name);

            // Fonts go to slot 4 for the half-width type and slot 0 for the others, and a later
            // record for the same slot replaces the earlier one. They enter neither the address
            // map nor the section list.
            if (exists && e.type >= kind::kFontFirst && e.type <= kind::kFontLast) {
                int slot = e.type == kind::kHalfFont ? 4 : 0;
                m_fonts[std::size_t(slot)] = GaijiFontSlot{true, folder + "/" + name, 0, 0};
                Fp_InitCustomCharInformation(slot);
                continue;
            }
            if (!exists) {
                // A missing picture or sound section is kept if its folder was given or the caller
                // asked to keep it, because Fp_CacheData looks in that folder later. Other
                // sections without a file are dropped and so offer no search method.
                bool keep = nameUsable && ((e.type == 0x00D2 && (m_hasPictureFolder || keepPicture)) ||
                                           (e.type == 0x00D8 && (m_hasSoundFolder || keepSound)));
                if (!keep) continue;
            }
            if (e.type == 0x0000) {
                m_bodyFirst = e.firstBlock;
                m_bodyLast = e.lastBlock;
            }
            m_maxBlock = std::max(m_maxBlock, e.lastBlock);
            _SDIC_ADDRMAPINFO_V2 info;
            // At most 31 bytes are copied into the zeroed array, so the name stays terminated.
            std::memcpy(info.fileName, name.data(), std::min(name.size(), sizeof info.fileName - 1));
            info.firstBlock = e.firstBlock;
            info.lastBlock = e.lastBlock;
            info.type = e.type;
            // This has to come before Fp_AddMultiSearch, which reads the section's own blocks and
            // needs them to be found in the map.
            m_addrMap.add(info, Fp_CompareAddrMapAdd);
            // Multi-search sections stay out of m_sections; finishOpen() learns of them from
            // m_multiBlockCount instead.
            if (e.kind() == kind::kMultiSearch) {
                Fp_AddMultiSearch(e);
                continue;
            }
            try {
                m_sections.push_back(e);
            } catch (const std::bad_alloc&) {
                rc = SDIC_ERR_READ;
            }
        }
        bool hasBody = false;
        for (const auto& s : m_sections) hasBody |= s.type == 0x0000;
        // An earlier error keeps its own code, and a book without a body is accepted only if the
        // caller allowed it.
        if (rc == SDIC_OK && !hasBody && !allowNoBody) rc = damaged(SDIC_ERR_NO_BODY, path, "no body section");
    }
    if (rc != SDIC_OK) return rc;

    m_zenbun = zenbun;
    finishOpen();
    return SDIC_OK;
}

// Runs once the records are accepted. It reads optional details from EXINFO.INI and works out the
// method bits before setting m_open, so an open book has its methods ready.
void CSPrivateDicV2::finishOpen() {
    std::string ini = exinfoPath(m_catalogFolder);
    char buf[256];
    // buf is read only when the call returns 0, as it is not initialised otherwise.
    if (ECGetString("GENERAL", "SRCINFO", nullptr, buf, sizeof buf, ini.c_str()) == 0) {
        m_publisherInfo = buf;
        m_hasPublisherInfo = !m_publisherInfo.empty();
    }
    m_publisherVersion = int(ECGetLong("GENERAL", "SRCVER", 1, ini.c_str()));

    uint32_t bits = 0;
    bool decided = false;
    for (const auto& s : m_sections) {
        uint8_t k = s.kind();
        bool enabled = (s.type >> 8) != 0xFF;
        // The first section whose kind is in either group settles m_exactViaForward, so record
        // order matters. Disabled sections count here too: type 0xFF90 sets it to true but adds no
        // method bit below.
        if (!decided) {
            if (k == 0x30 || k == 0x40 || k == 0x50 || k == 0x60 || k == 0xA0) {
                m_exactViaForward = false;
                decided = true;
            } else if (k >= 0x90 && k <= 0x92) {
                m_exactViaForward = true;
                decided = true;
            }
        }
        if (!enabled) continue;
        // The kinds 0x90 to 0x92 serve both exact and forward search. A book whose only search
        // section is 0x90 gets 0x003 here, then 0x803 with the word bit, which makes three
        // methods.
        if (k == 0x30 || k == 0x40 || k == 0x50 || k == 0x60 || k == 0xA0 || (k >= 0x90 && k <= 0x92))
            bits |= SDIC_METHOD_EXACT;
        if (k >= 0x90 && k <= 0x92) bits |= SDIC_METHOD_FORWARD;
        if (k >= 0x70 && k <= 0x72) bits |= SDIC_METHOD_BACKWARD;
        if (k == 0x81) bits |= SDIC_METHOD_CROSS;
        if (k == 0x80) bits |= SDIC_METHOD_KEYWORD;
        if (k == 0x01 || k == 0x20) bits |= SDIC_METHOD_MENU;
        if (k == 0x10) bits |= SDIC_METHOD_COLOR_MENU;
    }
    if (m_multiBlockCount > 0) bits |= SDIC_METHOD_MULTI;
    // The word bit is derived, not stored: a single one of these index searches is enough, while a
    // book with only menus or multi-search does not get it.
    if (bits & (SDIC_METHOD_EXACT | SDIC_METHOD_FORWARD | SDIC_METHOD_BACKWARD | SDIC_METHOD_CROSS |
                SDIC_METHOD_KEYWORD))
        bits |= SDIC_METHOD_WORD;
    m_methods = bits;
    m_methodCount = uint32_t(std::popcount(bits));
    m_open = true;
}

// Reads the first code and the character count, both big-endian 16-bit values, from the font file
// named in the slot. The path must therefore be set before the call. A failure marks the slot as
// not present without failing the opening.
void CSPrivateDicV2::Fp_InitCustomCharInformation(int slot) {
    GaijiFontSlot& f = m_fonts[std::size_t(slot)];
    File file(std::fopen(f.path.c_str(), "rb"));
    uint8_t b[2];
    if (!file || fseeko(file.get(), font::kFirstCode, SEEK_SET) != 0 || std::fread(b, 1, 2, file.get()) != 2) {
        f.present = false;
        return;
    }
    f.firstCode = uint16_t(b[0] << 8 | b[1]);
    if (fseeko(file.get(), font::kCount, SEEK_SET) != 0 || std::fread(b, 1, 2, file.get()) != 2) {
        // The first code is cleared again so that the slot does not keep half of the information.
        f.firstCode = 0;
        f.present = false;
        return;
    }
    f.count = uint16_t(b[0] << 8 | b[1]);
}

// Reads a section made of an entry count followed by entries, each with a label and its items. The
// block joins the tree only when everything was read; otherwise the unique_ptr discards it and
// opening continues without that search.
void CSPrivateDicV2::Fp_AddMultiSearch(const _EPBOOKCONTROLENTRY& section) {
    auto block = std::make_unique<_EPMULTISEARCHBLOCK>();
    block->index = m_multiBlockCount;
    Fp_ConstructMultiSearchName(*block);
    _SDICADDRESS at{section.firstBlock, 0};
    // Offsets count from the start of the section, not from the current block, so one running
    // offset serves all entries.
    auto readAt = [&](uint32_t offset, std::size_t n, uint8_t* out) {
        _SDICADDRESS a{at.dwBlock, offset};
        return Fp_ReadBook(a, long(n), out);
    };
    bool ok = true;
    uint8_t countBytes[2];
    if (!readAt(0, 2, countBytes)) ok = false;
    unsigned entries = ok ? unsigned(countBytes[0] << 8 | countBytes[1]) : 0;
    if (entries > 255) ok = false;  // entries are numbered with one byte
    uint32_t offset = multi::kEntries;
    for (unsigned i = 0; ok && i < entries; ++i) {
        uint8_t head[2 + multi::kLabelSize];
        if (!readAt(offset, sizeof head, head)) {
            ok = false;
            break;
        }
        offset += sizeof head;
        _EPMULTISEARCHENTRY entry;
        std::string label = GFnConvJIS2EUC(std::string_view(reinterpret_cast<const char*>(head + 2), multi::kLabelSize),
                                           multi::kLabelSize);
        entry.label = label.substr(0, 31);
        // head[0] is the number of items that follow the label. If an item cannot be read, the
        // partial entry is still appended, but ok then ends the outer loop and the whole block is
        // discarded.
        for (unsigned k = 0; k < head[0]; ++k) {
            uint8_t item[multi::kItemSize];
            if (!readAt(offset, sizeof item, item)) {
                ok = false;
                break;
            }
            offset += sizeof item;
            ByteCursor c({item, sizeof item});
            _EPMULTISEARCHITEM it;
            it.kind = c.u8();
            c.seek(multi::kItemFirstBlock);
            it.firstBlock = c.u32be();
            uint32_t count = c.u32be();
            // The file stores a block count while the item keeps an inclusive end: first block 100
            // with count 3 ends at 102. A count of 0 puts the end one below the start.
            it.lastBlock = it.firstBlock + count - 1;
            it.flag = item[multi::kItemFlag];
            if (it.kind == 1) entry.hasCandidates = true;
            entry.items.push_back(it);
        }
        block->entries.push_back(std::move(entry));
    }
    // The tree takes over the raw pointer, so release() is called only on the path that adds the
    // block.
    if (ok && !m_multiBlocks.find(&block->index, Fp_CompareMultiBlockIdx))
        avlt_add(&m_multiBlocks.root, block.release(), [](const void* a, const void* b) {
            return int(static_cast<const _EPMULTISEARCHBLOCK*>(a)->index) -
                   int(static_cast<const _EPMULTISEARCHBLOCK*>(b)->index);
        });
    // The count is taken from the tree, so a discarded section leaves no gap and the next one gets
    // the same index.
    m_multiBlockCount = uint16_t(m_multiBlocks.count());
}

// A name in EXINFO.INI takes priority over the base class's name. The index is written in
// hexadecimal, so index 10 looks up "MULANAME". A name that is found but has no text is treated as
// missing.
void CSPrivateDicV2::Fp_ConstructMultiSearchName(_EPMULTISEARCHBLOCK& block) {
    char key[32], name[64];
    std::snprintf(key, sizeof key, "MUL%XNAME", unsigned(block.index));
    std::string ini = exinfoPath(m_catalogFolder);
    if (ECGetString("GENERAL", key, "", name, sizeof name, ini.c_str()) == 0 && name[0]) {
        block.name = name;
        return;
    }
    CEpwing::Fp_ConstructMultiSearchName(block);
}

bool CSPrivateDicV2::Fp_CacheData(uint32_t block, int slot) {
    CacheSlot& s = m_cache[std::size_t(slot)];
    // The slot is emptied first, so a failed read cannot leave the previous block looking valid.
    // current stays null even after a successful load.
    s.first = s.last = 0;
    s.current = nullptr;
    const auto* info = m_addrMap.find(&block, Fp_CompareAddrMapFind);
    if (!info) return damaged(0, m_catalogPath, "block " + std::to_string(block) + " lies in no section");
    // Sets hold 16 blocks, numbered from the start of the section. For block 1037 in a section
    // starting at 1000, r is 37, which is set 2, block 5.
    uint32_t r = block - info->firstBlock;
    std::string name = info->fileName;
    std::string folder = info->type == 0x0000 && m_hasBodyFolder ? m_bodyFolder : m_catalogFolder;
    std::string path = folder + "/" + name;
    OpenSection* file = sectionFile(path);
    if (!file) {
        // The separate picture and sound folders are only a fallback, so a file beside the catalog
        // wins. If both attempts fail, the message names the last path tried.
        if (info->type == 0x00D2 && m_hasPictureFolder) path = m_pictureFolder + "/" + name;
        else if (info->type == 0x00D8 && m_hasSoundFolder) path = m_soundFolder + "/" + name;
        file = sectionFile(path);
    }
    if (!file) return damaged(0, path, "section file cannot be opened");
    // A slot keeps the one block asked for: the sets it lies in stay with the decoders.
    if (!decodeBlock(*file, r >> 4, r & 15, s.buffer.get()))
        return damaged(0, path, "block set " + std::to_string(r >> 4) + " cannot be read");
    s.file = path;
    s.first = s.last = block;
    return true;
}

// Compares device and inode on each call to notice a file replaced under the same path. The
// returned pointer refers into m_sectionFiles, so it may dangle after the next call, which can add
// or erase an element.
CSPrivateDicV2::OpenSection* CSPrivateDicV2::sectionFile(const std::string& path) {
    struct stat now{};
    const bool exists = ::stat(path.c_str(), &now) == 0;
    for (auto open = m_sectionFiles.begin(); open != m_sectionFiles.end(); ++open) {
        if (open->path != path) continue;
        if (exists && open->device == now.st_dev && open->inode == now.st_ino) return &*open;
        // Decoded sets are matched by path alone, so they must go too, or blocks of the old file
        // would be served for the new one. Erasing invalidates the iterator, hence the break.
        m_sectionFiles.erase(open);
        std::erase_if(m_decodedSets, [&](const DecodedSet& decoded) { return decoded.path == path; });
        break;
    }
    if (!exists) return nullptr;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    // Identity and size are taken from the opened descriptor, because the path could have changed
    // between the stat above and fopen.
    struct stat opened{};
    if (!file || ::fstat(::fileno(file.get()), &opened) != 0) return nullptr;
    m_sectionFiles.push_back({path, std::move(file), opened.st_dev, opened.st_ino, uint64_t(opened.st_size), {}});
    return &m_sectionFiles.back();
}

// Looks for the set among the decoders in memory and loads it only if it is not there. out is
// written only on success and must have room for kBlockSize bytes.
bool CSPrivateDicV2::decodeBlock(OpenSection& file, uint32_t set, uint32_t block, uint8_t* out) {
    // The counter serves as a clock: each call stamps the set it uses, so the smallest lastUse is
    // the set unused for longest.
    ++m_setUses;
    const uint8_t* bytes = nullptr;
    auto known = std::find_if(m_decodedSets.begin(), m_decodedSets.end(),
                              [&](const DecodedSet& d) { return d.set == set && d.path == file.path; });
    if (known != m_decodedSets.end()) {
        known->lastUse = m_setUses;
        bytes = known->decoder->block(block);
    } else {
        if (m_decodedSets.size() < kDecodedSets) {
            auto decoder = std::unique_ptr<BlockSetDecoder>(new (std::nothrow) BlockSetDecoder);
            if (!decoder) return false;
            m_decodedSets.push_back({file.path, set, 0, std::move(decoder)});
            // push_back may move the elements, so the iterator is taken anew.
            known = m_decodedSets.end() - 1;
        } else {
            // With eight sets held, a ninth takes over the least recently used entry and reuses
            // its decoder instead of allocating another.
            known = std::min_element(m_decodedSets.begin(), m_decodedSets.end(),
                                     [](const DecodedSet& a, const DecodedSet& b) { return a.lastUse < b.lastUse; });
        }
        known->path = file.path;
        known->set = set;
        known->lastUse = m_setUses;
        const int fd = ::fileno(file.file.get());
        auto offset = file.setOffsets.find(set);
        if (offset == file.setOffsets.end()) {
            uint32_t at = 0;
            // Only an offset that was read successfully is remembered, so a failed table read is
            // tried again on the next request.
            if (BlockSetDecoder::setOffset(fd, set, &at)) offset = file.setOffsets.emplace(set, at).first;
        }
        if (offset != file.setOffsets.end() && known->decoder->loadAt(fd, file.size, offset->second))
            bytes = known->decoder->block(block);
    }
    if (!bytes) {
        // The entry already carries the new path and set, so it must not stay: a later call would
        // find it and trust a decoder that failed.
        m_decodedSets.erase(known);
        return false;
    }
    // The slot gets its own copy because the decoder may later be given another set.
    std::memcpy(out, bytes, kBlockSize);
    return true;
}

// The offset may run past one block of 2048 bytes: block 100 with offset 5000 is checked as block
// 102. Kinds 2, 3 and 4 also need a section of the matching type, but the block is not required to
// lie in it.
uint32_t CSPrivateDicV2::Fn_IsValidAddress(const _SDICADDRESS* address, int kind) {
    if (!address) return SDIC_ERR_BAD_ARGUMENT;
    if (kind == 5) return SDIC_ERR_BAD_ADDRESS;
    uint32_t block = address->dwBlock + (address->dwOffset >> 11);
    if (!m_addrMap.find(&block, Fp_CompareAddrMapFind)) return SDIC_ERR_BAD_ADDRESS;
    if ((kind == 2 && !Fp_ExistEntry(0x00D2)) || (kind == 3 && !Fp_ExistEntry(0x00D8)) ||
        (kind == 4 && !Fp_ExistEntry(0x00D9)))
        return SDIC_ERR_BAD_ADDRESS;
    return SDIC_OK;
}

// Puts a bitmap header and palette in front of the raw pixels stored in the catalog. The caller
// releases the result with free(); *size is written only on success.
uint8_t* GFnGetDicIconBitmap(const char* catalogPath, bool large, uint32_t* size) {
    if (!catalogPath) return nullptr;
    File file(std::fopen(catalogPath, "rb"));
    if (!file) return nullptr;
    uint8_t header[catalog::kHeaderSize];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, catalog::kMagic, sizeof catalog::kMagic) != 0)
        return nullptr;
    ByteCursor h({header, sizeof header});
    h.seek(large ? catalog::kLargeIconOffset : catalog::kSmallIconOffset);
    uint32_t offset = h.u32be();
    uint32_t pixels = h.u32be();
    // A 32 x 32 picture of 4 bits takes 512 bytes; anything far larger is not an icon.
    if (pixels == 0 || pixels > 4096) return nullptr;
    // The pixels start after a 14-byte file header, a 40-byte info header and 16 palette entries
    // of 4 bytes: 14 + 40 + 64 = 118. An icon of 512 pixel bytes makes a file of 630.
    uint32_t total = pixels + 118;
    // Zeroed memory matters, because the reserved header fields and the fourth byte of each
    // palette entry are not written below.
    auto* image = static_cast<uint8_t*>(std::calloc(total, 1));
    if (!image) return nullptr;
    if (fseeko(file.get(), off_t(offset), SEEK_SET) != 0 || std::fread(image + 118, 1, pixels, file.get()) != pixels) {
        std::free(image);
        return nullptr;
    }
    // The bitmap format stores its numbers little-endian, unlike the catalog.
    auto le32 = [&](std::size_t at, uint32_t v) { Big2LittleUL(v, image + at); };
    auto le16 = [&](std::size_t at, uint16_t v) { Big2LittleUS(v, image + at); };
    image[0] = 0x42;
    image[1] = 0x4D;
    le32(2, total);
    le32(10, 118);
    le32(14, 40);
    le32(18, large ? 32 : 16);
    le32(22, large ? 32 : 15);
    le16(26, 1);
    le16(28, 4);
    le32(30, 0);
    le32(34, pixels);
    le32(38, 100);
    le32(42, 100);
    static constexpr uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Palette entries are stored as blue, green, red: entry 1, {128, 0, 0}, becomes 0, 0, 128 at
    // offset 58, followed by a zero byte.
    for (int i = 0; i < 16; ++i) {
        image[54 + 4 * i] = vga[i][2];
        image[54 + 4 * i + 1] = vga[i][1];
        image[54 + 4 * i + 2] = vga[i][0];
    }
    if (size) *size = total;
    return image;
}

}  // namespace bookdict
