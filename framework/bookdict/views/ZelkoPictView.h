// The floating window that shows one picture of a book entry at its pixel size, with the
// picture's caption as its title. The look-up panel makes one for a clicked picture link; the
// entry view keeps and cascades them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace bookdict {

// Shows its image stretched over its whole area, or at pixel size in its middle.
class PictureImageView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling { ToFit, None };
    explicit PictureImageView(QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return image_; }
    void setScaling(Scaling s);
    Scaling scaling() const { return scaling_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    Scaling scaling_ = Scaling::ToFit;
};

// The picture window: floats above the dictionary window. Once it has an image view, a resize
// by the user stretches the picture to the new size.
class ZelkoPictPanel : public QWidget {
    Q_OBJECT
public:
    explicit ZelkoPictPanel(QWidget* parent = nullptr);
    void setImageView(PictureImageView* view) { imageView_ = view; }
    // The size the picture was laid out at; a resize to another size is the user's.
    void setLaidOutSize(QSize size) { laidOut_ = size; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PictureImageView* imageView_ = nullptr;  // not owned: a child of the panel
    QSize laidOut_;
};

// The size of a picture window for an image, and whether the image is stretched or shown at
// pixel size. Sizes are of the window's content (without its title bar).
struct PictureWindowLayout {
    QSize size;
    bool scaleWidth = true, scaleHeight = true;
};
PictureWindowLayout layoutPictureWindow(QSize panel, QSize minimum, QSize imageView, QSize image);

class ZelkoPictView {
public:
    // The window's smallest content size; a smaller picture is shown unscaled in its middle.
    static constexpr int kMinimumWidth = 160, kMinimumHeight = 100;

    ZelkoPictView();
    ~ZelkoPictView();
    ZelkoPictView(const ZelkoPictView&) = delete;
    ZelkoPictView& operator=(const ZelkoPictView&) = delete;

    void showPictView();
    void closePictView();
    void hidePictView();
    ZelkoPictPanel* window() const { return panel_.get(); }
    PictureImageView* imageView() const { return pictArea_; }

    // Shows the picture of the image file bytes (any format Qt reads: the book's bitmaps,
    // PNG, JPEG) under the title and sizes the window to it. False, and nothing changed, for
    // bytes that are no image.
    bool setData(const std::vector<uint8_t>& data, const QString& title);
    // Height of the window's title bar (0 while the window system has not framed it).
    int titlebarHeight() const;

private:
    std::unique_ptr<ZelkoPictPanel> panel_;
    PictureImageView* pictArea_ = nullptr;  // child of the panel
};

}  // namespace bookdict
