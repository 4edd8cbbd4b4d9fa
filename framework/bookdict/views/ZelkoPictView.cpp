/*
 * Shows a decoded image in a floating window sized around it. ZelkoPictView owns the panel, and
 * the panel, as Qt parent, owns the image view that fills it. setData decodes the bytes, gets the
 * window size from layoutPictureWindow and picks stretching or centring. It also records that size
 * in the panel, whose resizeEvent turns stretching on for other sizes.
 */
#include "framework/bookdict/views/ZelkoPictView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace bookdict {

PictureImageView::PictureImageView(QWidget* parent) : QWidget(parent) {}

void PictureImageView::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void PictureImageView::setScaling(Scaling s) {
    scaling_ = s;
    update();
}

void PictureImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (image_.isNull()) return;
    if (scaling_ == Scaling::ToFit) {
        p.drawImage(QRect(QPoint(0, 0), size()), image_);
    } else {
        // The offsets are negative for a picture larger than the view, which then shows the
        // picture's middle.
        QPoint at((width() - image_.width()) / 2, (height() - image_.height()) / 2);
        p.drawImage(at, image_);
    }
}

ZelkoPictPanel::ZelkoPictPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    // Closing may only hide the panel: ZelkoPictView owns it and can show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void ZelkoPictPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The event for setData's own resize may arrive only when the window is first shown; comparing
    // sizes keeps it from stretching a small picture.
    if (imageView_ && event->size() != laidOut_) imageView_->setScaling(PictureImageView::Scaling::ToFit);
}

// With a 160x100 panel filled by its image view, a 50x200 image first gives 50x200; the minimum
// width then makes it 160x200 and clears scaleWidth, so setData shows the picture unscaled.
PictureWindowLayout layoutPictureWindow(QSize panel, QSize minimum, QSize imageView, QSize image) {
    PictureWindowLayout out;
    // The window keeps its margins around the picture; Qt's window sizes leave out the title
    // bar, so it needs no room of its own here.
    out.size = QSize(panel.width() - imageView.width() + image.width(),
                     panel.height() - imageView.height() + image.height());
    if (minimum.width() > out.size.width()) {
        out.size.setWidth(minimum.width());
        out.scaleWidth = false;
    }
    if (minimum.height() > out.size.height()) {
        out.size.setHeight(minimum.height());
        out.scaleHeight = false;
    }
    return out;
}

ZelkoPictView::ZelkoPictView() : panel_(std::make_unique<ZelkoPictPanel>()) {
    pictArea_ = new PictureImageView(panel_.get());
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictArea_);
    panel_->setMinimumSize(kMinimumWidth, kMinimumHeight);
    panel_->resize(kMinimumWidth, kMinimumHeight);
    // Gives pictArea_ its real size now, since setData subtracts it from the panel's size before
    // the window has been shown.
    layout->activate();
}

ZelkoPictView::~ZelkoPictView() {
    if (panel_) panel_->close();
}

void ZelkoPictView::showPictView() {
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void ZelkoPictView::closePictView() { panel_->close(); }

void ZelkoPictView::hidePictView() { panel_->hide(); }

bool ZelkoPictView::setData(const std::vector<uint8_t>& data, const QString& title) {
    QImage image;
    if (data.empty() || !image.loadFromData(data.data(), int(data.size())) || image.isNull()) return false;
    const QSize panel = panel_->size(), minimum = panel_->minimumSize(), view = pictArea_->size();
    pictArea_->setScaling(PictureImageView::Scaling::ToFit);
    pictArea_->setImage(image);
    PictureWindowLayout layout = layoutPictureWindow(panel, minimum, view, image.size());
    if (!layout.scaleWidth || !layout.scaleHeight) pictArea_->setScaling(PictureImageView::Scaling::None);
    // The image view is detached during the resize: laidOut_ still holds the old size, and
    // resizeEvent would set ToFit.
    panel_->setImageView(nullptr);
    panel_->resize(layout.size);
    panel_->setLaidOutSize(layout.size);
    panel_->setImageView(pictArea_);
    panel_->setWindowTitle(title);
    return true;
}

int ZelkoPictView::titlebarHeight() const { return panel_->geometry().top() - panel_->frameGeometry().top(); }

}  // namespace bookdict
