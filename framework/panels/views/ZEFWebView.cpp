#include "framework/panels/views/ZEFWebView.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {
// One off-the-record profile for the panels' pages: nothing they load is kept on disk.
QWebEngineProfile* panelProfile() {
    static QWebEngineProfile* profile = new QWebEngineProfile();
    return profile;
}
}  // namespace

ZEFWebView::ZEFWebView(const QRect& frame, QWidget* parent) : ZEFDropView<QWebEngineView>(parent) {
    setPage(new QWebEnginePage(panelProfile(), this));
    setGeometry(frame);
}
