// What the web and feed services need of the dictionary and translation panels and of the
// desktop, behind small replaceable seams: the RSS core that fetches, renders and recounts a
// feed, the alert panel, and the opening of a page in the user's browser. The panels install
// their own RSS core with setRSSCoreFactory; until then the framework's FeedCore serves.
#pragma once

#include "framework/services/ZelkoColor.h"

#include "platform/PropertyList.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RSSCore {
public:
    virtual ~RSSCore() = default;
    // Writes the HTML page of a (translated) feed, hands its path back through `returnPath`
    // and answers the site dictionary to keep.
    virtual platform::PlistValue XMLtoHTML(const platform::PlistValue& site, QString& returnPath) = 0;
    // The site with "rssUnRead" recounted and its items cut to the subscriber's maximum; a
    // subscribed site is stored back into the subscriber.
    virtual platform::PlistValue updateUnRead(const platform::PlistValue& site) = 0;
    // Fetches and parses the feed, merges new items into the site's store and posts
    // "ReloadSite2" for it. May finish later, on the event loop.
    virtual void doParse(const QString& url, int documentID, bool doShow) = 0;
};

using RSSCoreFactory = std::function<std::shared_ptr<RSSCore>()>;
void setRSSCoreFactory(RSSCoreFactory factory);  // an empty factory restores the default
std::shared_ptr<RSSCore> makeRSSCore();

// Alert panels: header, contents and button are keys of the framework's string table.
using AlertPresenter = std::function<void(const QString& header, const QString& contents, const QString& button)>;
// The default is a line on the log; the views library installs a modal box.
void setAlertPresenter(AlertPresenter presenter);  // empty: the default
void showFrameworkAlert(const QString& header, const QString& contents, const QString& button);

// Opens a web address or file URL in the user's browser (xdg-open, no shell). Where no browser
// takes it (xdg-open cannot be started, or ends saying it found none), the page viewer shows
// it; without a viewer an alert names the page that could not be opened.
using URLOpener = std::function<void(const QString& url)>;
void setURLOpener(URLOpener opener);  // empty: the default
void openURLInBrowser(const QString& url);
// The suite's own page window, which the panels' views install; it answers false when it
// cannot show the page.
using PageViewer = std::function<bool(const QString& url)>;
void setPageViewer(PageViewer viewer);  // empty: none
// What is done with a page no browser took: the viewer, else the alert.
void showPageWithoutBrowser(const QString& url);
// Opens it in the suite's web browser applet, or in the user's browser when the applet cannot
// be reached. An installed opener takes both.
void openURLInBrowserApplet(const QString& url);

// Makes the process-wide translation controller and RSS subscriber where no host has made
// them, in that order, as the panels' controller does at its start.
void zelkoMakeWebServices(const QString& ownerPath, const QString& translationCachePath, const QString& rssPath,
                          std::optional<ZelkoColor> color);
