// The page view of the text-translation and web-search panels: a web view on which a dragged
// string can be dropped, posting zfDropNotification. Its pages come from an off-the-record
// profile.
#pragma once

#include "framework/panels/views/ZEFDropEvents.h"

#include <QWebEngineView>

class ZEFWebView : public ZEFDropView<QWebEngineView> {
    Q_OBJECT
public:
    explicit ZEFWebView(const QRect& frame, QWidget* parent = nullptr);
};
