#pragma once

#include <QIcon>
#include <QString>

// The picture in an icon or image file, or the fallback when the file is empty, missing
// or yields no picture.
QIcon LoadIconFile(const QString& fileName, const QIcon& fallback);
