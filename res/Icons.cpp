#include "res/Icons.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

QIcon LoadBuiltInIcon(BuiltInIcon icon) {
    const QString name =
        icon == BuiltInIcon::Postbox ? QStringLiteral("postbox") : QStringLiteral("envelope");
    QIcon loaded;
    for (const int size : {KERBO_ICON_SIZES}) {
        // Read as what it is: a reader left to find the format asks every image plugin.
        QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        loaded.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return loaded;
}
