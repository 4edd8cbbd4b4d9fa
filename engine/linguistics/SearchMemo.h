// What a rewriting view's search of a read-only dictionary found for a key, kept for the next
// search of the same key. The search walks every candidate key its levels make and looks each up
// in the dictionary; almost all of them find nothing. A dictionary whose look-ups always answer
// the same (it says so with a memo token) gives the same candidates the same entries every time,
// and the acceptors judge those entries the same way, so a later search need only look up again
// the candidates that found entries and offer those to the same acceptors: what the acceptors
// write into the view's dictionary of rewritten entries, and what the look-up's caller sees,
// come out as they did the first time.
//
// The memo belongs to the thread, like the shared candidates its acceptors come from, and holds
// a bounded number of keys.
#pragma once

#include "engine/linguistics/RewriteRules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SearchMemoRecord {
    // A candidate key that found entries, with the acceptors of its chain that do more than
    // accept (the deepest level's first), in the order the search looked them up.
    struct Hit {
        std::string key;
        std::vector<EntryAcceptor<Entry_EX>> acceptors;
    };
    std::vector<Hit> hits;
    // The search told its callback of a reason for longer look-ups.
    bool foundOne = false;
};

// Names a chain of rule sets by their shared-candidates tags: the same tags in the same order
// give the same number for the life of the process.
std::uint32_t SearchMemoChain(const void* const* tags, std::size_t count);

// A new memo token, never given before; for dictionaries whose look-ups always answer the same.
std::uint64_t NewLookupMemoToken();

struct SearchMemoKey {
    std::uint64_t token = 0;  // of the dictionary searched
    std::uint32_t chain = 0;
    int speed = 0;
    std::string key;
};

// The record of a finished search of the key; null when none is kept.
std::shared_ptr<const SearchMemoRecord> FindSearchMemo(std::uint64_t token, std::uint32_t chain, int speed,
                                                       std::string_view key);
// Keeps the record of a finished search.
void KeepSearchMemo(SearchMemoKey&& key, SearchMemoRecord&& record);
