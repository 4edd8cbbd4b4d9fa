// The suite speaks Japanese in every window, Qt's own dialogs and context menus included:
// Qt's Japanese translations (Debian's qt6-translations-l10n) are loaded into the application,
// whatever language the system is set to.
#pragma once

class QCoreApplication;

namespace appkit {

// Installs Qt's Japanese translations into the application once; false when they cannot be
// found (Qt's texts then stay English).
bool installQtJapaneseTranslations(QCoreApplication& application);

}  // namespace appkit
