#include "platform/TrayPicture.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// The sizes offered to a tray that asks which there are (a StatusNotifierItem host is sent
// each of them); any other is drawn when asked for.
const QList<QSize> OfferedSizes = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
constexpr int LargestCount = 99;

// A rim of the light colour, at least one device pixel wide.
qreal RimWidth(int side) {
    return std::max(1.0, std::round(side / 32.0));
}

// The largest bold font in whole pixels whose ink for the text fits the box.
QFont FontFitting(const QString& text, qreal width, qreal height) {
    QFont font;
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    constexpr int Smallest = 5;
    for (int pixels = int(height * 2); pixels > Smallest; --pixels) {
        font.setPixelSize(pixels);
        const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
        if (ink.width() <= width && ink.height() <= height)
            return font;
    }
    font.setPixelSize(Smallest);
    return font;
}

void DrawBadge(QPainter& painter, int side, const QString& text) {
    const qreal rim = RimWidth(side);
    const qreal height = std::max(9.0, std::round(side * 0.56));
    const qreal across = std::max(1.0, std::round(height * 0.15)); // room beside the ink
    const qreal above = std::max(1.0, std::round(height * 0.15));  // and above and below it
    const QFont font = FontFitting(text, side - 2 * (rim + across), height - 2 * (rim + above));
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const qreal width = std::clamp(ink.width() + 2 * (rim + across), height, qreal(side));
    const QRectF badge(side - width, 0, width, height);

    painter.setPen(QPen(TrayPicture::CountColor, rim));
    painter.setBrush(TrayPicture::BadgeColor);
    const QRectF inside = badge.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2);
    painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);

    // The ink's own box is centred, on whole pixels, so that the glyphs' stems fall on them.
    painter.setFont(font);
    painter.setPen(TrayPicture::CountColor);
    const QPointF origin(std::round(badge.center().x() - ink.center().x()),
                         std::round(badge.center().y() - ink.center().y()));
    painter.drawText(origin, text);
}

// A disc with a bar across it, as signs for "off" have it.
void DrawMuteMark(QPainter& painter, int side) {
    const qreal rim = RimWidth(side);
    const qreal diameter = std::max(7.0, std::round(side * 0.4));
    const QRectF disc(0, side - diameter, diameter, diameter);
    painter.setPen(QPen(TrayPicture::CountColor, rim));
    painter.setBrush(TrayPicture::MuteColor);
    painter.drawEllipse(disc.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
    const qreal inset = diameter * 0.28;
    painter.setPen(
        QPen(TrayPicture::CountColor, std::max(rim, diameter / 7), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(disc.topLeft() + QPointF(inset, inset),
                     disc.bottomRight() - QPointF(inset, inset));
}

class CDecoratedIconEngine final : public QIconEngine {
public:
    CDecoratedIconEngine(const QIcon& base, const QString& count, bool muted)
        : m_base(base), m_count(count), m_bMuted(muted) {}

    QIconEngine* clone() const override { return new CDecoratedIconEngine(*this); }
    QString key() const override { return QStringLiteral("KerboTrayPicture"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return OfferedSizes; }

    // `size` is in device pixels: a HiDPI tray asks for the pixels it shows.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = std::min(size.width(), size.height());
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_base.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode, state);
        painter.setRenderHint(QPainter::Antialiasing);
        // A picture that is not square has its decorations on the square in its middle.
        painter.translate(QPoint((size.width() - side) / 2, (size.height() - side) / 2));
        if (!m_count.isEmpty())
            DrawBadge(painter, side, m_count);
        if (m_bMuted)
            DrawMuteMark(painter, side);
        painter.end();
        return QPixmap::fromImage(image);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    QIcon m_base;
    QString m_count;
    bool m_bMuted;
};

} // namespace

QString TrayPicture::CountText(int count) {
    if (count <= 0)
        return {};
    return count > LargestCount ? QString::number(LargestCount) + QLatin1Char('+')
                                : QString::number(count);
}

QIcon TrayPicture::Decorated(const QIcon& base, int unreadCount, bool muted) {
    const QString count = CountText(unreadCount);
    if (count.isEmpty() && !muted)
        return base;
    return QIcon(new CDecoratedIconEngine(base, count, muted));
}
