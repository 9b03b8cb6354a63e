#include "about/UserManual.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>

QUrl UserManualUrl() {
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/" KERBO_DOCDIR_FROM_BINDIR "/index.html");
    for (const QString& path : {installed, QStringLiteral(KERBO_SOURCE_DOCDIR "/index.html")}) {
        if (QFileInfo(path).isFile())
            return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    }
    return {};
}

bool OpenUserManual() {
    const QUrl url = UserManualUrl();
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}
