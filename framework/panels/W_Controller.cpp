/*
 * Drives a search from Japanese query to displayed page. searchJ fills wordArray_ and selects row
 * 0; tableViewSelectionDidChange builds that row's address and either loads it or, with
 * autoTranslation_ on, passes it to the translation controller. The finish notice then comes back
 * through webSearchFinishProcess, which loads the translated file. decidePolicy applies the same
 * switch to pages the view itself tries to load. setSite must supply a template before a selection
 * can lead to a page.
 */
#include "framework/panels/W_Controller.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelURL.h"
#include "framework/panels/RezovarevClient.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoStyle.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>


namespace {
constexpr const char* kSenderName = "W_Controller";
constexpr const char* kPlaceholder = "QKQUERY";
}  // namespace

W_Controller::~W_Controller() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

void W_Controller::initialize(const PanelSetup& setup) {
    viewID_ = setup.viewID;
    if (gZFWPlist)
        if (const auto stored = gZFWPlist->objectForKey(QLatin1String(ZFWTranslateSearchKey)); stored && stored->isDict())
            if (const platform::PlistValue* mode = stored->find(ZFWAutoTranslateMode))
                autoTranslation_ = mode->isBoolean() ? mode->boolean() : mode->isNumber() && mode->integer() != 0;
    ZelkoNotificationCenter::defaultCenter().addObserver(this, NCFinishWebSearchTranslatin2, [this](const ZelkoNotification& note) {
        if (note.object.typeId() == QMetaType::QVariantMap) webSearchFinishProcess(note.object.toMap());
    });
}

void W_Controller::setSite(const QString& urlTemplate) { siteString_ = urlTemplate; }

QString W_Controller::clearPageURL() {
    return QUrl::fromLocalFile(hesperonResourcePath(QStringLiteral("Clear.html"))).toString();
}

void W_Controller::clear() {
    wordArray_.clear();
    selectedRow_ = -1;
    emit candidatesChanged();
    emit loadPage(clearPageURL());
}

void W_Controller::searchJ(const QByteArray& query) {
    const rezovarev::OneServerRequest request(askingCandidates_,
                                              [this](bool on) { emit askingCandidatesChanged(on); });
    // Tested before anything is cleared, so a request that does not go leaves the current list and
    // selection as they were.
    if (!request.goes()) return;
    wordArray_.clear();
    selectedRow_ = -1;
    // Announced before the server is asked, so old candidates do not stay listed; if no reply
    // comes, the list remains empty.
    emit candidatesChanged();
    const auto reply = rezovarev::askCandidates(query);
    if (!reply) return;
    if (reply->busy) emit serverBusy();
    if (reply->found()) wordArray_ = rezovarev::candidateLines(reply->text);
    // The query is added even when the server found nothing, so row 0 exists for the selection
    // below. Two candidates put the query in row 2; none puts it in row 0, and the query itself is
    // searched.
    wordArray_ << ZelkoCommonModule::sjisDataToNSString(query);
    emit candidatesChanged();
    tableViewSelectionDidChange(0);
}

std::optional<QString> W_Controller::searchAddress(const QString& candidate) const {
    if (!siteString_) return std::nullopt;
    QString address = *siteString_;
    const qsizetype at = address.indexOf(QLatin1String(kPlaceholder));
    if (at < 0) return std::nullopt;
    // Replaced before escaping, so the candidate is escaped along with the template:
    // "q=QKQUERY&n=5" with "cat" is "q=cat&n=5" when it reaches escapeURLForUse. A later
    // placeholder stays as it is.
    address.replace(at, qsizetype(qstrlen(kPlaceholder)), candidate);
    return escapeURLForUse(address);
}

void W_Controller::tableViewSelectionDidChange(int row) {
    if (row < 0 || row >= wordArray_.size()) {
        // An invalid row drops the selection without a signal and leaves the page on screen alone.
        selectedRow_ = -1;
        return;
    }
    selectedRow_ = row;
    // The row counts as selected before its address is known, so it stays selected when no site is
    // set or the template has no placeholder.
    emit selectedRowChanged(row);
    const auto address = searchAddress(wordArray_[row]);
    if (!address) {
        qWarning("search site error");
        return;
    }
    if (autoTranslation_) translatePage(*address);
    else emit loadPage(*address);
}

void W_Controller::translatePage(const QString& url) {
    if (!gTranslationController2) return;
    std::int32_t style = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ownedApplet, &style)) style = 0;
    // The colour is set on the shared controller before the search is started there.
    gTranslationController2->setTranslationColor(ZelkoColor::fromRgbF(0.64f, 0.41f, 0.41f, 1.0f));
    gTranslationController2->translationSearch(url, viewID_, style, 4, QLatin1String(kSenderName));
}

void W_Controller::actionAutoTranslation(bool on) {
    autoTranslation_ = on;
    if (!gZFWPlist) return;
    // Written as a fresh dictionary with one entry, the only one initialize reads under this key.
    platform::PlistValue entries(platform::PlistDict{});
    entries[ZFWAutoTranslateMode] = on;
    gZFWPlist->setObjectForKey(entries, QLatin1String(ZFWTranslateSearchKey));
}

void W_Controller::goTransport(int tag, const QString& pageURL) {
    if (pageURL.isEmpty()) return;
    // Every tag other than TransportSafari goes to the browser applet, not just
    // TransportBrowserApplet.
    if (tag == TransportSafari) openURLInBrowser(pageURL);
    else openURLInBrowserApplet(pageURL);
}

void W_Controller::webSearchFinishProcess(const QVariantMap& result) {
    // The view id alone does not settle whose result this is; the sender name given in
    // translatePage must match too.
    if (result.value(kWTResultIDKey).toInt() != viewID_ ||
        result.value(WTSender2).toString() != QLatin1String(kSenderName))
        return;
    if (gTranslationController2) gTranslationController2->hideProgress();
    emit loadPage(QStringLiteral("file://") + result.value(kWTResultKey).toString());
}

W_Controller::Policy W_Controller::decidePolicy(const QString& url, bool canShowType) {
    if (!canShowType) {
        emit loadingChanged(false);
        return Policy::Ignore;
    }
    if (autoTranslation_ && !url.startsWith(QLatin1String("file://"))) {
        translatePage(url);
        return Policy::Ignore;
    }
    return Policy::Use;
}

void W_Controller::frameFinished(const QString& mainFrameURL) {
    emit loadingChanged(false);
    const QFileInfo page(QUrl(mainFrameURL).path());
    // The empty page is not a search result, so it stops the spinner but posts no result notice.
    // Only the file name is compared, not its folder.
    if (page.completeBaseName() == QLatin1String("Clear") && page.suffix() == QLatin1String("html")) return;
    zelkoPostNotification(ZFSearchResultNotification);
}
