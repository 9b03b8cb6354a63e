// Kerbo's pictures, rendered when the program is built at each size it shows them, look as the
// SVG engine draws them: the same pixels, for every picture and size.
#include "res/Icons.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>

namespace {

// What the program shows at a size: the pixmap Qt makes of the icon, in straight alpha, so that
// pictures compare whatever their pixmaps' own format.
QImage Shown(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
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
        const QImage shown = Shown(icon, size);
        const QImage drawn = Shown(QIcon(svg), size);
        QCOMPARE(shown.size(), QSize(size, size));
        QCOMPARE(shown, drawn);
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
