/*
 * Manages the entry array of a chart cell: removing, zeroing and freeing entries.
 */
#include "engine/parser/ParseChart.h"

#include <algorithm>

PCHART_CELL::~PCHART_CELL() {
    FreeEntries();
    FreeCellFeatureHeap(featureHeap);
}

void PCHART_CELL::RemoveEntry(std::uint16_t k) {
    if (k >= count) return;
    // Removing entry 1 of 4 moves entries 2 and 3 to slots 1 and 2, so indices above k held
    // elsewhere go stale.
    std::copy(entries + k + 1, entries + count, entries + k);
    --count;
    entries[count] = ParseChartEntry{};
}

void PCHART_CELL::ZapEntries() {
    if (capacity) std::fill(entries, entries + capacity, ParseChartEntry{});
    count = 0;
}

void PCHART_CELL::FreeEntries() {
    if (capacity) delete[] entries;
    entries = nullptr;
    capacity = 0;
    count = 0;
    cellIndex = nullptr;
}

std::uint16_t AllocInCellHeap(const std::uint16_t* block, PCHART_CELL* cell) {
    return AllocInCellHeap(block, cell->featureHeap);
}
