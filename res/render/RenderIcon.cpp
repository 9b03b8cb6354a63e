// Renders an SVG picture into PNG files, one per size, as Qt's SVG icon engine draws it for a
// pixmap of that size: into a transparent premultiplied image, scaled to the size keeping the
// picture's aspect ratio.
//
//   kerbo_render_icon SVG OUTPUT_PREFIX SIZE...
//
// writes OUTPUT_PREFIX-SIZE.png for each SIZE. Text in the picture needs fonts: run it with a
// platform that has them (QT_QPA_PLATFORM=offscreen).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: kerbo_render_icon SVG OUTPUT_PREFIX SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kerbo_render_icon: %s is no SVG picture\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        QSize actual = renderer.defaultSize();
        actual.scale(size, size, Qt::KeepAspectRatio);
        QImage image(actual, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString file = QString::fromLocal8Bit(argv[2]) + QStringLiteral("-%1.png").arg(size);
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "kerbo_render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
