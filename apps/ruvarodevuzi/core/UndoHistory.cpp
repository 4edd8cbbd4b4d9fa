/*
 * Holds undo entries in a bounded queue worked from its newest end, while share() makes a row's
 * state reuse the buffers of that row's previous state.
 */
#include "apps/ruvarodevuzi/core/UndoHistory.h"

#include <utility>

void ZEUndoHistory::push(ZEUndoEntry entry) {
    entries_.push_back(std::move(entry));
    // With 40 entries held, a 41st drops the oldest.
    if (entries_.size() > kDepth) entries_.pop_front();
    // Rows that went leave their last states behind.
    for (auto i = last_.begin(); i != last_.end();) i = i->second.identity ? std::next(i) : last_.erase(i);
}

std::optional<ZEUndoEntry> ZEUndoHistory::pop() {
    if (entries_.empty()) return std::nullopt;
    ZEUndoEntry entry = std::move(entries_.back());
    entries_.pop_back();
    return entry;
}

void ZEUndoHistory::clear() {
    entries_.clear();
    last_.clear();
}

ZERowState ZEUndoHistory::share(ZERowState state) {
    const QTextDocument* key = state.identity.data();
    if (!key) return state;
    auto it = last_.find(key);
    // A new document can get a destroyed one's address; the old QPointer is then null and fails
    // this test.
    if (it != last_.end() && it->second.identity == state.identity) {
        const ZERowState& before = it->second;
        for (int pane = 0; pane < 3; ++pane)
            if (before.texts[pane] == state.texts[pane]) state.texts[pane] = before.texts[pane];
        if (before.postInfo && state.postInfo && *before.postInfo == *state.postInfo) state.postInfo = before.postInfo;
    }
    // Stored after the sharing, so a text unchanged over many calls keeps one buffer.
    last_[key] = state;
    return state;
}
