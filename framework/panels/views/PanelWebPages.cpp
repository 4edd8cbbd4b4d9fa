/*
 * Sets up a web view for showing pages in a panel and replaces its context menu with a shortened
 * one. The settings go to the page the view has at the time, so a view with a page of its own
 * needs it set first. Call it once per view, since each call adds another menu connection.
 */
#include "framework/panels/views/PanelWebPages.h"

#include <QMenu>
#include <QWebEngineSettings>

void popUpPanelContextMenu(QWebEngineView& view, const QPoint& at) {
    QMenu* menu = view.createStandardContextMenu();
    for (QWebEnginePage::WebAction action :
         {QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::CopyLinkToClipboard, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard})
        menu->removeAction(view.pageAction(action));
    // popup returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view.mapToGlobal(at));
}

void preparePanelWebView(QWebEngineView& view) {
    QWebEngineSettings* settings = view.settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                     [&view](const QPoint& at) { popUpPanelContextMenu(view, at); });
}
