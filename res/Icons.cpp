#include "res/Icons.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <array>
#include <map>

namespace {

constexpr std::array RenderedSizes{KERBO_ICON_SIZES};

// The renderings of one picture, each read when it is first shown: a run shows only a few of
// them (the title bar's, the tray's). Chooses and scales as Qt's own engine does with all of
// them added: the smallest rendering at least as large as asked, else the largest, scaled down
// smoothly where it is larger.
class CRenderingsEngine final : public QIconEngine {
public:
    explicit CRenderingsEngine(QString name) : m_name(std::move(name)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return Fitted(Best(size), size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap shown = Rendering(Best(size));
        const QSize fitted = Fitted(shown.width(), size);
        if (shown.size() != fitted)
            shown = shown.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Qt's own engine draws the other modes (disabled, active, selected) from it.
        return mode == QIcon::Normal ? shown : QIcon(shown).pixmap(fitted, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int size : RenderedSizes)
                sizes << QSize(size, size);
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new CRenderingsEngine(*this); }
    QString key() const override { return QStringLiteral("kerbo-renderings"); }

private:
    static int Best(const QSize& size) {
        const qint64 area = qint64(size.width()) * size.height();
        for (const int rendered : RenderedSizes) {
            if (qint64(rendered) * rendered >= area)
                return rendered;
        }
        return RenderedSizes.back();
    }

    static QSize Fitted(int rendered, const QSize& size) {
        QSize fitted(rendered, rendered);
        if (fitted.width() > size.width() || fitted.height() > size.height())
            fitted.scale(size, Qt::KeepAspectRatio);
        return fitted;
    }

    QPixmap Rendering(int size) {
        QPixmap& rendering = m_read[size];
        if (rendering.isNull()) {
            // Read as what it is: a reader left to find the format asks every image plugin.
            QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(m_name).arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            rendering = QPixmap::fromImage(reader.read());
        }
        return rendering;
    }

    QString m_name;
    std::map<int, QPixmap> m_read;
};

} // namespace

QIcon LoadBuiltInIcon(BuiltInIcon icon) {
    return QIcon(new CRenderingsEngine(icon == BuiltInIcon::Postbox ? QStringLiteral("postbox")
                                                                    : QStringLiteral("envelope")));
}
