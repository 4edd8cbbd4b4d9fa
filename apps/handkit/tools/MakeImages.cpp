// Renders Handkit's images (clock faces, toolbar images, flags) from their SVG sources into
// the PNG images it loads:
//   handkit_images <width>[x<height>] <source.svg> <image.png> [<source.svg> <image.png> ...]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

// Draws every source at the one size given first, so images of different sizes need separate runs.
// The first file that cannot be read or written ends the run with 1, leaving earlier images in
// place.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <width>[x<height>] <source.svg> <image.png> ...\n", argv[0]);
        return 2;
    }
    // "30x20" gives 30 by 20, and "64" alone gives 64 by 64. Text that is no number converts to 0,
    // so "30x" has height 0 and is turned away below.
    const QStringList size = QString::fromLatin1(argv[1]).split(QLatin1Char('x'));
    const int width = size.value(0).toInt();
    const int height = size.size() > 1 ? size.value(1).toInt() : width;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "%s: no size in %s\n", argv[0], argv[1]);
        return 2;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        QSvgRenderer svg(QString::fromLocal8Bit(argv[i]));
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        if (!image.save(QString::fromLocal8Bit(argv[i + 1]))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
