// The new-mail message window and the mail client launcher, with the desktop recorded.
#include "notify/MailClientLauncher.h"
#include "notify/NewMailDlg.h"
#include "notify/NewMailNotifier.h"
#include "tests/support/doubles/RecordingDesktop.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestNewMailWindow : public QObject {
    Q_OBJECT

private slots:
    void looksAsDesigned() {
        CNewMailDlg window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Kerbo - New Mail"));
        QVERIFY(!window.isModal());
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowSystemMenuHint));
        const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("&OK"));
        QVERIFY(buttons.first()->isDefault());
    }

    // The text set is what the label shows once it is handed over; not before.
    void showsTheMessageItWasGiven() {
        CNewMailDlg window;
        QCOMPARE(window.ShownMessage(), QString());
        window.SetMessage(QStringLiteral("New Mail on \nSERVER: a\nMAILBOX: b"));
        QCOMPARE(window.ShownMessage(), QString());
        window.UpdateData(false);
        QCOMPARE(window.ShownMessage(), QStringLiteral("New Mail on \nSERVER: a\nMAILBOX: b"));
        // The label is looked up by its object name, which is MessageId written as a decimal
        // number, so the dialog must keep naming it that way.
        const auto* label = window.findChild<QLabel*>(QString::number(CNewMailDlg::MessageId));
        QVERIFY(label);
        QCOMPARE(label->text(), window.ShownMessage());
    }

    // OK, Enter and Escape all hide the window and report it closed, exactly once.
    void everyWayOfClosingReportsIt_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK button") << "ok";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window manager close") << "close";
    }
    void everyWayOfClosingReportsIt() {
        QFETCH(QString, how);
        CNewMailDlg window;
        // The spy is attached before the window is shown, so a closed signal sent too early would
        // also be counted and fail the size check below.
        QSignalSpy closed(&window, &CNewMailDlg::closed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (how == QLatin1String("ok"))
            QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(&window, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
        // Nothing runs the event loop for these checks, so hiding and reporting must both be done
        // when the click, key press or close() returns.
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.size(), 1);
        // The signal carries the window itself, which lets a receiver tell which one was closed.
        QCOMPARE(closed.first().first().value<CNewMailDlg*>(), &window);
    }

    // Given the messages it tells of, the window offers "Mark as read" beside OK, which stays
    // the default; the button asks for exactly those and closes the window as OK does.
    void marksItsMessagesReadWhereItHasThem() {
        CNewMailDlg window;
        window.SetAnnounced({});
        QCOMPARE(window.findChildren<QPushButton*>().size(), 1);
        const CAnnouncedMessages announced{
            QStringLiteral("Configurations\\Home"),
            {{QStringLiteral("INBOX"), {7, {12, 15}}}, {QStringLiteral("Lists"), {9, {3}}}}};
        window.SetAnnounced(announced);
        const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.last()->text(), QStringLiteral("Mark as read"));
        QVERIFY(buttons.first()->isDefault() && !buttons.last()->isDefault());
        QSignalSpy wanted(&window, &CNewMailDlg::markAsReadWanted);
        QSignalSpy closed(&window, &CNewMailDlg::closed);
        window.show();
        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(wanted.first().first().value<CAnnouncedMessages>(), announced);
    }

    // A sound file the system cannot play is told in one box, not at every new mail; a file
    // that plays, or another that does not, is a matter of its own.
    void unplayedSoundIsToldOnce() {
        CRecordingDesktop desktop;
        desktop.SoundProblems.insert(QStringLiteral("/sounds/tune.xm"),
                                     QStringLiteral("Kerbo cannot play /sounds/tune.xm."));
        QWidget window;
        CNewMailNotifier notifier(&window);
        auto shownBoxes = [] {
            QList<QMessageBox*> shown;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    shown << box;
            }
            return shown;
        };
        auto boxes = [&] {
            QStringList texts;
            for (const QMessageBox* box : shownBoxes())
                texts << box->text();
            return texts;
        };
        CNewMailArrival arrival;
        arrival.config.PlaySound = 1;
        arrival.config.SoundFilename = QStringLiteral("/sounds/tune.xm");
        for (int i = 0; i < 2; ++i)
            notifier.NotifyNewMail(arrival);
        arrival.config.SoundFilename = QStringLiteral("/sounds/ding.wav");
        notifier.NotifyNewMail(arrival);
        QTRY_COMPARE(boxes(), QStringList{"Kerbo cannot play /sounds/tune.xm."});
        QTest::qWait(100);
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(desktop.Take(), (QStringList{"play /sounds/tune.xm", "play /sounds/tune.xm",
                                              "play /sounds/ding.wav"}));
        // Answered, the box goes once its answer has reached the notifier.
        const QPointer<QMessageBox> box = shownBoxes().first();
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isNull());
    }

    // A running client, found by its exact title, is raised only when asked; a client
    // not running is started in its directory whatever the foreground flag says.
    void launchesOrRaises_data() {
        QTest::addColumn<QString>("runningTitle"); // empty: no client window
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<QStringList>("events");
        // The path contains a space and is expected back whole, so a launcher that split it into
        // program and argument would fail.
        const QString open = QStringLiteral("open /usr/bin/mail client in /home/u");
        QTest::newRow("running, to the front")
            << "Inbox"
            << "Inbox" << true << QStringList{"find Inbox", "raise Inbox"};
        QTest::newRow("running, left alone") << "Inbox"
                                             << "Inbox" << false << QStringList{"find Inbox"};
        QTest::newRow("not running") << ""
                                     << "Inbox" << true << QStringList{"find Inbox", open};
        QTest::newRow("not running, no foreground")
            << ""
            << "Inbox" << false << QStringList{"find Inbox", open};
        QTest::newRow("title differs in case")
            << "inbox"
            << "Inbox" << true << QStringList{"find Inbox", open};
        // No "find" event is expected here, even with foreground true: the launcher must go
        // straight to starting the client.
        QTest::newRow("empty title looks for no window") << ""
                                                         << "" << true << QStringList{open};
    }
    void launchesOrRaises() {
        QFETCH(QString, runningTitle);
        QFETCH(QString, title);
        QFETCH(bool, foreground);
        QFETCH(QStringList, events);
        CRecordingDesktop desktop;
        if (!runningTitle.isEmpty())
            desktop.Windows.insert(runningTitle, 77);
        CMailClientLauncher launcher;
        // The result is 1 for raised, left alone and started alike, so only the recorded events
        // tell these cases apart.
        QCOMPARE(launcher.Launch(QStringLiteral("/usr/bin/mail client"), QStringLiteral("/home/u"),
                                 title, foreground),
                 1);
        QCOMPARE(desktop.Take(), events);
    }
};

QTEST_MAIN(TestNewMailWindow)
#include "test_new_mail_window.moc"
