/*
 * Reads the first image of a file into an icon, returning the caller's fallback when none can be
 * read.
 */
#include "platform/IconFile.h"

#include <QImageReader>

QIcon LoadIconFile(const QString& fileName, const QIcon& fallback) {
    if (fileName.isEmpty())
        return fallback;
    QImageReader reader(fileName);
    const QImage first = reader.read();
    if (first.isNull())
        return fallback;
    return QIcon(QPixmap::fromImage(first));
}
