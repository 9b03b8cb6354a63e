// The user manual that Help opens: found from the build tree, opened through the desktop's
// URL handling, and complete: every page, picture and style sheet it refers to exists.

#include "about/UserManual.h"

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

class TestUserManual : public QObject {
    Q_OBJECT
private slots:
    void openedInTheDesktopViewer() {
        const QUrl url = UserManualUrl();
        QVERIFY(url.isLocalFile());
        QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), "index.html");
        QVERIFY(QFileInfo(url.toLocalFile()).isFile());

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QVERIFY(OpenUserManual());
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.opened, QList<QUrl>{url});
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
