// The about entry of a window's system menu, on a real Win32 window of Qt's Windows platform.
#include "platform/SystemMenu.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <windows.h>

namespace {

struct MenuItem {
    UINT id = 0;
    UINT type = 0;
    QString text;
};

QList<MenuItem> Items(HMENU menu) {
    QList<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = UINT(std::size(text));
        if (GetMenuItemInfoW(menu, UINT(i), TRUE, &info))
            items.append({info.wID, info.fType, QString::fromWCharArray(text)});
    }
    return items;
}

HWND Hwnd(QWidget& window) {
    return reinterpret_cast<HWND>(window.winId());
}

} // namespace

class TestSystemMenu : public QObject {
    Q_OBJECT
private slots:
    void entryFollowsASeparator() {
        QWidget window;
        const int before = Items(GetSystemMenu(Hwnd(window), FALSE)).size();
        AddAboutToSystemMenu(window, QStringLiteral("&About Kerbo..."), [] {});
        const QList<MenuItem> items = Items(GetSystemMenu(Hwnd(window), FALSE));
        QCOMPARE(items.size(), before + 2);
        QVERIFY(items[before].type & MFT_SEPARATOR);
        QCOMPARE(items[before + 1].id, 16u);
        QCOMPARE(items[before + 1].text, QStringLiteral("&About Kerbo..."));
    }

    void emptyTextAddsNothing() {
        QWidget window;
        const int before = Items(GetSystemMenu(Hwnd(window), FALSE)).size();
        AddAboutToSystemMenu(window, QString(), [] {});
        QCOMPARE(Items(GetSystemMenu(Hwnd(window), FALSE)).size(), before);
    }

    // Windows may set the low four bits of a system command; the entry still counts. Every
    // other command takes its usual course.
    void commandOpensTheBox_data() {
        QTest::addColumn<WPARAM>("command");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the entry") << WPARAM(0x0010) << true;
        QTest::newRow("the entry, low bits set") << WPARAM(0x0013) << true;
        QTest::newRow("another command") << WPARAM(0x0020) << false;
        QTest::newRow("minimize") << WPARAM(SC_MINIMIZE) << false;
    }
    void commandOpensTheBox() {
        QFETCH(WPARAM, command);
        QFETCH(bool, opens);
        QWidget window;
        window.show();
        int opened = 0;
        AddAboutToSystemMenu(window, QStringLiteral("&About Kerbo..."), [&] { ++opened; });
        SendMessageW(Hwnd(window), WM_SYSCOMMAND, command, 0);
        QTest::qWait(50);
        QCOMPARE(opened, opens ? 1 : 0);
        QCOMPARE(bool(IsIconic(Hwnd(window))), command == SC_MINIMIZE);
    }

    // Each window answers its own entry only.
    void otherWindowsKeepTheirCommands() {
        QWidget own;
        QWidget other;
        int opened = 0;
        AddAboutToSystemMenu(own, QStringLiteral("&About Kerbo..."), [&] { ++opened; });
        SendMessageW(Hwnd(other), WM_SYSCOMMAND, 0x0010, 0);
        QTest::qWait(50);
        QCOMPARE(opened, 0);
    }
};

int main(int argc, char** argv) {
    // Native Win32 windows, which the offscreen platform set for the other tests has not.
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    TestSystemMenu test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_system_menu.moc"
