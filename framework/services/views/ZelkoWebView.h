// The suite's page view over local HTML files, and the web view that takes dropped text and
// announces it with "rwvPerformDragNotification".
#pragma once

#include "framework/services/WebViewActions.h"

#include <QTextBrowser>

// A page view over local HTML files with history and text size; its text encoding can be
// forced.
class ZelkoWebView : public QTextBrowser, public WebViewActions {
public:
    explicit ZelkoWebView(QWidget* parent = nullptr);

    bool canGoBack() const override { return isBackwardAvailable(); }
    bool canGoForward() const override { return isForwardAvailable(); }
    bool isLoading() const override { return false; }  // local pages load at once
    bool hasData() const override { return !document()->isEmpty(); }
    bool canMakeTextLarger() const override { return zoom_ < 8; }
    bool canMakeTextSmaller() const override { return zoom_ > -4; }
    void goBack() override { backward(); }
    void goForward() override { forward(); }
    void stopLoading() override {}
    void reload() override { QTextBrowser::reload(); }
    void makeTextLarger() override;
    void makeTextSmaller() override;
    void setCustomTextEncodingName(const QString& ianaName) override;
    const QString& customTextEncodingName() const { return encoding_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int zoom_ = 0;
    QString encoding_;
};

// A web view that accepts dropped text and announces it.
class RssWebView : public ZelkoWebView {
public:
    explicit RssWebView(QWidget* parent = nullptr);
    const QString& pbString() const { return pbString_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString pbString_;
    bool hasString_ = false;
};
