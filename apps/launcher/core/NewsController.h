// The maker's news for the launcher: the base address of the maker's site (or a test address
// from a "hosts" file beside the application bundle), and the news feed fetched from it and
// counted for items newer than the last fetch, so the launcher can badge its news button.
//
//   NewsController news;
//   controller.setNewsSource(&news);     // the launcher fetches 5 s after start
//
// Main thread only.
#pragma once

#include "apps/launcher/core/ZMAppController.h"

#include <QDateTime>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;
struct ParsedFeed;

class OrvantideURL {
public:
    // The maker's web site, used when no "hosts" file names another.
    static constexpr const char* kMakerSite = "https://www.orvantide.co.jp";
    // The base address: the "hosts" file in the folder that holds `otherPath` (by default the
    // folder that holds the application bundle), trailing control and blank bytes removed;
    // `*test` tells whether such a file was found.
    static QString url(bool* test, const QString& otherPath = {});
};

class NewsController : public QObject, public ZMNewsSource {
    Q_OBJECT
public:
    static constexpr const char* kFeedPath = "/rss/qkNews.rss";
    explicit NewsController(QObject* parent = nullptr);
    ~NewsController() override;

    // Where the "hosts" file is looked for (the application bundle's folder by default).
    void setBundlePath(const QString& path) { bundlePath_ = path; }
    QString feedURL() const;

    void setAlertSkip(bool skip) override { isAlertSkip_ = skip; }
    void startProc(const platform::PlistValue* latest, std::function<void(int)> counted) override;
    platform::PlistValue newDate() const override;
    // Fetches a feed (a leading "feed" read as "http") and renders it as a local page
    // (pageReady); the items of the fetch that startProc began are counted first. A page that
    // is no feed gives the "not RSS" alert, a feed that cannot be read the parse-error alert
    // (the first after start is skipped), a failed download the "Error" alert.
    void connectURLString(const QString& address);
    // The last rendered page, empty before the first.
    const QString& pagePath() const { return pagePath_; }

    // Counts the items dated after `latest` (all of them without one) and returns the newest
    // date seen (`latest` when none is newer).
    static int countNewItems(const QByteArray& feed, const QDateTime& latest, QDateTime* newest);
    static int countNewItems(const ParsedFeed& feed, const QDateTime& latest, QDateTime* newest);

    const QString& url() const { return url_; }

signals:
    // Title and contents are keys of the launcher's string table; `argument` fills "%@" (an
    // empty contents key: the argument is the message).
    void alertRequested(const QString& titleKey, const QString& contentsKey, const QString& argument);
    // The news could not be fetched: the address asked for and why (the network's words).
    void fetchFailed(const QString& url, const QString& reason);
    void loadingChanged(bool loading);
    // The feed's page, rendered in a local file.
    void pageReady(const QString& path);

private:
    QNetworkAccessManager* network_;
    QString bundlePath_;
    void received(QNetworkReply* reply);

    QString url_;
    QString pagePath_;
    std::function<void(int)> counted_;
    QDateTime latestDate_, newDate_;
    bool isAlertSkip_ = false;
};
