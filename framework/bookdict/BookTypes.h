// Addresses, hits and result codes shared by every layer of the book engine and its callers.
#pragma once

#include <cstdint>

namespace bookdict {

// A place in a book: a book-wide block number and a byte offset that may run past the block
// into the following ones.
struct _SDICADDRESS {
    uint32_t dwBlock = 0;
    uint32_t dwOffset = 0;
};

// One search hit.
struct _SDICITEMADDRESS {
    uint32_t dwReserved = 0;
    _SDICADDRESS headword;
    _SDICADDRESS body;
};
static_assert(sizeof(_SDICITEMADDRESS) == 20);

// Result codes of the book engine: 0 for success, 0x8xxxxxxx for errors.
enum : uint32_t {
    SDIC_OK = 0,
    SDIC_ERR_ERRNO_BASE = 0x80000000,  // + errno
    SDIC_ERR_NO_MEMORY = 0x8000000C,
    SDIC_ERR_BAD_ARGUMENT = 0x80000016,
    SDIC_ERR_UNSUPPORTED_FORM = 0x80041001,
    SDIC_ERR_NO_ICON = 0x80041004,
    SDIC_ERR_NO_BODY = 0x80041006,
    SDIC_ERR_NOT_OPEN = 0x80041007,
    SDIC_ERR_SYNTAX = 0x80041009,
    SDIC_ERR_NOT_AVAILABLE = 0x8004100C,
    SDIC_ERR_READ = 0x8004100D,
    SDIC_ERR_STRUCTURE = 0x8004100E,
    SDIC_ERR_NO_FOLDER = 0x8004100F,
    SDIC_ERR_NO_NEIGHBOUR = 0x80041010,
    SDIC_ERR_BAD_ADDRESS = 0x80041011,
    SDIC_ERR_ABSENT = 0x80041012,
};

}  // namespace bookdict
