// The about box: its texts from the string table and the machine's total physical memory.

#include "about/AboutDlg.h"
#include "res/Strings.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {
constexpr quint64 KiB = 1024;
constexpr quint64 GiB = KiB * KiB * KiB;

// A missing label gives a marked text instead of a null pointer, so the QCOMPARE that uses it
// fails with the wanted object name in its output and the test program does not crash.
QString LabelText(const QDialog& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(name);
}
} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    // The box shows what it shows under the C locale, whatever the machine's.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Whole kilobytes in 64 bits: more than 4 GiB shows its real size, and a remainder below
    // a kilobyte does not show. The digits are grouped as the locale groups them, and not at
    // all under C.
    void memoryText_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("64 MiB") << 64 * KiB * KiB << "C"
                                << "65536 KB";
        QTest::newRow("64 GiB") << 64 * GiB << "C"
                                << "67108864 KB";
        QTest::newRow("4 GiB and 1023 bytes") << 4 * GiB + 1023 << "C"
                                              << "4194304 KB";
        QTest::newRow("one byte short of 1 KiB") << KiB - 1 << "C"
                                                 << "0 KB";
        QTest::newRow("nothing known") << quint64(0) << "C"
                                       << "0 KB";
        QTest::newRow("English grouping") << 24678068 * KiB << "en_US"
                                          << "24,678,068 KB";
        QTest::newRow("German grouping") << 24678068 * KiB << "de_DE"
                                         << "24.678.068 KB";
        QTest::newRow("French grouping")
            << 24678068 * KiB << "fr_FR" << QString("24\u202f678\u202f068 KB");
        QTest::newRow("below a thousand") << 999 * KiB << "en_US"
                                          << "999 KB";
    }
    void memoryText() {
        QFETCH(quint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(PhysicalMemoryText(bytes, QLocale(locale)), text);
    }

    // The total is the installed memory the kernel reports, not the free memory.
    void totalMatchesTheKernel() {
#ifdef Q_OS_WIN
        QSKIP("Windows has no /proc/meminfo; under Wine, whose GlobalMemoryStatusEx reports one "
              "page less than the Linux kernel's MemTotal, the file is Linux's");
#endif
        QFile meminfo("/proc/meminfo");
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const auto match = QRegularExpression(R"(MemTotal:\s+(\d+) kB)").match(meminfo.readAll());
        QVERIFY(match.hasMatch());
        // MemTotal counts in units of 1024 bytes, so the byte total is brought to the same unit.
        // Both sides must be quint64, as QCOMPARE wants equal types.
        QCOMPARE(TotalPhysicalMemory() / KiB, match.captured(1).toULongLong());
    }

    void contents() {
        CAboutDlg about(nullptr, 64 * GiB);
        about.show();
        QCOMPARE(about.windowTitle(), "About Kerbo");
        // The version is the project's, as --version and the package say.
        QCOMPARE(LabelText(about, "version"), "Kerbo Version " KERBO_VERSION);
        QCOMPARE(LabelText(about, "author"), Strings::Load(Ids::Author));
        QCOMPARE(LabelText(about, "maker"), "Orvane");
        QCOMPARE(LabelText(about, "contact"), Strings::Load(Ids::Contact));
        QCOMPARE(LabelText(about, "legal").split('\n').size(), 2);
        QVERIFY(LabelText(about, "web").contains(CAboutDlg::WebAddress));
        QCOMPARE(LabelText(about, "memory"), "67108864 KB");
        QStringList labels;
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            labels << label->text();
            if (!label->pixmap().isNull())
                labels << "(icon)";
        }
        for (const QString expected : {"Written by:", "Physical Memory:", "(icon)"})
            QVERIFY2(labels.contains(expected), qPrintable(expected));

        QPushButton* ok = about.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isDefault());
        QTest::keyClick(&about, Qt::Key_Return);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
