// What other programs ask of the launcher: the browser extension's page and text requests,
// the Services entry, and the assistant window's forced look-ups, translations and feeds.
#include "apps/launcher/core/ZMAppController.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/core/ZMUAssistantController.h"

#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoStyle.h"

#include <QDebug>
#include <QUrl>

namespace {

struct Marker {
    const char* text;
    int mode;  // page markers: the translation mode; text markers: -1 (E->J) or -2 (J->E)
};
// Tried in this order: "[qkurlJ]" inside "[qkurlEJ]" is the latter.
constexpr Marker kMarkers[] = {
    {"[qkurlEJ]", 1}, {"[qkurlJ]", 0}, {"[qkurlHL]", 3}, {"[qktxtEJ]", -1}, {"[qktxtJE]", -2},
};

constexpr int kTargetBrowser = 2;

}  // namespace

void ZMAppController::doTranslate(const QVariantMap& translation) {
    if (!panelVisible_) showSequence();
    setFieldText(QString());
    enteredText(translation);
}

void ZMAppController::doSafariTranslate(const QString& request, int mode) {
    // No browser here lets us read its page: the page is fetched by the address the request
    // carries after its marker.
    QString url = request;
    if (url.startsWith(u'[')) url = url.mid(url.indexOf(u']') + 1);
    url = url.trimmed();
    // Any web page can send such a request: it may name a web page, never a file here.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) url.clear();
    if (webTranslator_) return webTranslator_(mode, url);
    std::int32_t style = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &style)) style = 0;
    if (gTranslationController2)
        gTranslationController2->panelTranslation(mode, kTargetBrowser, style, 0,
                                                  ZelkoColor::fromRgbF(0.6f, 0.4f, 0.2f), url);  // brown
    else
        webTransURL_.clear();  // nothing will end it
}

bool ZMAppController::handleURLEvent(const QString& url) {
    const QString request = QUrl::fromPercentEncoding(url.toUtf8());
    qInfo("%s", qPrintable(request));
    for (const Marker& marker : kMarkers) {
        const qsizetype at = request.indexOf(QLatin1String(marker.text));
        if (at < 0) continue;
        if (marker.mode >= 0) {
            const QString page = request.mid(at);
            if (!webTransURL_.isNull() && page == webTransURL_) return false;  // still being translated
            webTransURL_ = page;
            doSafariTranslate(page, marker.mode);
        } else {
            const QString text = request.mid(at + qsizetype(qstrlen(marker.text)));
            doTranslate({{QStringLiteral("Text"), text}, {QStringLiteral("Dir"), marker.mode == -1}});
        }
        return true;
    }
    return false;
}

void ZMAppController::forceLookup(const QString& text) {
    changeMode(ZMToolbarDictIdentifier);
    doLookupOrTranslate(text);
}

void ZMAppController::forceTranslate(const QString& text) {
    changeMode(ZMToolbarAlternateIdentifier);
    doLookupOrTranslate(text);
}

void ZMAppController::forceRss(const QString& url) {
    changeMode(ZMToolbarRssIdentifier);
    if (!panelVisible_) showSequence();
    else emit orderFront();
    setFieldText(url);
    enteredText();
}

QString ZMAppController::orvantideMenu(bool hasString, const QString& text) {
    if (!hasString) return QStringLiteral("Unsupported data type");
    if (text.isNull()) return QStringLiteral("No String data");
    if (modePref_.assistantMode() && assistant_) {
        assistant_->setMenuAction(false);
        viewPanel(needTop());
        assistant_->showNavi();
        assistant_->setString(text);
    } else {
        doLookupOrTranslate(text);
    }
    return {};
}

void ZMAppController::showAssistantWithText(const QString& text) {
    if (!assistant_) return;
    assistant_->setMenuAction(false);
    assistant_->showNavi();
    assistant_->setString(text);
}
