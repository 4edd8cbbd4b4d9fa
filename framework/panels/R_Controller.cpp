/*
 * Turns addresses into feed pages for the RSS panel and acts on the shown feed: translating,
 * subscribing, exporting notes. An address travels from connectURLString to the loadPage signal;
 * decidePolicy lets the suite's own pages through and sends other http, https and file addresses
 * to doParse. The answer comes back as a notification, and its handler either loads the page it
 * names, hands the address to a browser or sets the panel's message. Handlers act on the address
 * only when the notification carries this panel's view id, so initialize must run first. The
 * pending address and its typed flag link decidePolicy to the failure handlers, and the site XML
 * read when a frame finishes serves the button actions.
 */
#include "framework/panels/R_Controller.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelURL.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZFWiPodController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {

// A key without a string gives an empty string, so callers need no check of their own.
QString text(const platform::PlistValue& dict, const char* key) {
    const auto s = dict.stringAt(key);
    return s ? QString::fromStdString(*s) : QString();
}

// The localized text of a key used as a format with one value.
QString formatted(const char* key, const QString& value) {
    // Only the first "%@" is replaced, and a text without one comes back unchanged. The value goes
    // in literally, so an address containing "%20" is safe here, where QString::arg would take it
    // for a place marker.
    QString format = hesperonLocalizedStringOrKey(QLatin1String(key));
    if (const qsizetype at = format.indexOf(QStringLiteral("%@")); at >= 0) format.replace(at, 2, value);
    return format;
}

void alert(const char* header, const char* contents, const char* button = "OK") {
    showFrameworkAlert(QLatin1String(header), QLatin1String(contents), QLatin1String(button));
}

// Titles of notes stay well inside the file-name limits of a player's file system.
constexpr qsizetype kMaxNoteTitle = 200;

}  // namespace

R_Controller::R_Controller() : rssController_(std::make_shared<QKRSSControllerBase>()) {}

// The registered handlers hold a bare pointer to this object, so they must be gone before it is.
R_Controller::~R_Controller() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

void R_Controller::initialize(const PanelSetup& setup) {
    viewID_ = setup.viewID;
    // With no stored choice the tag keeps its initial value, BrowserApplet, which the installation
    // check below may still change.
    if (gZFWPlist)
        if (const auto stored = gZFWPlist->objectForKey(QLatin1String(ZFWRssKey)); stored && stored->isDict())
            if (const auto tag = stored->integerAt(ZFWUseBrowser)) browserTag_ = int(*tag);
    // Links go to the suite's browser only where it is installed: the user's browser otherwise.
    if (browserTag_ == BrowserApplet && !browserAppletInstalled()) browserTag_ = BrowserSafari;
    observe();
    updateButtons();
}

void R_Controller::observe() {
    auto& center = ZelkoNotificationCenter::defaultCenter();
    // Registers under `this`, the same identity the destructor removes. An object that is no map
    // arrives as an empty one, which matches() then refuses.
    const auto on = [&](const char* name, void (R_Controller::*handler)(const QVariantMap&)) {
        center.addObserver(this, name, [this, handler](const ZelkoNotification& note) {
            (this->*handler)(note.object.toMap());
        });
    };
    on(RSSParseFinishProcess2, &R_Controller::rssParseFinishProcess);
    on(RSSTranslateFinishProcess2, &R_Controller::rssTranslateFinishProcess);
    on(NCRSSParseError2, &R_Controller::rssParseError);
    on(NCNotRSSData2, &R_Controller::notRSSError);
    on(NCFinishPageTransWithDictionary2, &R_Controller::pageTransFinishProcess);
    on(NCRSSDownloadError2, &R_Controller::downloadError);
}

void R_Controller::connectURLString(const QString& address) {
    QString target = address.trimmed();
    if (target.left(4) == QLatin1String("feed")) target.replace(0, 4, QStringLiteral("http"));
    // A path is a feed file on this computer: as an address it would load nothing at all.
    if (target.startsWith(u'/') || target.startsWith(QLatin1String("~/"))) {
        // mid(1) drops just the tilde and keeps the slash, so "~/a.xml" becomes the home path
        // followed by "/a.xml". A folder fails the isFile test below, just as a missing file does.
        const QString path = target.startsWith(u'~') ? QDir::homePath() + target.mid(1) : target;
        if (!QFileInfo(path).isFile()) {
            setMessage(formatted("RSSNoSuchFile", path));
            return;
        }
        // Full encoding turns blanks and non-ASCII letters of the path into percent escapes, so
        // the view gets a valid file URL.
        emit loadPage(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        return;
    }
    emit loadPage(escapeURLForUse(target));
}

void R_Controller::setMessage(const QString& message) {
    // An unchanged text sends no signal, so clearing an already empty message costs nothing.
    if (message_ == message) return;
    message_ = message;
    emit messageChanged(message_);
}

bool R_Controller::isSuitePage(const QString& address) {
    const QUrl url(address);
    if (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data")) return true;
    if (!url.isLocalFile()) return false;
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    // The resource folder is found through Clear.html, which also makes the page that clear()
    // loads a suite page. The other two folders count only once their global objects exist.
    QStringList folders{QFileInfo(hesperonResourcePath(QStringLiteral("Clear.html"))).absolutePath()};
    if (gTranslationController2) folders << gTranslationController2->translationCachePath();
    if (gZelkoPath) folders << zelkoPathRSSCacheFolderURL();
    // The slash added to the folder keeps a neighbour out: "/c/rss2/a.html" does not lie in
    // "/c/rss". Empty names are skipped because QDir would read them as the current directory.
    for (const QString& folder : folders)
        if (!folder.isEmpty() && path.startsWith(QDir(folder).absolutePath() + u'/')) return true;
    return false;
}

void R_Controller::clear() {
    emit loadPage(QUrl::fromLocalFile(hesperonResourcePath(QStringLiteral("Clear.html"))).toString());
}

void R_Controller::setLoading(bool loading) {
    loading_ = loading;
    emit loadingChanged(loading);
}

void R_Controller::setCanProvideSource(bool can) {
    canProvideSource_ = can;
    updateButtons();
}

void R_Controller::updateButtons() {
    // Both conditions are needed: isRDF_ comes from the last finished main frame, while the view
    // reports separately whether a source is available.
    buttons_.mode = buttons_.add = buttons_.notes = canProvideSource_ && isRDF_;
    buttons_.transport = canProvideSource_;
    emit buttonsChanged();
    updateTool();
}

void R_Controller::provisionalLoadStarted(const QString& address, bool mainFrame) {
    setLoading(true);
    if (mainFrame) {
        // Kept for frameFinished, which is given no address. Subframes must not replace it, or the
        // feed lookup would run on the wrong page.
        url_ = address;
        updateButtons();
    }
}

void R_Controller::frameFinished(bool mainFrame) {
    setLoading(false);
    if (mainFrame) {
        // This also settles which site XML doTranslate, doAdd and rssiPodOut use afterwards.
        isRDF_ = rssController_->changeSiteXML(url_);
        updateButtons();
    }
    zelkoPostNotification(ZFRssResultNotification);
}

// Ignore does not mean refused: for a readable scheme the load is replaced by a fetch, and a feed
// comes back through rssParseFinishProcess as a new load. The suite-page test must come first, or
// the finished feed page would be fetched again instead of shown.
R_Controller::Policy R_Controller::decidePolicy(const QString& address, bool typed) {
    if (isSuitePage(address)) return Policy::Use;
    const QString scheme = QUrl(address).scheme();
    // A "mailto:" link, for example, is dropped silently, while the same address typed by the user
    // gets a message.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file")) {
        if (typed) setMessage(formatted("RSSCannotRead", address));
        return Policy::Ignore;
    }
    // Fetched and read: a feed becomes a feed page, whatever its address ends with.
    pendingAddress_ = address;
    // A local file counts as typed, so a failure is told in the panel and the file is not passed
    // to a browser. This is set before doParse because the failure handlers read it.
    pendingTyped_ = typed || scheme == QLatin1String("file");
    setMessage(QString());
    setLoading(true);
    rssController_->doParse(address, viewID_, true);
    return Policy::Ignore;
}

bool R_Controller::browserAppletInstalled() { return zelkoAppletInstalled(ZELKO_APPLET_SB); }

void R_Controller::transferURL(const QString& address, int tag) {
    // Without a translation controller, BrowserIE also falls through to the suite's applet.
    if (tag == BrowserSafari) openURLInBrowser(address);
    else if (tag == BrowserIE && gTranslationController2) gTranslationController2->showResultWithIE(address);
    else openURLInBrowserApplet(address);
}

void R_Controller::selectTransport(int tag) {
    // The choice takes effect and is signalled even when there is no preference store to keep it
    // in.
    browserTag_ = tag;
    emit browserTagChanged(tag);
    if (!gZFWPlist) return;
    platform::PlistValue entries(platform::PlistDict{});
    entries[ZFWUseBrowser] = std::int64_t(tag);
    gZFWPlist->setObjectForKey(entries, QLatin1String(ZFWRssKey));
}

void R_Controller::doTranslate(int segment) {
    std::int32_t style = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &style)) style = 0;
    // Segment 1 (J-E) gives mode 9 and any other segment mode 8, the only two modes doTranslateRSS
    // accepts.
    const int mode = segment == 1 ? 9 : 8;
    if (gTranslationController2)
        gTranslationController2->doPanelTranslateRSS(mode, text(rssController_->siteXML(), kNewsDataFilePathKey), style,
                                                     viewID_);
}

void R_Controller::doTranslateRSS(int mode, const QString& path, int style) {
    if (mode != 8 && mode != 9) {
        alert("HTML Alert Header", "HTML Alert Contents", "AlertClose");
        return;
    }
    if (!gTranslationController2) return;
    const bool force = gRSSSubscriber2 && gRSSSubscriber2->forceTranslate();
    // The translation starts only if its parameters were accepted. The view id goes along so that
    // the result can be matched to this panel.
    if (gTranslationController2->setTranslationParam(viewID_, url_, {}, path, mode, style, force, true, 0,
                                                     ZelkoColor::fromRgbF(1, 0, 0, 1), 4, QString::number(viewID_)))
        gTranslationController2->startTranslate(mode);
}

void R_Controller::doAdd() {
    if (!gRSSSubscriber2) return;
    const platform::PlistValue& store = rssController_->siteXML();
    const auto address = store.stringAt(kNewsURLKey);
    // A feed counts as subscribed when its address is equal, whatever its name; the first match
    // ends the search and nothing is added.
    for (std::size_t i = 0; i < gRSSSubscriber2->count(); ++i)
        if (gRSSSubscriber2->getSiteAtIndex(i).stringAt(kNewsURLKey) == address) {
            alert("RSS Already Bookmark Header", "RSS Already Bookmark Contents");
            return;
        }
    gRSSSubscriber2->addSite(store);
}

void R_Controller::selectSubscriptionList(const QVariant& representedObject) {
    // An item whose object is not a string gives an empty address here and loads nothing.
    const QString address = representedObject.toString();
    if (!address.isEmpty()) connectURLString(address);
}

bool R_Controller::matches(const QVariant& object, const char* key) const {
    const QVariantMap info = object.toMap();
    // The contains test matters because a missing key reads as 0, which would match a panel whose
    // view id is still 0.
    return info.contains(QLatin1String(key)) && info.value(QLatin1String(key)).toInt() == viewID_;
}

void R_Controller::rssParseFinishProcess(const QVariantMap& info) {
    updateButtons();
    setLoading(false);
    if (!matches(info, kRSSPageDocumentIDKey)) return;
    // The fetch is answered. With this empty, the failure handlers take the address from the
    // notification instead.
    pendingAddress_.clear();
    setMessage(QString());
    connectURLString(info.value(RSSTargetURL2).toString());
}

void R_Controller::rssTranslateFinishProcess(const QVariantMap& info) {
    if (gTranslationController2) gTranslationController2->hideProgress();
    if (matches(info, kWTResultIDKey)) connectURLString(info.value(kWTResultKey).toString());
}

void R_Controller::pageTransFinishProcess(const QVariantMap& info) {
    if (gTranslationController2) gTranslationController2->hideProgress();
    if (!matches(info, WTDocumentID2)) return;
    QString target = info.value(WTTargetFile2).toString();
    if (!target.contains(QLatin1String("file://"))) target.prepend(QStringLiteral("file://"));
    connectURLString(target);
}

void R_Controller::notRSSError(const QVariantMap& info) {
    if (!matches(info, WTDocumentID2)) return;
    updateButtons();
    setLoading(false);
    // Not a feed: an ordinary page, which a link hands to the browser; an address the user
    // gave is told to be no feed.
    const QString address = pendingAddress_.isEmpty() ? info.value(RSS_SiteName2).toString() : pendingAddress_;
    const bool typed = pendingTyped_;
    pendingAddress_.clear();
    if (typed) setMessage(formatted("RSSNotAFeed", address));
    else transferURL(address, browserTag_);
}

void R_Controller::downloadError(const QVariantMap& info) {
    if (!matches(info, WTDocumentID2)) return;
    updateButtons();
    setLoading(false);
    const QString address = pendingAddress_.isEmpty() ? info.value(RSS_SiteName2).toString() : pendingAddress_;
    const bool typed = pendingTyped_;
    pendingAddress_.clear();
    // A link we could not read ourselves may still open in the browser, which says why not.
    if (!typed) return transferURL(address, browserTag_);
    QString text = formatted("RSSCannotRead", address);
    if (const QString reason = info.value(QStringLiteral("Error")).toString(); !reason.isEmpty())
        text += u'\n' + reason;
    setMessage(text);
}

void R_Controller::rssParseError(const QVariantMap& info) {
    if (!matches(info, WTDocumentID2)) return;
    updateButtons();
    setLoading(false);
    const QString address = pendingAddress_.isEmpty() ? info.value(RSS_SiteName2).toString() : pendingAddress_;
    // The typed flag means something only while an address is pending. With none pending the
    // report is shown in the panel, not sent to a browser.
    const bool link = !pendingAddress_.isEmpty() && !pendingTyped_;
    pendingAddress_.clear();
    // A link to a page that is well-formed XML without items is an ordinary page all the same.
    if (link) return transferURL(address, browserTag_);
    // Said in the panel whatever the alert rules below decide.
    setMessage(formatted("Display_RSS Parse Error Alert Contents", info.value(RSS_SiteName2).toString()));
    // The skip lasts for one error: it is reset here and the next one alerts again. Links returned
    // above and leave it set.
    if (ownedApplet == ZELKO_APPLET_ZM || isAlertSkip_) {
        isAlertSkip_ = false;
        return;
    }
    showFrameworkAlert(QStringLiteral("Display_RSS Parse Error Alert Header"),
                       formatted("Display_RSS Parse Error Alert Contents", info.value(RSS_SiteName2).toString()),
                       QStringLiteral("OK"));
}

// Separators and control characters become blanks, so "A/B" gives "A B" and "../x" gives ".. x", a
// single component. Trimming comes before the dots test, so " .. " is caught too and becomes
// "RSS".
QString R_Controller::safePathComponent(const QString& name) {
    QString safe;
    for (const QChar c : name) safe += (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) ? QChar(u' ') : c;
    safe = safe.trimmed();
    // Only dots would name this folder or its parent.
    if (safe.isEmpty() || safe.count(u'.') == safe.size()) safe = QStringLiteral("RSS");
    return safe;
}

QString R_Controller::notesFolder(const QString& notes, const QString& siteName, int edition) {
    // Edition 1 has its own branch and every other value shares the second. For notes "/P/Notes",
    // site "A/B" and edition 0 the result is "/P/Notes/Orvantide/Zelko/MyRSS/A B".
    const QString editionFolder =
        edition == 1 ? QStringLiteral("Orvantide/Medical/MyRSS") : QStringLiteral("Orvantide/Zelko/MyRSS");
    return notes + u'/' + editionFolder + u'/' + safePathComponent(siteName);
}

QString R_Controller::noteFileName(int position, int count, const QString& title) {
    // Equal widths make the names sort in feed order: position 3 of 120 with title "a:b" gives
    // "003. a b.txt". The number also keeps items with the same title apart.
    const int digits = int(QString::number(count).size());
    QString name = title.left(kMaxNoteTitle);
    for (QChar& c : name)
        if (c == u':' || c == u'/' || c.category() == QChar::Other_Control) c = u' ';
    // The title is inserted last, so a "%1" inside it is not taken for a place marker.
    return QStringLiteral("%1. %2.txt").arg(position, digits, 10, QChar(u'0')).arg(name);
}

QByteArray R_Controller::noteContents(const platform::PlistValue& item) {
    QString body = text(item, kNewsTitleKey);
    // Each optional part brings its own separator, so a missing one leaves no gap: title and
    // description alone give "title\r\rdescription". A single return joins a text to its
    // translation, a double one sets the description apart.
    if (item.find(kNewsTranslatedTitleKey)) body += u'\r' + text(item, kNewsTranslatedTitleKey);
    if (item.find(kNewsDescriptionKey)) body += QStringLiteral("\r\r") + text(item, kNewsDescriptionKey);
    if (item.find(kNewsTranslatedDescriptionKey)) body += u'\r' + text(item, kNewsTranslatedDescriptionKey);
    return QByteArray("\xEF\xBB\xBF") + body.toUtf8();
}

void R_Controller::rssiPodOut() {
    // The device list is reloaded before the question is asked, so a player connected or removed
    // since the last look is noticed.
    if (!gZFWiPod || (gZFWiPod->reloadMountedDevice(), !gZFWiPod->hasiPod())) {
        alert("iPod NotFound Header", "iPod NotFound Contents");
        return;
    }
    const QString storePath = text(rssController_->siteXML(), kNewsDataFilePathKey);
    // The items come from the store file on disk; the site XML in memory only supplies its path.
    const std::optional<platform::PlistValue> store = platform::tryReadPlistFile(storePath.toStdString());
    if (storePath.isEmpty() || !store || !store->isDict()) return;

    const QString folder = notesFolder(gZFWiPod->notesPath(), text(*store, kNewsSiteNameKey), zelkoType());
    bool failed = !ZelkoCommonModule::createDirectoriesAtPath(folder);
    int written = 0;
    if (!failed) {
        // This comes after the store was read and the folder made, so an unreadable store returns
        // before the notes of an earlier export are touched.
        ZelkoCommonModule::removeFileInDirectory(folder);
        const platform::PlistArray* items = store->arrayAt(kNewsItemsKey);
        const int count = items ? int(items->size()) : 0;
        // The first failure ends the loop, and notes already committed stay on the player.
        for (int i = 0; i < count && !failed; ++i) {
            const platform::PlistValue& item = (*items)[std::size_t(i)];
            QSaveFile file(folder + u'/' + noteFileName(i + 1, count, text(item, kNewsTitleKey)));
            const QByteArray contents = noteContents(item);
            // QSaveFile puts the note in place only at commit, so a failed or short write leaves
            // no partial file under its name.
            failed = !file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit();
            if (!failed) ++written;
        }
    }
    // A store without items neither fails nor writes anything, and so ends without an alert.
    if (failed) alert("iPod Folder Alert Header", "iPod Folder Alert Contents");
    else if (written > 0) alert("iPod Complete Header", "iPod Complete Contents");
}
