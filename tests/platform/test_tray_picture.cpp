// The tray icon's decorations, judged by the pixels of the rendered pictures at the sizes trays
// ask for: the unread count's badge keeps to its corner and leaves the picture alone elsewhere,
// its digits tell the counts apart at every size, "99+" stands for anything past 99, a HiDPI
// picture is drawn at its own pixels, and badge and mute mark stand out on light and dark panels.
#include "platform/TrayPicture.h"
#include "res/Icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

const QList<int> Sizes = {16, 22, 24, 32, 48, 64};

QIcon Postbox() {
    return LoadBuiltInIcon(BuiltInIcon::Postbox);
}

QImage Render(const QIcon& icon, int side, qreal ratio = 1.0) {
    return icon.pixmap(QSize(side, side), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture as a panel of that colour shows it.
QImage Over(const QImage& picture, const QColor& panel) {
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(0, 0, picture);
    return shown;
}

// Relative luminance and contrast ratio as WCAG defines them.
double Luminance(QRgb rgb) {
    const auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect Differences(const QImage& a, const QImage& b) {
    QRect found;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Pixels where red outweighs the rest: the badge's colour, antialiased edges included.
int RedPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            if (qAlpha(rgb) == 255 && qRed(rgb) > qGreen(rgb) + 80 && qRed(rgb) > qBlue(rgb) + 80)
                ++count;
        }
    }
    return count;
}

int PixelsOf(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == colour.rgb())
                ++count;
        }
    }
    return count;
}

} // namespace

class TestTrayPicture : public QObject {
    Q_OBJECT

private slots:
    void countTexts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("largest shown") << 99 << "99";
        QTest::newRow("past it") << 100 << "99+";
        QTest::newRow("far past it") << 123456 << "99+";
    }
    void countTexts() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(TrayPicture::CountText(count), text);
    }

    // At every size, with one and with three characters, the badge takes the top right corner
    // and no more than the upper three fifths; inside it the badge's colour and its white count
    // show.
    void badgeKeepsToItsCorner_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("count");
        for (int side : Sizes) {
            QTest::addRow("%d px, 7", side) << side << 7;
            QTest::addRow("%d px, 99+", side) << side << 250;
        }
    }
    void badgeKeepsToItsCorner() {
        QFETCH(int, side);
        QFETCH(int, count);
        const QImage plain = Render(Postbox(), side);
        const QImage badged = Render(TrayPicture::Decorated(Postbox(), count, false), side);
        QCOMPARE(badged.size(), QSize(side, side));
        const QRect badge = Differences(plain, badged);
        QVERIFY(badge.isValid());
        QCOMPARE(badge.top(), 0);
        QCOMPARE(badge.right(), side - 1);
        QVERIFY2(badge.bottom() < side * 3 / 5, qPrintable(QString::number(badge.bottom())));
        QVERIFY(badge.width() >= badge.height());
        const int fill = RedPixels(badged, badge);
        const int text = PixelsOf(badged, badge.adjusted(1, 1, -1, -1), TrayPicture::CountColor);
        QVERIFY2(fill >= badge.width() * badge.height() / 3, qPrintable(QString::number(fill)));
        QVERIFY2(text >= 2, qPrintable(QString::number(text)));
    }

    // The digits tell the counts apart at every size; "99+" is the same picture for any count
    // past 99, and not that of 99.
    void countsLookDifferent() {
        for (int side : Sizes) {
            QList<QImage> digits;
            for (int count = 1; count <= 9; ++count) {
                digits << Render(TrayPicture::Decorated(Postbox(), count, false), side);
                for (qsizetype other = 0; other + 1 < digits.size(); ++other)
                    QVERIFY2(digits[other] != digits.last(),
                             qPrintable(QStringLiteral("%1 px: %2 and %3 look the same")
                                            .arg(side)
                                            .arg(other + 1)
                                            .arg(count)));
            }
            const auto render = [&](int count) {
                return Render(TrayPicture::Decorated(Postbox(), count, false), side);
            };
            QCOMPARE(render(100), render(5000));
            QVERIFY(render(100) != render(99));
        }
    }

    // A HiDPI tray gets the picture drawn at its device pixels: 16 px at twice the density is
    // the 32 px picture, not the 16 px one enlarged.
    void hidpiIsDrawnAtItsOwnPixels_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("16 px at 2x") << 16;
        QTest::newRow("24 px at 2x") << 24;
        QTest::newRow("32 px at 2x") << 32;
    }
    void hidpiIsDrawnAtItsOwnPixels() {
        QFETCH(int, side);
        const QIcon icon = TrayPicture::Decorated(Postbox(), 42, true);
        const QPixmap hidpi = icon.pixmap(QSize(side, side), 2.0);
        QCOMPARE(hidpi.size(), QSize(2 * side, 2 * side));
        QCOMPARE(hidpi.devicePixelRatio(), 2.0);
        QImage drawn = hidpi.toImage().convertToFormat(QImage::Format_ARGB32);
        drawn.setDevicePixelRatio(1.0);
        const QImage native = Render(icon, 2 * side);
        QCOMPARE(drawn, native);
        QVERIFY(drawn != Render(icon, side).scaled(2 * side, 2 * side));
    }

    // On a white and on a black panel the badge's colour stands out from the panel (3:1, as
    // for graphics), the count from the badge (4.5:1, as for text), and the mute mark's light
    // rim or dark disc from the panel.
    void readableOnLightAndDarkPanels() {
        for (int side : Sizes) {
            const QImage plain = Render(Postbox(), side);
            const QImage decorated = Render(TrayPicture::Decorated(Postbox(), 5, true), side);
            const QImage badgeOnly = Render(TrayPicture::Decorated(Postbox(), 5, false), side);
            const QRect mark = Differences(badgeOnly, decorated);
            QVERIFY(mark.isValid());
            QCOMPARE(mark.left(), 0);
            QCOMPARE(mark.bottom(), side - 1);
            QVERIFY(Differences(plain, badgeOnly).intersected(mark).isEmpty());
            for (const QColor& panel : {QColor(Qt::white), QColor(Qt::black)}) {
                const QImage shown = Over(decorated, panel);
                QVERIFY(PixelsOf(shown, QRect(0, 0, side, side), TrayPicture::BadgeColor) > 0);
                QVERIFY(Contrast(TrayPicture::BadgeColor.rgb(), panel.rgb()) >= 3.0);
                QVERIFY(Contrast(TrayPicture::CountColor.rgb(), TrayPicture::BadgeColor.rgb()) >=
                        4.5);
                double best = 0;
                for (int y = mark.top(); y <= mark.bottom(); ++y) {
                    for (int x = mark.left(); x <= mark.right(); ++x)
                        best = std::max(best, Contrast(shown.pixel(x, y), panel.rgb()));
                }
                QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("%1 px: %2").arg(side).arg(best)));
            }
        }
    }

    // Nothing to show: the picture is the one given, untouched.
    void noDecorationKeepsThePicture() {
        const QIcon base = Postbox();
        QCOMPARE(TrayPicture::Decorated(base, 0, false).cacheKey(), base.cacheKey());
    }
};

QTEST_MAIN(TestTrayPicture)
#include "test_tray_picture.moc"
