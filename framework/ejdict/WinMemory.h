// Movable memory blocks, process-local named blocks and a do-nothing mutex, under the
// Windows names the dictionary library was written against. Nothing outside the library
// uses them, apart from the callers that dispose of the result blocks it hands out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ejdict {

// A movable block: the handle points at the block's current address, so the block may move
// on a resize while the handle stays valid.
using Handle = char**;

constexpr unsigned GMEM_ZEROINIT = 0x40;

Handle GlobalAlloc(unsigned flags, std::size_t size);
void* GlobalLock(Handle h);
void GlobalUnlock(Handle h);
// Null when the resize fails; the block is then left as it was.
Handle GlobalReAlloc(Handle h, std::size_t size, unsigned flags);
void GlobalFree(Handle h);

// The platform's side of the same blocks: callers of the library size and dispose of result
// lists with these.
std::size_t GetHandleSize(Handle h);
void DisposeHandle(Handle h);

// Named blocks. A mapping handle is the address of a table entry; a view is its block.
constexpr int kNamedBlockCount = 10;
constexpr std::size_t kNamedBlockNameSize = 64;

struct SHTblEntry {
    char name[kNamedBlockNameSize];
    std::uint32_t size;
    void* block;
};

// Only the name and the low size are used. An existing entry of that name comes back when it
// is at least as large as asked for; asking for more than it holds gives null, so that no
// caller ever fills a smaller block than it sized its data for.
void* CreateFileMapping(void* file, void* security, std::uint32_t protection, std::uint32_t sizeHigh,
                        std::uint32_t sizeLow, const char* name);
void* MapViewOfFile(void* mapping, std::uint32_t access = 0, std::uint32_t offsetHigh = 0,
                    std::uint32_t offsetLow = 0, std::size_t bytes = 0);
int UnmapViewOfFile(const void* address);
void DeleteFileMapping();
// The size an entry was made with (0 for null); lets readers bound their work to the block.
std::uint32_t MappingSize(const void* mapping);
std::uint32_t GetLastError();
int CloseHandle(void* handle);

// The library is used from one thread; the lock it asks for is never contended.
void* CreateMutex(void* security, int initialOwner, const char* name);
std::uint32_t WaitForSingleObject(void* handle, std::uint32_t timeout);
int ReleaseMutex(void* handle);

}  // namespace ejdict
