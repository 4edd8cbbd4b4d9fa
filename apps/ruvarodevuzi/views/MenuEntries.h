// Turns the document's menu entries (core/DocumentCommands.h) into menu actions whose
// triggering runs the document's command.
#pragma once

#include "apps/ruvarodevuzi/core/DocumentCommands.h"

#include <QPointer>

#include <vector>

class MyDocument;
class QAction;
class QMenu;

// Inserts the entries before `before` (at the end when null), titles from the application's
// string table.
void insertMenuEntries(QMenu& menu, const std::vector<ZEMenuEntry>& entries, MyDocument& document,
                       QAction* before = nullptr);
