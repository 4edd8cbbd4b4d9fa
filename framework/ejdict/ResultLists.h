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

// Readers of the same lists; they stop at an item that would run past `size`.
std::vector<std::string> readLabelList(Handle list, unsigned long size);
std::vector<std::string> readRecordList(Handle list, unsigned long size);

}  // namespace ejdict
