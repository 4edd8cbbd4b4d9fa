// The command menus of a document window beside its Translation menu: Edit (the find items,
// the column copies and row deletion), Tools (the tool calls, the world clock and the
// converter) and Window (the drawers' closers and the font items), each item carrying the tag
// by which the document enables it; and the window's find panel.
#pragma once

class DocumentWindow;

void addDocumentCommandMenus(DocumentWindow& window);
