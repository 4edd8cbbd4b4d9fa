#include "framework/panels/views/PanelWebPages.h"

#include <QMenu>

void popUpPanelContextMenu(QWebEngineView& view, const QPoint& at) {
    QMenu* menu = view.createStandardContextMenu();
    for (QWebEnginePage::WebAction action :
         {QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::CopyLinkToClipboard, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard})
        menu->removeAction(view.pageAction(action));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view.mapToGlobal(at));
}
