// Installs the panels' widgets into the panel window controllers of this process: the
// self-contained form's window content and the preferences window; also the platform's beep,
// the add-to-user-dictionary sheet's window and the font metrics of the dictionary library's
// results, and the page window for pages no browser takes. An application with
// windows calls it once at start; without it the controllers run headless.
#pragma once

void installPanelViews();
