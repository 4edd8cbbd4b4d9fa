#include "framework/services/PanelServices.h"

#include "framework/services/FeedCore.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WTModule.h"

#include <QProcess>
#include <QtDebug>

namespace {

RSSCoreFactory& rssFactory() {
    static RSSCoreFactory factory;
    return factory;
}

AlertPresenter& alertPresenter() {
    static AlertPresenter presenter;
    return presenter;
}

URLOpener& urlOpener() {
    static URLOpener opener;
    return opener;
}

}  // namespace

void setRSSCoreFactory(RSSCoreFactory factory) { rssFactory() = std::move(factory); }

std::shared_ptr<RSSCore> makeRSSCore() {
    if (rssFactory()) return rssFactory()();
    return std::make_shared<FeedCore>();
}

void setAlertPresenter(AlertPresenter presenter) { alertPresenter() = std::move(presenter); }

void showFrameworkAlert(const QString& header, const QString& contents, const QString& button) {
    if (alertPresenter()) return alertPresenter()(header, contents, button);
    qWarning().noquote() << hesperonLocalizedStringOrKey(header) + ": " + hesperonLocalizedStringOrKey(contents);
}

void setURLOpener(URLOpener opener) { urlOpener() = std::move(opener); }

void openURLInBrowser(const QString& url) {
    if (url.isEmpty()) return;
    if (urlOpener()) return urlOpener()(url);
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url}))
        qWarning().noquote() << "cannot open " + url;
}

void openURLInBrowserApplet(const QString& url) {
    if (url.isEmpty()) return;
    if (urlOpener()) return urlOpener()(url);
    if (!WTModule::goWebTranslator(url)) openURLInBrowser(url);
}

void zelkoMakeWebServices(const QString& ownerPath, const QString& translationCachePath, const QString& rssPath,
                          std::optional<ZelkoColor> color) {
    if (!gTranslationController2) {
        gTranslationController2 = new TranslationController2();
        gTranslationController2->setOwnserPath(ownerPath);
        gTranslationController2->setTranslationCachePath(translationCachePath);
        gTranslationController2->setTranslationRSSPath(rssPath);
        gTranslationController2->setTranslationColor(color);
    }
    if (!gRSSSubscriber2) gRSSSubscriber2 = new RSSSubscriber2();
}
