// The host application's own settings, for the panels that keep theirs there (the
// literature-search form). A host that holds its defaults (AppShell::defaults()) hands them
// over, so that both write one working copy; otherwise the panels load the file of the main
// bundle's identifier themselves.
#pragma once

namespace appkit {
class AppDefaults;
}

// Not owned; null gives the panels' own copy back.
void setPanelHostDefaults(appkit::AppDefaults* defaults);
appkit::AppDefaults& panelHostDefaults();
