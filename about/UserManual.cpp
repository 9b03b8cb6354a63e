#include "about/UserManual.h"

#include <QDesktopServices>
#include <QFileInfo>

QUrl UserManualUrl() {
    for (const QString& path : {QStringLiteral(KERBO_INSTALLED_DOCDIR "/index.html"),
                               QStringLiteral(KERBO_SOURCE_DOCDIR "/index.html")}) {
        if (QFileInfo(path).isFile())
            return QUrl::fromLocalFile(path);
    }
    return {};
}

bool OpenUserManual() {
    const QUrl url = UserManualUrl();
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}
