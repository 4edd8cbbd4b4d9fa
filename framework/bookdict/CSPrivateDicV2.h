// A book read from a catalog file and its compressed section files.
#pragma once

#include "framework/bookdict/BlockSet.h"
#include "framework/bookdict/CEpwing.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace bookdict {

class CSPrivateDicV2 : public CEpwing {
public:
    uint32_t Fn_OpenDictionary(const char* catalogPath, const char* soundFolder, bool keepSound, bool allowNoBody,
                               const char* pictureFolder, bool keepPicture, const char* bodyFolder) override;
    uint32_t Fn_OpenDummyDictionary(const char* catalogPath, const char* soundFolder, bool keepSound,
                                    bool allowNoBody, const char* pictureFolder, bool keepPicture);
    uint32_t Fn_IsValidAddress(const _SDICADDRESS* address, int kind) override;
    bool Fp_CacheData(uint32_t block, int slot) override;
    void Fp_ConstructMultiSearchName(_EPMULTISEARCHBLOCK& block) override;

    uint16_t recordCount() const { return m_recordCount; }

private:
    uint32_t open(const char* catalogPath, const char* soundFolder, bool keepSound, bool allowNoBody,
                  const char* pictureFolder, bool keepPicture, const char* bodyFolder, bool dummy);
    void Fp_AddMultiSearch(const _EPBOOKCONTROLENTRY& section);
    void Fp_InitCustomCharInformation(int slot);
    void finishOpen();
    // The section file at `path`, opened once and kept open with the book while the path still
    // names that file; null when it does not open (and it is tried again next time). A file gone
    // or replaced takes its decoded sets with it.
    struct OpenSection;
    OpenSection* sectionFile(const std::string& path);
    // Copies block `block` (0 to 15) of set `set` of the section file into `out`, decoding the
    // set only as far as that block, or going on from one of the few sets decoded last; false
    // when it cannot be read.
    bool decodeBlock(OpenSection& file, uint32_t set, uint32_t block, uint8_t* out);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct OpenSection {
        std::string path;
        std::unique_ptr<std::FILE, FileCloser> file;
        dev_t device = 0;
        ino_t inode = 0;
        uint64_t size = 0;
        std::unordered_map<uint32_t, uint32_t> setOffsets;  // read from the set table so far
    };
    struct DecodedSet {
        std::string path;
        uint32_t set = 0;
        uint64_t lastUse = 0;
        std::unique_ptr<BlockSetDecoder> decoder;
    };
    static constexpr std::size_t kDecodedSets = 8;

    uint16_t m_recordCount = 0;
    std::vector<OpenSection> m_sectionFiles;
    std::vector<DecodedSet> m_decodedSets;
    uint64_t m_setUses = 0;
};

// Heap (malloc) image of a 4-bit bitmap file of the catalog's large or small icon, or null.
uint8_t* GFnGetDicIconBitmap(const char* catalogPath, bool large, uint32_t* size = nullptr);

// The title text the engine gives to book ID 0x59 and the title that turns book ID 0x67 into
// 0x5E, as Shift-JIS.
const std::string& fixedTitleOfBook59();
const std::string& medicalTitleOfBook67();

}  // namespace bookdict
