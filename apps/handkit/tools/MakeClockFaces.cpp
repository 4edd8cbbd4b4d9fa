// Renders the world clock's faces from their SVG sources into the PNG images Handkit loads:
//   handkit_clock_faces <size> <source.svg> <image.png> [<source.svg> <image.png> ...]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

// The size and then whole source and image pairs make the argument count even: one size and two
// pairs give argc 6. A bad count exits with 2. A file that fails exits with 1 at once, and the
// images written before it stay.
int main(int argc, char** argv) {
    // Set before the application object, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <size> <source.svg> <image.png> ...\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        QSvgRenderer svg(QString::fromLocal8Bit(argv[i]));
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // The painter must let go of the image before it is saved.
        painter.end();
        if (!image.save(QString::fromLocal8Bit(argv[i + 1]))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
