// The tray icon's tip: the program reads back what it gave, and tray hosts get it as plain
// text, whatever markup a sender or subject holds and on whichever line it stands.
#include "platform/TrayIcon.h"

#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>

class TestTrayIcon : public QObject {
    Q_OBJECT

private slots:
    void tipReachesTheHostAsPlainText_data() {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("hosted");
        QTest::newRow("plain text as it is") << "Kerbo = No New Mail\nAnn: Lunch?"
                                             << "Kerbo = No New Mail\nAnn: Lunch?";
        // The brackets become the look-alikes U+2039 and U+203A, so the tag stays readable but is
        // no markup to a host.
        QTest::newRow("bold sender on the first line")
            << "<b>Boss</b>: Pay now" << u"\u2039b\u203aBoss\u2039/b\u203a: Pay now"_qs;
        QTest::newRow("link on the detail line")
            << " Kerbo - NEW Mail\n<a href=\"http://x.example/\">Click</a>"
            << u" Kerbo - NEW Mail\n\u2039a href=\"http://x.example/\"\u203aClick\u2039/a\u203a"_qs;
        // A host that decodes entities could turn these back into angle brackets, so the ampersand
        // alone becomes the fullwidth U+FF06 and the letters after it stay.
        QTest::newRow("entities") << "Tom &amp; Jerry &lt;b&gt;"
                                  << u"Tom \uff06amp; Jerry \uff06lt;b\uff06gt;"_qs;
        QTest::newRow("an address in angle brackets")
            << "Ann <ann@example.org>: Hello" << u"Ann \u2039ann@example.org\u203a: Hello"_qs;
    }
    void tipReachesTheHostAsPlainText() {
        QFETCH(QString, tip);
        QFETCH(QString, hosted);
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        const QIcon envelope(picture);
        CTrayIcon tray;
        tray.Add(envelope, tip);
        const QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>();
        QVERIFY(icon);
        QCOMPARE(tray.Tip(), tip);
        QCOMPARE(icon->toolTip(), hosted);
        // Going to another tip and back makes the second call set a changed text; repeating the
        // same tip could pass on what Add left there.
        tray.Modify(envelope, QStringLiteral("Kerbo"));
        tray.Modify(envelope, tip);
        QCOMPARE(icon->toolTip(), hosted);
        // Qt::mightBeRichText looks for a tag mainly before the first line break, so markup on the
        // detail line would go unnoticed if the whole tip were tested at once.
        for (const QString& line : hosted.split(QLatin1Char('\n')))
            QVERIFY(!Qt::mightBeRichText(line));
    }
};

QTEST_MAIN(TestTrayIcon)
#include "test_tray_icon.moc"
