// A split view that posts DSVNotification (no object) whenever its frame changes.
#pragma once

#include <QSplitter>

class DocuSplitView : public QSplitter {
    Q_OBJECT
public:
    using QSplitter::QSplitter;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};
