// Start at login on Windows: the value "Kerbo" under the user's Run key.
#include "platform/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <windows.h>

#include <optional>

namespace {

// The helpers below all use this path under HKEY_CURRENT_USER, so the tests change the real
// registry of the account that runs them.
const wchar_t* const RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Gives nullopt on any failure of the read: no such value, a type other than REG_SZ, or text too
// long for the buffer.
std::optional<QString> RunValue() {
    wchar_t text[1024] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Kerbo", RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(text);
}

void SetRunValue(const QString& command) {
    const std::wstring text = command.toStdWString();
    HKEY key = nullptr;
    // Opens the key, or creates it where the account has none yet.
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                             nullptr),
             LONG(ERROR_SUCCESS));
    // The size is in bytes and counts the terminating null: three characters make (3 + 1) * 2 = 8.
    RegSetValueExW(key, L"Kerbo", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void RemoveRunValue() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Kerbo");
}

// Quoted so that a path with spaces stays one word: C:/a b/t.exe becomes "C:\a b\t.exe".
QString OwnCommand() {
    return '"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + '"';
}

} // namespace

class WindowsAutostartTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, even a failed one, so no row inherits the value of
    // the one before.
    void cleanup() { RemoveRunValue(); }

    // What stood under the name before, and what on and off leave there.
    void onWritesOffRemovesOnlyKerbo_data() {
        QTest::addColumn<QString>("before"); // empty: no value
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("after"); // "own": the running program; empty: no value
        const QString installed = QStringLiteral("\"C:\\Users\\ann\\Kerbo\\bin\\kerbo.exe\"");
        const QString foreign = QStringLiteral("\"C:\\Tools\\other.exe\" --tray");
        QTest::newRow("none, on") << QString() << true << "own";
        QTest::newRow("none, off") << QString() << false << QString();
        QTest::newRow("the installer's, on") << installed << true << "own";
        QTest::newRow("the installer's, off") << installed << false << QString();
        QTest::newRow("another program's, on") << foreign << true << foreign;
        QTest::newRow("another program's, off") << foreign << false << foreign;
    }
    void onWritesOffRemovesOnlyKerbo() {
        QFETCH(QString, before);
        QFETCH(bool, on);
        QFETCH(QString, after);
        if (!before.isEmpty())
            SetRunValue(before);
        // An empty result is expected in all six rows, also where another program's value stays
        // untouched.
        QCOMPARE(SetStartAtLogin(on), QString());
        if (after == QLatin1StringView("own"))
            after = OwnCommand();
        // A missing value reads as an empty string here, to match the rows that expect none.
        QCOMPARE(RunValue().value_or(QString()), after);
    }

    // Start at login is on while the value starts a Kerbo, as the installer's or the options'
    // value does, and off for none or another program's.
    void startsAtLoginReadsTheValue() {
        QVERIFY(!StartsAtLogin());
        SetRunValue(QStringLiteral("\"C:\\Users\\ann\\Kerbo\\bin\\kerbo.exe\""));
        QVERIFY(StartsAtLogin());
        SetRunValue(QStringLiteral("C:\\Tools\\other.exe --tray"));
        QVERIFY(!StartsAtLogin());
    }
};

// Creates the QCoreApplication that applicationFilePath() in OwnCommand() needs.
QTEST_GUILESS_MAIN(WindowsAutostartTest)
#include "test_windows_autostart.moc"
