/*
 * Finds the manual's front page and hands it to the desktop's viewer. OpenUserManual runs three
 * steps in order, and the first that fails decides the message: locate the file, check that a
 * viewer may exist, open the URL. The viewer check does real work only on Unix systems other than
 * Apple's; elsewhere it passes at once.
 */
#include "about/UserManual.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// Whether the desktop names a default application for HTML; true when it cannot be asked (no
// xdg-mime, or no answer in time), since then nothing can be told.
bool DefaultHtmlApplicationSet() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // This blocks the caller for up to three seconds. It also returns false when the program could
    // not be started.
    if (!query.waitForFinished(3000)) {
        query.kill();
        // Lets the killed process end before the QProcess is destroyed at the return.
        query.waitForFinished(1000);
        return true;
    }
    // Only a normal exit with code 0 and blank output means that no default is set; a failed query
    // counts as unknown, hence true.
    return query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 ||
           !query.readAllStandardOutput().trimmed().isEmpty();
}

// The browsers the URL opener falls back to when no default is set.
bool FallbackBrowserInstalled() {
    for (const char* browser :
         {"x-www-browser", "firefox", "firefox-esr", "iceweasel", "seamonkey", "mozilla",
          "epiphany", "konqueror", "chromium", "chromium-browser", "google-chrome"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty())
            return true;
    }
    return false;
}
#endif
} // namespace

QUrl UserManualUrl() {
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/" KERBO_DOCDIR_FROM_BINDIR "/index.html");
    for (const QString& path : {installed, QStringLiteral(KERBO_SOURCE_DOCDIR "/index.html")}) {
        // The path is made canonical after the check, since canonicalFilePath returns an empty
        // string for a file that does not exist.
        if (QFileInfo(path).isFile())
            return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    }
    return {};
}

bool HtmlViewerAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The cheapest test comes first: a BROWSER that is set and not empty spares starting xdg-mime,
    // and the search for browsers runs only when no default was found.
    return !qEnvironmentVariableIsEmpty("BROWSER") || DefaultHtmlApplicationSet() ||
           FallbackBrowserInstalled();
#else
    return true;
#endif
}

QString OpenUserManual() {
    const QUrl url = UserManualUrl();
    if (url.isEmpty()) {
        return QCoreApplication::translate(
            "UserManual", "The user manual could not be opened. It is installed with Kerbo "
                          "as index.html in its documentation folder.");
    }
    if (!HtmlViewerAvailable()) {
        return QCoreApplication::translate(
                   "UserManual", "The user manual could not be opened: no program to show web "
                                 "pages is set up. Open this file in a web browser:\n%1")
            .arg(url.toLocalFile());
    }
    if (!QDesktopServices::openUrl(url)) {
        return QCoreApplication::translate(
                   "UserManual", "The user manual could not be opened. Open this file in a web "
                                 "browser:\n%1")
            .arg(url.toLocalFile());
    }
    return {};
}
