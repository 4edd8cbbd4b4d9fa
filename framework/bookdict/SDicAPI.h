// The book engine's exported interface: plain functions over an opaque, pointer-sized book
// handle. Everything outside the engine (the display, the wrappers, the panels, the editor)
// reaches books only through these.
//
// Ownership: texts, bodies, menus, raw data, labels, gaiji and icon images are malloc'd and go
// back with free; picture and sound data are new[]'d and go back with SDicFreeArray (delete[]).
// The title of SDicGetDicName and the list of SDicGetMultiSearchReferenceList belong to the book.
//
// A handle may be used by one thread at a time; different handles may be used on different
// threads (every piece of search state, the "entry shorter than key" flag included, is per book).
#pragma once

#include "framework/bookdict/BookTypes.h"

#include <cstdint>

namespace bookdict {
struct _SDICMULTIREFLIST;
}

struct SDicBook;  // never defined for callers
using SDICHANDLE = SDicBook*;
static_assert(sizeof(SDICHANDLE) == sizeof(void*));

using SDICADDRESS = bookdict::_SDICADDRESS;
using SDICITEMADDRESS = bookdict::_SDICITEMADDRESS;
using SDICMULTIREFLIST = bookdict::_SDICMULTIREFLIST;

extern "C" {

uint32_t SDicOpenDictionary(const char* catalogPath, SDICHANDLE* handle, const char* soundFolder, bool keepSound,
                            bool allowNoBody, const char* pictureFolder, bool keepPicture, const char* bodyFolder);
uint32_t SDicOpenDummyDictionary(const char* catalogPath, SDICHANDLE* handle, const char* soundFolder,
                                 bool keepSound, bool allowNoBody, const char* pictureFolder, bool keepPicture);
uint32_t SDicCloseDictionary(SDICHANDLE h);

void SDicGetHonbunBlockInformation(SDICHANDLE h, uint32_t* first, uint32_t* last);
bool SDicIsZenbunSearch(SDICHANDLE h);
uint32_t SDicGetAvailableMethods(SDICHANDLE h, uint32_t* bits);

uint32_t SDicGetMultiSearchCount(SDICHANDLE h, uint16_t* count);
uint32_t SDicGetMultiSearchName(SDICHANDLE h, uint16_t index, char** name);
uint32_t SDicGetMultiSearchEntryCount(SDICHANDLE h, uint16_t index, uint8_t* count);
uint32_t SDicGetMultiSearchEntryInfo(SDICHANDLE h, uint16_t index, uint8_t entry, char** label, bool* hasCandidates);
uint32_t SDicGetMultiSearchReferenceList(SDICHANDLE h, uint16_t index, uint8_t entry, SDICMULTIREFLIST** list);

uint32_t SDicExecIndexSearch(SDICHANDLE h, const char* query, int flag, bool keepPrevious, long* hitCount,
                             long* firstIndex);
uint32_t SDicGetSearchResult(SDICHANDLE h, uint32_t index, SDICITEMADDRESS* item);

uint32_t SDicGetHeadword(SDICHANDLE h, const SDICADDRESS* address, char** text, uint16_t* length, bool flag);
uint32_t SDicGetBodyData(SDICHANDLE h, const SDICADDRESS* address, char** data, uint32_t* length);
uint32_t SDicGetPrevEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to);
uint32_t SDicGetNextEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to);
uint32_t SDicGetZenbunPrevEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to);
uint32_t SDicGetZenbunNextEntryAddress(SDICHANDLE h, const SDICADDRESS* from, SDICADDRESS* to);

uint16_t SDicCustomCharCodeNumber(SDICHANDLE h, bool fullWidth);
uint16_t SDicStartCharCodeNumber(SDICHANDLE h, bool fullWidth);
int SDicCustomCharCodeToIndex(SDICHANDLE h, bool fullWidth, uint16_t code);
uint32_t SDicGetCustomCharacterBitmap(SDICHANDLE h, bool fullWidth, uint16_t code, uint16_t size, uint8_t** bitmap);
uint32_t SDicGetRawCustomCharacterBitmap(SDICHANDLE h, bool fullWidth, uint16_t code, uint16_t size,
                                         uint8_t* buffer, uint16_t* length);

uint32_t SDicIsValidAddress(SDICHANDLE h, const SDICADDRESS* address, uint16_t kind);
uint32_t SDicGetPictureData(SDICHANDLE h, const uint8_t* reference, char** name, uint32_t* nameLength,
                            uint8_t** data, uint32_t* length);
uint32_t SDicGetPictureDataDirect(SDICHANDLE h, const SDICADDRESS* address, uint8_t** data, uint32_t* length);
uint32_t SDicGetStreamData(SDICHANDLE h, const uint8_t* reference, char** name, uint32_t* nameLength,
                           uint8_t** data, uint32_t* length);
uint32_t SDicReadData(SDICHANDLE h, const SDICADDRESS* address, uint32_t length, char** data);
uint32_t SDicGetMenuData(SDICHANDLE h, const SDICADDRESS* address, char** data, uint32_t* length, bool* more);
uint32_t SDicGetColorMenuData(SDICHANDLE h, const SDICADDRESS* address, char** data, uint32_t* length);

uint32_t SDicGetPublisherInfo(SDICHANDLE h, char** text, uint32_t* length);
int SDicGetPublisherVersion(SDICHANDLE h);
uint32_t SDicGetContentType(SDICHANDLE h, uint32_t* type);
uint32_t SDicGetDataSpecVersion(SDICHANDLE h, uint32_t* major, uint32_t* minor);
uint32_t SDicTruncateHeadword(SDICHANDLE h, const char* text, char** out, int limit);
const char* SDicGetDicName(SDICHANDLE h);
uint32_t SDicGetDicID(SDICHANDLE h);
uint32_t SDicGetMovieFileName(SDICHANDLE h, const uint8_t* reference, char** fileName, uint32_t* fileNameLength,
                              char** label, uint32_t* labelLength, uint32_t* value1, uint32_t* value2,
                              uint32_t* value3, uint32_t* value4);
uint32_t SDicSetKillCompare(SDICHANDLE h, bool on);
uint32_t SDicGetDicIconInformation(const char* catalogPath, uint8_t** large, uint8_t** small);

// Releases picture and sound data.
void SDicFreeArray(uint8_t* data);

}  // extern "C"
