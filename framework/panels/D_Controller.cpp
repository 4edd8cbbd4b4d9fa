/*
 * Carries out literature searches announced by notification, either opening the address at once or
 * sending it through translation first. doPubMedSearch handles the request and
 * webSearchFinishProcess, later, the finished page; the two are linked only by the view id and
 * sender name given to translationSearch, which the result has to carry back. Both end in
 * showPage, which reads the form's browser choice at that moment, not the one in force when the
 * search began. initialize has to run first, because it makes the form controller and subscribes
 * the handlers.
 */
#include "framework/panels/D_Controller.h"

#include "framework/panels/PanelURL.h"
#include "framework/services/PanelServices.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoStyle.h"

namespace {
constexpr const char* kSenderName = "D_Controller";
}

D_Controller::D_Controller() = default;

// The observers capture this, so they have to be gone before the panel is; a later notification
// would otherwise call into a destroyed object.
D_Controller::~D_Controller() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

void D_Controller::initialize(const PanelSetup& setup) {
    // Made before buildView, so that an override can already reach the form through
    // pubmedSearch().
    pubmedSearch_ = std::make_unique<PubMedSearchControllerFW>();
    viewID_ = setup.viewID;
    auto& center = ZelkoNotificationCenter::defaultCenter();
    center.addObserver(this, DoPubMedSearch2, [this](const ZelkoNotification& note) {
        if (note.object.typeId() == QMetaType::QVariantMap) doPubMedSearch(note.object.toMap());
    });
    center.addObserver(this, NCFinishWebSearchTranslatin2, [this](const ZelkoNotification& note) {
        if (note.object.typeId() == QMetaType::QVariantMap) webSearchFinishProcess(note.object.toMap());
    });
    buildView(setup.frame);
}

void D_Controller::setQuery(const QString& text) {
    if (pubmedSearch_) pubmedSearch_->setQuery(text);
}

D_Controller::PageTarget D_Controller::pageTarget(int hostApplet, int selectedTargetBrowser) {
    // Inside ZELKO_APPLET_SB the row does not matter. In another host, row 0 gives BrowserApplet
    // and row 1 gives Browser.
    return hostApplet != ZELKO_APPLET_SB && selectedTargetBrowser != 0 ? PageTarget::Browser
                                                                        : PageTarget::BrowserApplet;
}

QString D_Controller::translationAddress(const QVariantMap& request) {
    const QString url = request.value(SearchURLKey2).toString();
    return request.value(encodeKey2, false).toBool() ? escapeURLForUse(url) : url;
}

void D_Controller::showPage(const QString& url) const {
    if (pageTarget(ownedApplet, pubmedSearch_->selectedTargetBrowser()) == PageTarget::Browser)
        openURLInBrowser(url);
    else
        openURLInBrowserApplet(url);
}

void D_Controller::doPubMedSearch(const QVariantMap& request) {
    // Another panel's form searched: that panel opens the page.
    const QVariant form = request.value(SearchFormKey2);
    // A request that names no form is accepted; one that does is matched by the address of the
    // form controller.
    if (form.isValid() && form.value<void*>() != static_cast<void*>(pubmedSearch_.get())) return;
    const QString url = request.value(SearchURLKey2).toString();
    if (url.isEmpty()) return;
    if (!request.value(AutoTranslateKey2).toBool()) {
        showPage(url);
        return;
    }
    if (!gTranslationController2) return;
    std::int32_t style = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ownedApplet, &style)) style = 0;
    // The translation controller is global, so this panel's colour is set again right before each
    // search.
    gTranslationController2->setTranslationColor(pubmedSearch_->resultColor());
    gTranslationController2->translationSearch(translationAddress(request), viewID_, style, 4,
                                               QLatin1String(kSenderName));
}

void D_Controller::webSearchFinishProcess(const QVariantMap& result) {
    // Id and sender must both match. A result without an id reads as 0.
    if (result.value(kWTResultIDKey).toInt() != viewID_ ||
        result.value(WTSender2).toString() != QLatin1String(kSenderName))
        return;
    if (gTranslationController2) gTranslationController2->hideProgress();
    showPage(QStringLiteral("file://") + result.value(kWTResultKey).toString());
}
