// The RSS panel: shows feeds as the feed pages its QKRSSControllerBase builds, translates the
// shown feed (English to Japanese or back) through the translation controller, subscribes it,
// hands ordinary links to the chosen browser and exports the feed as notes onto a portable
// player. Requests and results are matched by the panel's view id.
//
// The web view and the controls come from the views library (views/R_ControllerView); this
// class draws nothing: it says which page to load, decides what a response may do and keeps
// the buttons' states. Main thread.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/panels/QKRSSControllerBase.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class R_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    // The browser pop-up's tags.
    enum Browser { BrowserSafari = 0, BrowserIE = 1, BrowserApplet = 2 };
    enum class Policy { Use, Ignore };

    R_Controller();
    ~R_Controller() override;

    void initialize(const PanelSetup& setup) override;

    // ZelkoPanel. An address beginning "feed" loads with "http" in place of those letters; a
    // plain path names a feed file on this computer (one that is not there is said in the
    // panel).
    void connectURLString(const QString& address) override;
    void clear() override;
    void setAlertSkip(bool skip) override { isAlertSkip_ = skip; }
    // Called when a host reports a player mounted or unmounted.
    virtual void updateTool() {}

    QKRSSControllerBase& rssController() { return *rssController_; }
    int viewID() const { return viewID_; }
    bool isRDF() const { return isRDF_; }
    bool isAlertSkip() const { return isAlertSkip_; }
    const QString& url() const { return url_; }
    void setURL(const QString& url) { url_ = url; }
    int browserTag() const { return browserTag_; }
    // Whether the suite's web browser is installed, to take links.
    static bool browserAppletInstalled();
    bool loading() const { return loading_; }

    // The buttons: translation, subscription and the export of notes to a portable player need
    // a feed page on screen; the browser pop-up any page with a source.
    struct Buttons {
        bool mode = false;
        bool add = false;
        bool transport = false;
        bool notes = false;
    };
    const Buttons& buttons() const { return buttons_; }
    // Whether the main frame's document can give its source; the view tells it.
    void setCanProvideSource(bool can);

    // Control actions: the mode button (segment 0 E-J, 1 J-E), the add button, the browser
    // pop-up.
    void doTranslate(int segment);
    void doAdd();
    void selectTransport(int tag);
    // Translates a store file for the preference tab (modes 8 and 9 only).
    void doTranslateRSS(int mode, const QString& path, int style);
    // A subscription menu item's represented object: loaded when it is an address.
    void selectSubscriptionList(const QVariant& representedObject);
    // The notes export onto the chosen portable player.
    void rssiPodOut();

    // The web view's questions and reports.
    void provisionalLoadStarted(const QString& address, bool mainFrame);
    void frameFinished(bool mainFrame);
    // A load of the main frame: pages the suite made are shown; for any other address the
    // content decides, not the address: it is fetched and a feed is shown as a feed page, while
    // anything else goes to the chosen browser when it was a link, and is said in the panel
    // when the user gave the address (`typed`).
    Policy decidePolicy(const QString& address, bool typed);
    // What the panel says about the last address that gave no feed page (empty when all went
    // well): an address that cannot be read, or that is no feed.
    const QString& message() const { return message_; }
    // A local page made by the suite (a feed page, a translation, the framework's pages).
    static bool isSuitePage(const QString& address);
    // Opens an ordinary link: 0 the user's browser, 1 the translation controller's second
    // browser, anything else the suite's browser applet.
    static void transferURL(const QString& address, int tag);

    // The notes folder of a site: the player's Notes folder, the edition folder and the site
    // name made one harmless path component.
    static QString notesFolder(const QString& notes, const QString& siteName, int edition);
    static QString safePathComponent(const QString& name);
    // "01. title.txt" for position 1 of 25 items: the position zero-padded to the digits of the
    // count, every ':' and '/' of the title made a blank.
    static QString noteFileName(int position, int count, const QString& title);
    // The note of one item: UTF-8 with a byte-order mark, parts separated by carriage returns.
    static QByteArray noteContents(const platform::PlistValue& item);

signals:
    void loadPage(const QString& url);
    void loadingChanged(bool loading);
    void buttonsChanged();
    void browserTagChanged(int tag);
    void messageChanged(const QString& message);

private:
    void observe();
    void setLoading(bool loading);
    void updateButtons();
    bool matches(const QVariant& object, const char* key) const;
    void rssParseFinishProcess(const QVariantMap& info);
    void rssTranslateFinishProcess(const QVariantMap& info);
    void pageTransFinishProcess(const QVariantMap& info);
    void notRSSError(const QVariantMap& info);
    void rssParseError(const QVariantMap& info);
    void downloadError(const QVariantMap& info);
    void setMessage(const QString& message);

    std::shared_ptr<QKRSSControllerBase> rssController_;
    bool isRDF_ = false;
    QString url_;
    int viewID_ = 0;
    bool isAlertSkip_ = false;
    int browserTag_ = BrowserApplet;
    bool canProvideSource_ = false;
    bool loading_ = false;
    Buttons buttons_;
    QString message_;
    // The address being fetched to see what it is, and whether the user gave it.
    QString pendingAddress_;
    bool pendingTyped_ = false;
};
