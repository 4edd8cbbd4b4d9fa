// The undo history of a document's rows: the rows as they were before each change the user can
// take back, newest last. A change to the rows as a whole (a run, a paste, a row split, merged
// or deleted, an alternative chosen) keeps every row; an edit typed into a pane keeps that one
// row, found again by its source text, which lives as long as the row.
//
// Rows that did not change between two entries share their texts and word records, so that a
// long history of a long document costs little more than the rows that changed.
#pragma once

#include "platform/PropertyList.h"

#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// One row as the history keeps it.
struct ZERowState {
    QPointer<QTextDocument> identity;  // the row's source text
    QString texts[3];                  // source, translation, confirmation
    std::shared_ptr<const platform::PlistArray> postInfo;
    bool status = false, direction = true, judge = false, lock = false, hand = false;
    std::optional<bool> caseTrans, checker;
    std::optional<platform::PlistValue> tma;
};

struct ZEUndoEntry {
    bool wholeDocument = true;
    std::vector<ZERowState> rows;  // every row, or the one row edited
    int pane = 0;                  // the pane edited (a row edit)
    unsigned currentLine = 0;
};

class ZEUndoHistory {
public:
    // How many changes can be taken back.
    static constexpr std::size_t kDepth = 40;

    void push(ZEUndoEntry entry);
    bool empty() const { return entries_.empty(); }
    std::optional<ZEUndoEntry> pop();
    void clear();

    // A row's state with its texts and word records shared with the last state kept of the
    // same row when they are equal.
    ZERowState share(ZERowState state);

private:
    std::deque<ZEUndoEntry> entries_;
    // The last state kept of each row, by its source text (an entry whose identity went is
    // stale and not used).
    std::unordered_map<const QTextDocument*, ZERowState> last_;
};
