#include "framework/panels/LookupPanelShare.h"

#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/services/FileAccess.h"

LookupPanelShare::LookupPanelShare(const QString& pluginsFolder)
    : engine_(std::make_unique<bookdict::ZelkoQkedEngine>(bookdict::ZelkoQkedEngine::defaultSettings(
          FileAccess::filePathTemporaryQKED().toStdString(), FileAccess::filePathCacheQKED().toStdString()))),
      plugin_(pluginsFolder.isEmpty() ? std::make_unique<bookdict::ZelkoQkedPlugin>()
                                      : std::make_unique<bookdict::ZelkoQkedPlugin>(pluginsFolder.toStdString())) {}

LookupPanelShare::~LookupPanelShare() {
    // The views' drawing uses the book engine: it goes first, then the plug-ins, then the engine.
    viewShare.reset();
    plugin_.reset();
    engine_.reset();
}
