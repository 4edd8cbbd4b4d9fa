// Adds the text-translation, server-translation, web-search and literature-search panels with
// their widgets to the process's panel factory; installPanelViews() calls it.
#pragma once

void installSearchPanelViews();
