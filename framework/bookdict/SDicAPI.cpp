/*
 * Turns opaque book handles back into CSPrivateDicV2 objects and passes the C calls on to the
 * methods that do the work. A successful open creates the object and gives the caller its address
 * as the handle; the close call deletes it. The calls in between don't test the handle, so it has
 * to be non-null and still open. Most hand back a status code, while a few return the value
 * itself. The icon lookup and the array release need no book.
 */
#include "framework/bookdict/SDicAPI.h"

#include "framework/bookdict/CSPrivateDicV2.h"

#include <cstdlib>
#include <new>

using namespace bookdict;

namespace {
// SDicBook is only a label for the pointer, so the cast is right just for values made by handleOf,
// and it checks nothing.
CSPrivateDicV2* book(SDICHANDLE h) { return reinterpret_cast<CSPrivateDicV2*>(h); }
SDICHANDLE handleOf(CSPrivateDicV2* b) { return reinterpret_cast<SDICHANDLE>(b); }

// Both ways of opening meet here. The object becomes a handle only when the method reports SDIC_OK
// and the book says it is open; otherwise it is deleted again and *handle stays null.
uint32_t openBook(const char* catalogPath, SDICHANDLE* handle, bool dummy, const char* soundFolder, bool keepSound,
                  bool allowNoBody, const char* pictureFolder, bool keepPicture, const char* bodyFolder) {
    if (!handle) return SDIC_ERR_BAD_ARGUMENT;
    *handle = nullptr;
    // The nothrow form turns a failed allocation of the object into a status code instead of an
    // exception leaving through the C interface.
    auto* b = new (std::nothrow) CSPrivateDicV2;
    if (!b) return SDIC_ERR_NO_MEMORY;
    uint32_t rc = dummy ? b->Fn_OpenDummyDictionary(catalogPath, soundFolder, keepSound, allowNoBody, pictureFolder,
                                                    keepPicture)
                        : b->Fn_OpenDictionary(catalogPath, soundFolder, keepSound, allowNoBody, pictureFolder,
                                               keepPicture, bodyFolder);
    if (rc != SDIC_OK || !b->isOpen()) {
        delete b;
        // A failed dummy open still answers SDIC_OK, so its callers have to look at the handle. A
        // real open passes on the error code, or SDIC_ERR_NOT_OPEN when the method reported
        // success without an open book.
        return dummy ? SDIC_OK : (rc != SDIC_OK ? rc : SDIC_ERR_NOT_OPEN);
    }
    *handle = handleOf(b);
    return SDIC_OK;
}
}  // namespace

extern "C" {

uint32_t SDicOpenDictionary(const char* catalogPath, SDICHANDLE* handle, const char* soundFolder, bool keepSound,
                            bool allowNoBody, const char* pictureFolder, bool keepPicture, const char* bodyFolder) {
    return openBook(catalogPath, handle, false, soundFolder, keepSound, allowNoBody, pictureFolder, keepPicture,
                    bodyFolder);
}

uint32_t SDicOpenDummyDictionary(const char* catalogPath, SDICHANDLE* handle, const char* soundFolder,
                                 bool keepSound, bool allowNoBody, const char* pictureFolder, bool keepPicture) {
    return openBook(catalogPath, handle, true, soundFolder, keepSound, allowNoBody, pictureFolder, keepPicture,
                    nullptr);
}

uint32_t SDicCloseDictionary(SDICHANDLE h) {
    // Deleting a null handle does nothing. A live handle is dead afterwards: a second close or
    // another call on it would touch freed memory.
    delete book(h);
    return SDIC_OK;
}

void SDicGetHonbunBlockInformation(SDICHANDLE h, uint32_t* first, uint32_t* last) {
    book(h)->Fn_GetHonbunBlockInformation(first, last);
}
bool SDicIsZenbunSearch(SDICHANDLE h) { return book(h)->Fn_IsZenbunSearch(); }
uint32_t SDicGetAvailableMethods(SDICHANDLE h, uint32_t* bits) { return book(h)->Fn_GetAvailableMethods(bits); }

uint32_t SDicGetMultiSearchCount(SDICHANDLE h, uint16_t* count) { return book(h)->Fn_GetMultiSearchCount(count); }
uint32_t SDicGetMultiSearchName(SDICHANDLE h, uint16_t index, char** name) {
    return book(h)->Fn_GetMultiSearchName(index, name);
}
uint32_t SDicGetMultiSearchEntryCount(SDICHANDLE h, uint16_t index, uint8_t* count) {
    return book(h)->Fn_GetMultiSearchEntryCount(index, count);
}
uint32_t SDicGetMultiSearchEntryInfo(SDICHANDLE h, uint16_t index, uint8_t entry, char** label, bool* hasCandidates) {
    return book(h)->Fn_GetMultiSearchEntryInfo(index, entry, label, hasCandidates);
}
uint32_t SDicGetMultiSearchReferenceList(SDICHANDLE h, uint16_t index, uint8_t entry, SDICMULTIREFLIST** list) {
    return book(h)->Fn_GetMultiSearchReferenceList(index, entry, list);
}

// The query isn't plain typed text: ZelkoQkedEngine::lookupQKED sends two leading bytes, then JIS
// pairs, ended by a zero byte. That caller also goes on after SDIC_ERR_NOT_AVAILABLE, provided
// hitCount is at least 1.
uint32_t SDicExecIndexSearch(SDICHANDLE h, const char* query, int flag, bool keepPrevious, long* hitCount,
                             long* firstIndex) {
    return book(h)->Fn_ExecIndexSearch(query, flag, keepPrevious, hitCount, firstIndex);
}
// Reads from the search state of the same handle, so SDicExecIndexSearch has to come first;
// lookupQKED asks for index 0.
uint32_t SDicGetSearchResult(SDICHANDLE h, uint32_t index, SDICITEMADDRESS* item) {
    return book(h)->Fn_GetSearchResult(index, item);
}

// The length is 16 bits wide here, against 32 bits in SDicGetBodyData, so callers need a variable
// of the matching type.
uint32_t SDicGetHeadword(SDICHANDLE h, const SDICADDRESS* address, char** text, uint16_t* length, bool flag) {
    return book(h)->Fn_GetHeadword(address, text, length, flag);
}
uint32_t SDicGetBodyData(SDICHANDLE h, const SDICADDRESS* address, char** data, uint32_t* length) {
    return book(h)->Fn_GetBodyData(address, data, length);
}
uint32_t SDicGetPrevEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to) {
    return book(h)->Fn_GetPrevEntryAddress(from, to);
}
uint32_t SDicGetNextEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to) {
    return book(h)->Fn_GetNextEntryAddress(from, to);
}
uint32_t SDicGetZenbunPrevEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to) {
    return book(h)->Fn_GetZenbunPrevEntryAddress(from, to);
}
uint32_t SDicGetZenbunNextEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to) {
    return book(h)->Fn_GetZenbunNextEntryAddress(from, to);
}

uint16_t SDicCustomCharCodeNumber(SDICHANDLE h, bool fullWidth) { return book(h)->Fp_CustomCharCodeNumber(fullWidth); }
uint16_t SDicStartCharCodeNumber(SDICHANDLE h, bool fullWidth) { return book(h)->Fp_StartCharCodeNumber(fullWidth); }
int SDicCustomCharCodeToIndex(SDICHANDLE h, bool fullWidth, uint16_t code) {
    return book(h)->Fp_CustomCharCodeToIndex(fullWidth, code);
}
uint32_t SDicGetCustomCharacterBitmap(SDICHANDLE h, bool fullWidth, uint16_t code, uint16_t size, uint8_t** bitmap) {
    return book(h)->Fn_GetCustomCharacterBitmap(fullWidth, code, size, bitmap);
}
// The caller supplies the buffer here, since a plain pointer can't hand back an allocation;
// SDicGetCustomCharacterBitmap instead stores a pointer through its last argument.
uint32_t SDicGetRawCustomCharacterBitmap(SDICHANDLE h, bool fullWidth, uint16_t code, uint16_t size,
                                         uint8_t* buffer, uint16_t* length) {
    return book(h)->Fn_GetRawCustomCharacterBitmap(fullWidth, code, size, buffer, length);
}

uint32_t SDicIsValidAddress(SDICHANDLE h, const SDICADDRESS* address, uint16_t kind) {
    return book(h)->Fn_IsValidAddress(address, kind);
}
uint32_t SDicGetPictureData(SDICHANDLE h, const uint8_t* reference, char** name, uint32_t* nameLength,
                            uint8_t** data, uint32_t* length) {
    return book(h)->Fn_GetPictureData(reference, name, nameLength, data, length);
}
uint32_t SDicGetPictureDataDirect(SDICHANDLE h, const SDICADDRESS* address, uint8_t** data, uint32_t* length) {
    return book(h)->Fn_GetPictureDataDirect(address, data, length);
}
uint32_t SDicGetStreamData(SDICHANDLE h, const uint8_t* reference, char** name, uint32_t* nameLength,
                           uint8_t** data, uint32_t* length) {
    return book(h)->Fn_GetStreamData(reference, name, nameLength, data, length);
}
uint32_t SDicReadData(SDICHANDLE h, const SDICADDRESS* address, uint32_t length, char** data) {
    return book(h)->Fn_ReadData(address, length, data);
}
uint32_t SDicGetMenuData(SDICHANDLE h, const SDICADDRESS* address, char** data, uint32_t* length, bool* more) {
    return book(h)->Fn_GetMenuData(address, data, length, more);
}
uint32_t SDicGetColorMenuData(SDICHANDLE h, const SDICADDRESS* address, char** data, uint32_t* length) {
    return book(h)->Fn_GetColorMenuData(address, data, length);
}

uint32_t SDicGetPublisherInfo(SDICHANDLE h, char** text, uint32_t* length) {
    return book(h)->Fn_GetPublisherInfo(text, length);
}
int SDicGetPublisherVersion(SDICHANDLE h) { return book(h)->Fn_GetPublisherVersion(); }
uint32_t SDicGetContentType(SDICHANDLE h, uint32_t* type) { return book(h)->Fn_GetContentType(type); }
uint32_t SDicGetDataSpecVersion(SDICHANDLE h, uint32_t* major, uint32_t* minor) {
    return book(h)->Fn_GetDataSpecVersion(major, minor);
}
uint32_t SDicTruncateHeadword(SDICHANDLE h, const char* text, char** out, int limit) {
    return book(h)->Fn_TruncateHeadword(text, out, limit);
}
// The returned text lives in the book, so copy it if it is needed after SDicCloseDictionary.
const char* SDicGetDicName(SDICHANDLE h) { return book(h)->Fn_GetDicName(); }
uint32_t SDicGetDicID(SDICHANDLE h) { return book(h)->Fn_GetDicID(); }
uint32_t SDicGetMovieFileName(SDICHANDLE h, const uint8_t* reference, char** fileName, uint32_t* fileNameLength,
                              char** label, uint32_t* labelLength, uint32_t* value1, uint32_t* value2,
                              uint32_t* value3, uint32_t* value4) {
    return book(h)->Fn_GetMovieFileName(reference, fileName, fileNameLength, label, labelLength, value1, value2,
                                        value3, value4);
}
uint32_t SDicSetKillCompare(SDICHANDLE h, bool on) {
    book(h)->Fn_KillCompare(on);
    // A fixed answer: this status tells nothing about whether the setting changed.
    return SDIC_OK;
}

// Works from a catalog path, so no book has to be open. Each size is optional: a null pointer
// skips it, and two null pointers give SDIC_OK without any lookup.
uint32_t SDicGetDicIconInformation(const char* catalogPath, uint8_t** large, uint8_t** small) {
    if (large) {
        *large = GFnGetDicIconBitmap(catalogPath, true);
        if (!*large) return SDIC_ERR_NO_ICON;
    }
    if (small) {
        *small = GFnGetDicIconBitmap(catalogPath, false);
        if (!*small) {
            if (large) {
                // A caller who asked for both sizes gets both or neither. The large icon goes back
                // with free, not delete[], and is nulled so that the caller doesn't release it a
                // second time.
                std::free(*large);
                *large = nullptr;
            }
            return SDIC_ERR_NO_ICON;
        }
    }
    return SDIC_OK;
}

// For new[] memory only, since delete[] on a malloc'd block is undefined; a null pointer does
// nothing.
void SDicFreeArray(uint8_t* data) { delete[] data; }

}  // extern "C"
