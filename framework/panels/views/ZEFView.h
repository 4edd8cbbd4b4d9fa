// The container view of the panel window: a plain view on which a dragged string can be
// dropped, posting zfDropNotification for the panel window controller.
#pragma once

#include "framework/panels/views/ZEFDropEvents.h"

#include <QWidget>

class ZEFView : public ZEFDropView<QWidget> {
    Q_OBJECT
public:
    explicit ZEFView(const QRect& frame, QWidget* parent = nullptr);
};
