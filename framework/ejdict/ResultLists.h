// The result lists the library hands to its callers: movable blocks of items laid end to end,
// each a length in host order (u16 for headword lists, u32 for records) and its bytes.
#pragma once

#include "framework/ejdict/WinMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ejdict {

// Null when the items are empty or the block cannot be made (`ok` then false).
Handle makeLabelList(const std::vector<std::string>& labels, unsigned long& size, bool& ok);
Handle makeRecordList(const std::vector<std::string>& records, unsigned long& size, bool& ok);

// The addresses of the first `n` items of a headword list (each at its length field), within
// the list's `size` bytes. 1, or 0 without an array or when the list holds fewer items.
int GetMemAddr(const char* list, unsigned long size, std::size_t n, const char** addresses);

// Readers of the same lists; they stop at an item that would run past `size`.
std::vector<std::string> readLabelList(Handle list, unsigned long size);
std::vector<std::string> readRecordList(Handle list, unsigned long size);

}  // namespace ejdict
