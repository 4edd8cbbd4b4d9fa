/*
 * Provides movable blocks on top of malloc and a fixed table of named blocks. A handle is the
 * address of the data pointer inside a small heap record, so a resize can move the bytes and
 * update the pointer while the handle stays the same. Named blocks live in one static table and
 * last until DeleteFileMapping; unmapping a view or closing a handle releases nothing.
 */
#include "framework/ejdict/WinMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ejdict {

namespace {

// The address comes first, so that a pointer to the block record is a pointer to the address.
struct MovableBlock {
    char* data;
    std::size_t size;
};
static_assert(offsetof(MovableBlock, data) == 0);

// Valid only for handles that GlobalAlloc made, since it takes the pointer's address for that of
// the whole record.
MovableBlock* blockOf(Handle h) { return reinterpret_cast<MovableBlock*>(h); }

SHTblEntry SHTbl[kNamedBlockCount];

// The handle value CreateMutex gives out; any non-null value would do.
char gMutexToken;

}  // namespace

Handle GlobalAlloc(unsigned flags, std::size_t size) {
    auto* b = new (std::nothrow) MovableBlock{nullptr, size};
    if (!b) return nullptr;
    // A size of 0 still gets one byte, so null data means failure alone; the recorded size stays
    // 0.
    b->data = static_cast<char*>((flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1));
    if (!b->data) {
        delete b;
        return nullptr;
    }
    return &b->data;
}

void* GlobalLock(Handle h) { return h ? *h : nullptr; }

void GlobalUnlock(Handle) {}

Handle GlobalReAlloc(Handle h, std::size_t size, unsigned flags) {
    if (!h) return nullptr;
    MovableBlock* b = blockOf(h);
    char* data = static_cast<char*>(std::realloc(b->data, size ? size : 1));
    if (!data) return nullptr;
    // Only the grown part is cleared: from 10 to 16 bytes, that is bytes 10 to 15. It needs the
    // old size, so b->size is updated afterwards.
    if ((flags & GMEM_ZEROINIT) && size > b->size) std::memset(data + b->size, 0, size - b->size);
    b->data = data;
    b->size = size;
    return h;
}

void GlobalFree(Handle h) {
    if (!h) return;
    MovableBlock* b = blockOf(h);
    std::free(b->data);
    delete b;
}

std::size_t GetHandleSize(Handle h) { return h ? blockOf(h)->size : 0; }

void DisposeHandle(Handle h) { GlobalFree(h); }

void* CreateFileMapping(void*, void*, std::uint32_t, std::uint32_t, std::uint32_t sizeLow, const char* name) {
    if (!name) return nullptr;
    std::size_t len = std::strlen(name);
    if (len == 0 || len >= kNamedBlockNameSize) return nullptr;
    for (auto& e : SHTbl)
        if (e.name[0] && std::strcmp(e.name, name) == 0) return e.size >= sizeLow ? &e : nullptr;
    for (auto& e : SHTbl) {
        // An empty name marks a free slot, which is why an empty name is refused above. With all
        // slots taken the result is null.
        if (e.name[0]) continue;
        std::memcpy(e.name, name, len + 1);
        e.size = sizeLow;
        e.block = std::malloc(sizeLow ? sizeLow : 1);
        return &e;
    }
    return nullptr;
}

void* MapViewOfFile(void* mapping, std::uint32_t, std::uint32_t, std::uint32_t, std::size_t) {
    return mapping ? static_cast<SHTblEntry*>(mapping)->block : nullptr;
}

int UnmapViewOfFile(const void*) { return 1; }

void DeleteFileMapping() {
    for (auto& e : SHTbl) {
        // Every mapping and view handed out before is dead after this. Clearing the entry empties
        // its name and so frees the slot.
        std::free(e.block);
        e = SHTblEntry{};
    }
}

std::uint32_t MappingSize(const void* mapping) {
    return mapping ? static_cast<const SHTblEntry*>(mapping)->size : 0;
}

// Always 0, so it cannot tell a caller whether CreateFileMapping found an existing block or made a
// new one.
std::uint32_t GetLastError() { return 0; }

int CloseHandle(void*) { return 1; }

void* CreateMutex(void*, int, const char*) { return &gMutexToken; }

// In the Windows interface 0 means that the wait succeeded, so callers go on as owners of the
// lock.
std::uint32_t WaitForSingleObject(void*, std::uint32_t) { return 0; }

int ReleaseMutex(void*) { return 1; }

}  // namespace ejdict
