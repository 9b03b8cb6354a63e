// Kerbo's pictures, rendered when the program is built at each size it shows them, look as the
// SVG engine draws them: the same pixels, for every picture and size.
#include "res/Icons.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>

namespace {

// What the program shows at a size: the pixmap Qt makes of the icon, in straight alpha, so that
// pictures compare whatever their pixmaps' own format.
QImage Shown(const QIcon& icon, QSize size, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The renderings of the picture in Qt's own engine for pictures.
QIcon InQtsEngine(const QString& name) {
    QIcon icon;
    for (const QString& file : QDir(QStringLiteral(":/icons")).entryList({name + "-*.png"})) {
        QImageReader reader(QStringLiteral(":/icons/") + file, "png");
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheSvgAtEverySize_data() {
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<int>("size");
        const QString source =
            qEnvironmentVariable("KERBO_SOURCE_DIR") + QStringLiteral("/res/icons/");
        const QRegularExpression rendering(QStringLiteral("^(postbox|envelope)-(\\d+)\\.png$"));
        int renderings = 0;
        for (const QString& file : QDir(QStringLiteral(":/icons")).entryList()) {
            const QRegularExpressionMatch match = rendering.match(file);
            QVERIFY2(match.hasMatch(), qPrintable(file));
            const bool postbox = match.captured(1) == QLatin1String("postbox");
            QTest::newRow(qPrintable(file))
                << int(postbox ? BuiltInIcon::Postbox : BuiltInIcon::Envelope)
                << source + match.captured(1) + QStringLiteral(".svg") << match.captured(2).toInt();
            ++renderings;
        }
        QVERIFY(renderings >= 2);
    }
    void sameAsTheSvgAtEverySize() {
        QFETCH(int, picture);
        QFETCH(QString, svg);
        QFETCH(int, size);
        const QIcon icon = LoadBuiltInIcon(BuiltInIcon(picture));
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage shown = Shown(icon, QSize(size, size));
        const QImage drawn = Shown(QIcon(svg), QSize(size, size));
        QCOMPARE(shown.size(), QSize(size, size));
        QCOMPARE(shown, drawn);
    }

    // Sizes between the renderings, and other modes, as Qt's engine shows the renderings.
    void otherSizesAsQtScalesThem_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QIcon::Mode>("mode");
        for (const QSize size : {QSize(12, 12), QSize(20, 20), QSize(40, 40), QSize(22, 30),
                                 QSize(100, 100), QSize(300, 300)}) {
            const QByteArray row =
                QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(row) << size << QIcon::Normal;
            QTest::newRow(row + " disabled") << size << QIcon::Disabled;
        }
    }
    void otherSizesAsQtScalesThem() {
        QFETCH(QSize, size);
        QFETCH(QIcon::Mode, mode);
        const QIcon ours = LoadBuiltInIcon(BuiltInIcon::Envelope);
        const QIcon qts = InQtsEngine(QStringLiteral("envelope"));
        QCOMPARE(ours.actualSize(size, mode), qts.actualSize(size, mode));
        QCOMPARE(Shown(ours, size, mode), Shown(qts, size, mode));
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
