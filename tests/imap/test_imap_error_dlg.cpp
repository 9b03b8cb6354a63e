/*
 * Checks the modal error box that a coroutine shows. A test starts the coroutine without waiting
 * for it, polls the top-level widgets until the box is visible, closes it by button or key, and
 * then polls until the task is ready. The task's completion is what tells the caller that the box
 * was closed.
 */
#include "imap/dialogs/ImapErrorDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Skips boxes that are closed but not yet destroyed; null means none is open yet.
CImapErrorDlg* OpenDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CImapErrorDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestImapErrorDlg : public QObject {
    Q_OBJECT
private slots:
    void showsTheTextOfTheCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("address family") << 10047 << "Address Family Not Sopported";
        QTest::newRow("refused") << 10061 << "Connection refused";
        // 0 and a code between two entries share the fallback text.
        QTest::newRow("no error recorded") << 0 << "Unknown Error";
        QTest::newRow("between two entries") << 10040 << "Unknown Error";
    }
    void showsTheTextOfTheCode() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCoro::Task<void> report = ReportSocketError(code);

        // The dialog is open while the caller's event loop runs on.
        CImapErrorDlg* dialog = nullptr;
        QTRY_VERIFY((dialog = OpenDialog()) != nullptr);
        QVERIFY(!report.isReady());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("IMAP4 Error"));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->findChild<QLabel*>("Text")->text(), text);
        QCOMPARE(dialog->Text(), text);
        QPushButton* ok = dialog->findChild<QPushButton*>();
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QVERIFY(ok->isDefault());

        // Must be connected before the click, after which the box deletes itself and the pointer
        // is no longer usable.
        QSignalSpy destroyed(dialog, &QObject::destroyed);
        ok->click();
        QTRY_VERIFY(report.isReady());
        QTRY_COMPARE(destroyed.count(), 1);
    }

    void escapeClosesIt() {
        QCoro::Task<void> shown = ShowImapError(QStringLiteral("The encrypted connection failed"));
        CImapErrorDlg* dialog = nullptr;
        QTRY_VERIFY((dialog = OpenDialog()) != nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(shown.isReady());
    }
};

QTEST_MAIN(TestImapErrorDlg)
#include "test_imap_error_dlg.moc"
