#include "framework/panels/PanelProcess.h"

#include "framework/ejdict/module/TarselModule.h"
#include "framework/panels/LookupPanelShare.h"
#include "framework/panels/QKRSSControllerBase.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZFWiPodController.h"
#include "framework/services/PanelServices.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"

int gCallCount = 0;
QString gDictAndHelperPath;

namespace {
std::weak_ptr<PanelProcess> livingSet;
}

std::shared_ptr<PanelProcess> PanelProcess::current() { return livingSet.lock(); }

std::shared_ptr<PanelProcess> PanelProcess::acquire() {
    if (auto set = livingSet.lock()) return set;
    std::shared_ptr<PanelProcess> set(new PanelProcess());
    livingSet = set;
    return set;
}

PanelProcess::PanelProcess() {
    // The panels' feed reader serves the subscriber's refreshes and the translated feeds.
    installQKRSSCore();
    if (gZelkoCommonModule) {
        // The host made the module and loaded the registries; remember which path plist, so a
        // later set of ours loads the same one.
        gDictAndHelperPath = zelkoPathDictAndHelper();
    } else {
        commonModule_.makeIfMissing();
        zelkoPathInitialize();
        zelkoPathLoadDictAndHelper(gDictAndHelperPath);
        zelkoStyleInitialize();
        zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
        zelkoStyleSetTechDictUrl(zelkoPathTechnicalDicEngFolderURL(),
                                 zelkoPathTechnicalDicJpnFolderURL());
        zelkoStyleSetUserDictUrl(zelkoPathUserDicFolderURL());
    }
    communication_.makeIfMissing();
    plist_.makeIfMissing();
    // The player watcher stays to the end of the process.
    if (!gZFWiPod) gZFWiPod = new ZFWiPodController();
}

void PanelProcess::makeWebServices(int ownedApplet) {
    if (gTranslationController2) {
        if (!gRSSSubscriber2) zelkoMakeWebServices({}, {}, {}, std::nullopt);
        return;
    }
    QString folder;
    switch (ownedApplet) {
        case ZELKO_APPLET_TE: folder = zelkoPathTECacheFolderURL(); break;
        case ZELKO_APPLET_TMA: folder = zelkoPathAtokCacheFolderURL(); break;
        case ZELKO_APPLET_ZM: folder = zelkoPathZMCacheFolderURL(); break;
        case ZELKO_APPLET_SB: folder = zelkoPathSBCacheFolderURL(); break;
        default: folder = zelkoPathCacheFolderURL(); break;
    }
    // Pages left by an earlier run of these hosts are of no more use.
    if (!folder.isEmpty() && (ownedApplet == ZELKO_APPLET_TE || ownedApplet == ZELKO_APPLET_TMA ||
                              ownedApplet == ZELKO_APPLET_ZM || ownedApplet == ZELKO_APPLET_SB))
        ZelkoCommonModule::removeFileInDirectory(folder);
    zelkoMakeWebServices(zelkoPathGetAppleyPath(ownedApplet), folder, zelkoPathRSSCacheFolderURL(),
                         std::nullopt);
    madeWebServices_ = true;
}

std::shared_ptr<LookupPanelShare> PanelProcess::lookupShare(const QString& pluginsFolder) {
    if (auto share = lookupShare_.lock()) return share;
    auto share = std::make_shared<LookupPanelShare>(pluginsFolder);
    lookupShare_ = share;
    return share;
}

void PanelProcess::makeTarselModule(const QString& cacheName) {
    if (tarsel_.makeIfMissing()) gTarselModule->load(cacheName);
}

PanelProcess::~PanelProcess() {
    if (madeWebServices_) {
        delete gRSSSubscriber2;  // writes the list back first
        gRSSSubscriber2 = nullptr;
        delete gTranslationController2;
        gTranslationController2 = nullptr;
    }
    tarsel_.reset();
    plist_.reset();
    communication_.reset();
    if (commonModule_.owns()) {
        zelkoPathTerminate();
        zelkoStyleTerminate();
        commonModule_.reset();
    }
}
