// A book read from a catalog file and its compressed section files.
#pragma once

#include "framework/bookdict/CEpwing.h"

#include <string>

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

    uint16_t m_recordCount = 0;
};

// Heap (malloc) image of a 4-bit bitmap file of the catalog's large or small icon, or null.
uint8_t* GFnGetDicIconBitmap(const char* catalogPath, bool large, uint32_t* size = nullptr);

// The title text the engine gives to book ID 0x59 and the title that turns book ID 0x67 into
// 0x5E, as Shift-JIS.
const std::string& fixedTitleOfBook59();
const std::string& medicalTitleOfBook67();

}  // namespace bookdict
