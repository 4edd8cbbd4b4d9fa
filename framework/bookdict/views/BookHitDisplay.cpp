/*
 * Clears the view, then goes from the hit's book name to an engine, from its address to a body and
 * from the body to the view, returning null at the first step that fails.
 */
#include "framework/bookdict/views/BookHitDisplay.h"

#include <cstdlib>

namespace bookdict {

SDICHANDLE showBookHit(ZelkoResultView& view, ZelkoQkedEngine& books, const WordData& hit,
                       ResultLinkHandler* sender, int fontSize) {
    view.clearView();
    const auto name = hit.dicInfo().find("Name");
    if (name == hit.dicInfo().end() || !name->second.isString()) return nullptr;
    SDICHANDLE engine = books.loadEngineWithDecode(name->second.string());
    if (!engine) return nullptr;
    const SDICADDRESS address = hit.addr();
    char* body = nullptr;
    uint32_t length = 0;
    if (SDicGetBodyData(engine, &address, &body, &length) != 0) return nullptr;
    view.showDetailColor(engine, reinterpret_cast<const uint8_t*>(body), length, address, sender, fontSize);
    // The body buffer belongs to this function and is malloc memory, so it is released with free
    // once the view has been filled.
    std::free(body);
    view.resetCursorRects();
    return engine;
}

}  // namespace bookdict
