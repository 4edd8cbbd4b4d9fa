// The web-search panel: turns a Japanese query into English candidates through the
// translation server, lists them with the query last, and for the selected candidate opens the
// chosen site's search page (its template with "QKQUERY" replaced) in its page view. With
// automatic translation on, every web page the view would load is handed to the translation
// controller instead, and the finished page (NCFinishWebSearchTranslatin2 with this panel's id
// and sender "W_Controller") is shown. The page on screen can be handed to the user's browser
// or the browser applet.
//
// The candidate list and page view come from the views library (views/W_ControllerView); this
// class draws nothing: it says which page to load and decides what a load may do. Main thread.
#pragma once

#include "framework/panels/PanelParts.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class W_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    // The hand-over menu's items.
    enum Transport { TransportSafari = 1, TransportBrowserApplet = 3 };
    // What a response may do in the page view.
    enum class Policy { Use, Ignore };

    W_Controller() = default;
    ~W_Controller() override;

    void initialize(const PanelSetup& setup) override;

    // ZelkoPanel.
    void setSite(const QString& urlTemplate) override;
    void searchJ(const QByteArray& sjisQuery) override;
    void clear() override;

    const QStringList& wordArray() const { return wordArray_; }
    const std::optional<QString>& siteString() const { return siteString_; }
    int selectedRow() const { return selectedRow_; }
    // The server is being asked for candidates (it may be refusing as busy for a while).
    bool askingCandidates() const { return askingCandidates_; }
    int viewID() const { return viewID_; }
    bool autoTranslation() const { return autoTranslation_; }

    // A row of the list was selected (-1: none): its page is searched.
    void tableViewSelectionDidChange(int row);
    // The automatic-translation button.
    void actionAutoTranslation(bool on);
    // The hand-over menu, with the address of the page on screen.
    void goTransport(int tag, const QString& pageURL);
    // A finished page translation.
    void webSearchFinishProcess(const QVariantMap& result);

    // The page view's questions. A response for `url` whose type the view can or cannot show:
    // with automatic translation on, a web page is handed to the translation controller.
    Policy decidePolicy(const QString& url, bool canShowType);
    // A frame finished loading while the main frame shows `mainFrameURL`.
    void frameFinished(const QString& mainFrameURL);

    // The search address of a candidate: the site's template with its first "QKQUERY"
    // replaced, escaped for use as a URL; nothing without a site or placeholder.
    std::optional<QString> searchAddress(const QString& candidate) const;
    // The framework's empty page.
    static QString clearPageURL();

signals:
    void candidatesChanged();
    void selectedRowChanged(int row);
    // The page to load in the view.
    void loadPage(const QString& url);
    // The view's spinner and the action menu's loading state.
    void loadingChanged(bool loading);
    // The translation server stayed busy: nothing was looked up, and the user must be told.
    void serverBusy();
    void askingCandidatesChanged(bool asking);

private:
    void translatePage(const QString& url);

    QStringList wordArray_;
    bool askingCandidates_ = false;
    std::optional<QString> siteString_;
    int selectedRow_ = -1;
    int viewID_ = 0;
    bool autoTranslation_ = false;
};
