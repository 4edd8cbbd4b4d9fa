// Shows the body of one book hit in an entry view: the hit's book is opened by its name in the
// browser's list, its body read at the hit's address and handed to the view.
#pragma once

#include "framework/bookdict/EntryRecords.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/bookdict/views/ZelkoResultView.h"

namespace bookdict {

// The book's engine when the body was shown; null (the view left empty) when the book cannot
// be opened or the body cannot be read.
SDICHANDLE showBookHit(ZelkoResultView& view, ZelkoQkedEngine& books, const WordData& hit,
                       ResultLinkHandler* sender, int fontSize);

}  // namespace bookdict
