// The abstract book: what every kind of book answers, whatever its storage.
#pragma once

#include "framework/bookdict/BookTypes.h"

#include <cstdint>
#include <string>

namespace bookdict {

// Available-method bits.
enum : uint32_t {
    // Each value is a single bit, so a book's methods combine with OR: exact, forward and word
    // together give 0x803.
    SDIC_METHOD_EXACT = 0x001,
    SDIC_METHOD_FORWARD = 0x002,
    SDIC_METHOD_BACKWARD = 0x004,
    SDIC_METHOD_CROSS = 0x020,
    SDIC_METHOD_KEYWORD = 0x040,
    SDIC_METHOD_MULTI = 0x080,
    SDIC_METHOD_MENU = 0x100,
    SDIC_METHOD_COLOR_MENU = 0x200,
    SDIC_METHOD_WORD = 0x800,
};

class CSDicObject {
public:
    CSDicObject() = default;
    // Copying is ruled out, so whatever a derived book owns keeps a single owner.
    CSDicObject(const CSDicObject&) = delete;
    CSDicObject& operator=(const CSDicObject&) = delete;
    virtual ~CSDicObject() = default;

    virtual uint32_t Fn_OpenDictionary(const char* catalogPath, const char* soundFolder, bool keepSound,
                                       bool allowNoBody, const char* pictureFolder, bool keepPicture,
                                       const char* bodyFolder) = 0;
    virtual void Fn_GetHonbunBlockInformation(uint32_t* first, uint32_t* last) = 0;
    virtual bool Fn_IsZenbunSearch() { return m_zenbun; }

    bool isOpen() const { return m_open; }
    // Title as Shift-JIS, owned by the book.
    const char* Fn_GetDicName() const { return m_title.c_str(); }
    uint32_t Fn_GetDicID() const { return m_bookID; }
    // The pointer is checked before the open state, and on either error *bits is left untouched,
    // so a caller must look at the return code before using it.
    uint32_t Fn_GetAvailableMethods(uint32_t* bits) const {
        if (!bits) return SDIC_ERR_BAD_ARGUMENT;
        if (!m_open) return SDIC_ERR_NOT_OPEN;
        *bits = m_methods;
        return SDIC_OK;
    }
    uint32_t availableMethodCount() const { return m_methodCount; }

protected:
    // The getters for title and ID do not check this flag, so isOpen() has to be asked first to
    // know that they describe an opened book.
    bool m_open = false;
    std::string m_title;
    uint32_t m_bookID = 0;
    uint32_t m_methodCount = 0;
    uint32_t m_methods = 0;
    bool m_zenbun = false;
};

}  // namespace bookdict
