// The user manual that Help opens: found from the build tree, opened through the desktop's
// URL handling where a viewer exists, its path given where none does, and complete: every
// page, picture and style sheet it refers to exists.

#include "about/UserManual.h"
#include "tests/about/ViewerEnvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

namespace {
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestUserManual : public QObject {
    Q_OBJECT
private slots:
    // Where a viewer exists the manual goes to the desktop's URL handling; where none does,
    // nothing is handed over and the message gives the manual's full path.
    void openedInTheDesktopViewer_data() {
        QTest::addColumn<QString>("viewer");
        QTest::newRow("BROWSER set") << "browser";
        QTest::newRow("default application for HTML") << "default";
        QTest::newRow("a browser the opener falls back to") << "fallback";
#ifndef Q_OS_WIN
        // Windows always has a program for web pages: the shell hands them to one.
        QTest::newRow("none") << "";
#endif
    }
    void openedInTheDesktopViewer() {
        QFETCH(QString, viewer);
        const QUrl url = UserManualUrl();
        QVERIFY(url.isLocalFile());
        QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), "index.html");
        QVERIFY(QFileInfo(url.toLocalFile()).isFile());

        ViewerEnvironment desktop;
        const QDir own(desktop.Folder());
        if (viewer == "browser") {
            desktop.Set("BROWSER", "kerbo-test-browser");
        } else if (viewer == "default") {
            QVERIFY(own.mkpath("applications"));
            WriteFile(own.filePath("applications/viewer.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %u\n"
                      "MimeType=text/html;\n");
            WriteFile(own.filePath("applications/mimeapps.list"),
                      "[Default Applications]\ntext/html=viewer.desktop\n");
            desktop.Set("XDG_DATA_HOME", QFile::encodeName(own.path()));
        } else if (viewer == "fallback") {
            WriteFile(own.filePath("x-www-browser"), "#!/bin/sh\n");
            QFile(own.filePath("x-www-browser")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
            desktop.Set("PATH", QFile::encodeName(own.path()) + ":" + qgetenv("PATH"));
        }
        QCOMPARE(HtmlViewerAvailable(), !viewer.isEmpty());

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const QString failure = OpenUserManual();
        QDesktopServices::unsetUrlHandler("file");
        if (viewer.isEmpty()) {
            QVERIFY(catcher.opened.isEmpty());
            QVERIFY2(failure.contains("no program to show web pages"), qPrintable(failure));
            QVERIFY2(failure.endsWith("\n" + url.toLocalFile()), qPrintable(failure));
        } else {
            QCOMPARE(failure, QString());
            QCOMPARE(catcher.opened, QList<QUrl>{url});
        }
    }

    // Each page is reachable from the front page, and everything a page links to is there.
    void everyReferenceResolves() {
        const QDir docs = QFileInfo(UserManualUrl().toLocalFile()).dir();
        const QStringList pages = docs.entryList({"*.html"}, QDir::Files);
        QVERIFY(pages.size() > 1);
        const QRegularExpression reference(R"((?:href|src)="([^"#:]+)(?:#[^"]*)?")");
        QSet<QString> reached{"index.html"};
        for (const QString& page : pages) {
            QFile file(docs.filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            QVERIFY2(html.contains("<title>"), qPrintable(page));
            for (const auto& match : reference.globalMatch(html)) {
                const QString target = match.captured(1);
                QVERIFY2(docs.exists(target), qPrintable(page + " refers to " + target));
                if (page == "index.html")
                    reached << target;
            }
        }
        for (const QString& page : pages)
            QVERIFY2(reached.contains(page), qPrintable(page + " is not linked from index.html"));
    }
};

QTEST_MAIN(TestUserManual)
#include "test_user_manual.moc"
