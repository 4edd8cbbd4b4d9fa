/*
 * Keeps finished searches in a hash map that belongs to the thread, so finding and keeping a
 * record take no lock. A record is found only under the same dictionary token, chain number, speed
 * and key text. Tokens and chain numbers are handed out for the whole process, so they mean the
 * same on every thread.
 */
#include "engine/linguistics/SearchMemo.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

// The searches of a few dozen sentences for the four or five members of a composite; about
// 100 bytes a key, most of them for searches that found nothing.
constexpr std::size_t kMemoLimit = 16384;

struct KeyHash {
    std::size_t operator()(const SearchMemoKey& k) const {
        std::size_t h = std::hash<std::string_view>()(k.key);
        // Tokens are small consecutive numbers; the multiplication spreads them over all bits.
        h ^= (k.token * 0x9e3779b97f4a7c15ULL) + (h << 6) + (h >> 2);
        return h ^ ((std::size_t(k.chain) << 20) + std::size_t(k.speed)) * 0x100000001b3ULL;
    }
};

struct KeyEqual {
    bool operator()(const SearchMemoKey& a, const SearchMemoKey& b) const {
        return a.token == b.token && a.chain == b.chain && a.speed == b.speed && a.key == b.key;
    }
};

using Memo = std::unordered_map<SearchMemoKey, std::shared_ptr<const SearchMemoRecord>, KeyHash, KeyEqual>;

Memo& ThreadMemo() {
    thread_local Memo memo = [] {
        Memo made;
        made.reserve(kMemoLimit);
        return made;
    }();
    return memo;
}

// Most searches find nothing: their records are one of these two.
const std::shared_ptr<const SearchMemoRecord>& Nothing(bool foundOne) {
    static const std::shared_ptr<const SearchMemoRecord> records[2] = {
        std::make_shared<const SearchMemoRecord>(SearchMemoRecord{{}, false}),
        std::make_shared<const SearchMemoRecord>(SearchMemoRecord{{}, true})};
    // False picks the first record, true the second.
    return records[foundOne];
}

}  // namespace

std::uint32_t SearchMemoChain(const void* const* tags, std::size_t count) {
    static std::mutex lock;
    static std::vector<std::vector<const void*>> chains;
    std::lock_guard guard(lock);
    // Chains are only ever appended, so a position once returned keeps naming the same tags.
    // Chains of different length never match.
    for (std::size_t i = 0; i < chains.size(); ++i)
        if (std::equal(chains[i].begin(), chains[i].end(), tags, tags + count)) return std::uint32_t(i);
    chains.emplace_back(tags, tags + count);
    return std::uint32_t(chains.size() - 1);
}

std::uint64_t NewLookupMemoToken() {
    static std::atomic<std::uint64_t> next{1};
    // Counting starts at 1, so the 0 of a default SearchMemoKey is no dictionary's token. Only
    // uniqueness matters, hence the relaxed order.
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<const SearchMemoRecord> FindSearchMemo(std::uint64_t token, std::uint32_t chain, int speed,
                                                       std::string_view key) {
    Memo& memo = ThreadMemo();
    if (memo.empty()) return nullptr;
    // Reused between calls so that its string keeps its storage.
    thread_local SearchMemoKey probe;
    probe.token = token;
    probe.chain = chain;
    probe.speed = speed;
    probe.key.assign(key);
    const auto found = memo.find(probe);
    return found == memo.end() ? nullptr : found->second;
}

void KeepSearchMemo(SearchMemoKey&& key, SearchMemoRecord&& record) {
    Memo& memo = ThreadMemo();
    // What replays hold stays with them.
    if (memo.size() >= kMemoLimit) memo.clear();
    // A key already kept retains its earlier record, since emplace does not overwrite.
    memo.emplace(std::move(key), record.hits.empty() ? Nothing(record.foundOne)
                                          : std::make_shared<const SearchMemoRecord>(std::move(record)));
}
