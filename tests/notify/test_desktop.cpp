// The real desktop layer on a private X server: window search by exact title, restoring
// and raising another program's window, the urgency hint, starting programs without a
// shell, the tone and the sound player.
#include "XvfbServer.h"
#include "platform/Desktop.h"
#include "platform/SoundPlayer.h"
#include "platform/X11Windows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                 const void* data, int count) {
    xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window, property, type, format, count,
                        data);
}

// A top-level window of "another program": created on the test's connection with the
// titles given as raw properties (empty: property left out).
xcb_window_t ForeignWindow(const QByteArray& wmNameLatin1, const QByteArray& netWmNameUtf8) {
    xcb_connection_t* c = Connection();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, Root(), 10, 10, 100, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!wmNameLatin1.isEmpty())
        SetProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, wmNameLatin1.constData(),
                    wmNameLatin1.size());
    if (!netWmNameUtf8.isEmpty())
        SetProperty(window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8, netWmNameUtf8.constData(),
                    netWmNameUtf8.size());
    xcb_flush(c);
    return window;
}

bool IsViewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        Connection(), xcb_get_window_attributes(Connection(), window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

xcb_window_t TopMostChild() {
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), Root()), nullptr);
    const int count = xcb_query_tree_children_length(reply);
    const xcb_window_t top = count ? xcb_query_tree_children(reply)[count - 1] : 0;
    std::free(reply);
    return top;
}

uint32_t WmHintsFlags(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
        nullptr);
    const uint32_t flags = reply && xcb_get_property_value_length(reply) >= 4
                               ? *static_cast<const uint32_t*>(xcb_get_property_value(reply))
                               : 0;
    std::free(reply);
    return flags;
}

constexpr uint32_t UrgencyHint = 1u << 8;

// Receives the file URLs the desktop would hand to its document handler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<xcb_window_t> m_foreign;

    xcb_window_t Foreign(const QByteArray& wmName, const QByteArray& netWmName) {
        m_foreign.push_back(ForeignWindow(wmName, netWmName));
        return m_foreign.back();
    }

    // An executable script that writes its working directory into a file beside it.
    QString Script(const QString& name, const QString& marker) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the script");
        file.write(QStringLiteral("#!/bin/sh\npwd > '%1.tmp' && mv '%1.tmp' '%1'\n")
                       .arg(m_dir.filePath(marker))
                       .toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static QString ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no private X server (Xvfb) could be started");
    }

    void cleanup() {
        for (xcb_window_t w : m_foreign)
            xcb_destroy_window(Connection(), w);
        m_foreign.clear();
        xcb_delete_property(Connection(), Root(), Atom("_NET_CLIENT_LIST"));
        xcb_flush(Connection());
    }

    // Titles compare exactly; _NET_WM_NAME wins over WM_NAME, which is Latin-1.
    void findByExactTitle_data() {
        QTest::addColumn<QByteArray>("wmName");
        QTest::addColumn<QByteArray>("netWmName");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("same title")
            << QByteArray("Inbox - Mail") << QByteArray() << "Inbox - Mail" << true;
        QTest::newRow("case differs")
            << QByteArray("Inbox - Mail") << QByteArray() << "inbox - mail" << false;
        QTest::newRow("prefix only")
            << QByteArray("Inbox - Mail") << QByteArray() << "Inbox" << false;
        QTest::newRow("trailing blank")
            << QByteArray("Inbox - Mail") << QByteArray() << "Inbox - Mail " << false;
        QTest::newRow("latin-1 WM_NAME")
            << QByteArray("Caf\xe9 Post") << QByteArray() << QString::fromUtf8("Café Post") << true;
        QTest::newRow("utf-8 _NET_WM_NAME")
            << QByteArray() << QByteArray("Почта") << "Почта" << true;
        QTest::newRow("_NET_WM_NAME wins")
            << QByteArray("Old name") << QByteArray("New name") << "Old name" << false;
    }
    void findByExactTitle() {
        QFETCH(QByteArray, wmName);
        QFETCH(QByteArray, netWmName);
        QFETCH(QString, search);
        QFETCH(bool, found);
        const xcb_window_t window = Foreign(wmName, netWmName);
        QCOMPARE(X11Windows::Find(search), found ? window : 0u);
    }

    // A window manager's client list names the top-level windows; the root's children
    // (its frames) are not searched then.
    void clientListIsSearchedWhenPresent() {
        const xcb_window_t listed = Foreign("Listed", {});
        const xcb_window_t unlisted = Foreign("Unlisted", {});
        Q_UNUSED(unlisted);
        SetProperty(Root(), Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, &listed, 1);
        QCOMPARE(X11Windows::Find(QStringLiteral("Listed")), listed);
        QCOMPARE(X11Windows::Find(QStringLiteral("Unlisted")), 0u);
    }

    // Our own Qt windows are found by their title too.
    void findsQtWindow() {
        QWidget widget;
        widget.setWindowTitle(QStringLiteral("Kerbo test window"));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(X11Windows::Find(QStringLiteral("Kerbo test window")),
                 WindowHandle(widget.winId()));
    }

    // An unmapped (iconified) window below another is mapped and put on top.
    void restoreAndRaise() {
        const xcb_window_t client = Foreign("Client", {});
        const xcb_window_t other = Foreign("Other", {});
        xcb_map_window(Connection(), other);
        xcb_flush(Connection());
        QVERIFY(!IsViewable(client));
        Desktop().RestoreAndRaise(client);
        QVERIFY(IsViewable(client));
        QCOMPARE(TopMostChild(), client);
    }

    // Flashing sets and clears the urgency hint and keeps the window's other hints.
    void flashTogglesUrgency() {
        QWidget widget;
        widget.setWindowTitle(QStringLiteral("Flashing"));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const uint32_t before = WmHintsFlags(widget.winId());
        Desktop().Flash(&widget, true);
        QCOMPARE(WmHintsFlags(widget.winId()), before | UrgencyHint);
        Desktop().Flash(&widget, false);
        QCOMPARE(WmHintsFlags(widget.winId()), before & ~UrgencyHint);
    }

    // A program is started in the working directory, by path or name, never through a
    // shell: a name full of shell syntax is just a name.
    void startsProgramInWorkingDirectory_data() {
        QTest::addColumn<QString>("scriptName");
        QTest::addColumn<QString>("file"); // as configured; %1 is the script's path
        QTest::newRow("absolute path") << "client"
                                       << "%1";
        QTest::newRow("shell syntax in the name") << "mail; touch hacked $(id)"
                                                  << "%1";
        QTest::newRow("relative to the working directory") << "client"
                                                           << "./client";
        QTest::newRow("name found in PATH") << "kerbo-test-client"
                                            << "kerbo-test-client";
    }
    void startsProgramInWorkingDirectory() {
        QFETCH(QString, scriptName);
        QFETCH(QString, file);
        const QString marker = QStringLiteral("started-in");
        QFile::remove(m_dir.filePath(marker));
        const QString script = Script(scriptName, marker);
        const QString workingDirectory = m_dir.path();
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toLocal8Bit() + ":" + oldPath);
        Desktop().Open(file.contains(QLatin1String("%1")) ? file.arg(script) : file,
                       workingDirectory);
        qputenv("PATH", oldPath);
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(m_dir.filePath(marker)), workingDirectory, 10000);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("hacked"))));
    }

    // A file that is not executable goes to the desktop's handler for it, and is not run.
    void documentGoesToDesktopHandler() {
        const QString marker = QStringLiteral("document-ran");
        const QString document = Script(QStringLiteral("notes.txt"), marker);
        QFile::setPermissions(document, QFile::ReadOwner | QFile::WriteOwner);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        Desktop().Open(document, m_dir.path());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(document)});
        QVERIFY(!QFile::exists(m_dir.filePath(marker)));
    }

    // Without an audio output the tone falls back to the bell and still finishes.
    void beepFinishes() {
        bool finished = false;
        // Named, so that the coroutine's captures outlive its first suspension.
        auto beep = [&]() -> QCoro::Task<> {
            co_await Desktop().Beep(400, 400);
            finished = true;
        };
        beep();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    }

    // An empty or missing sound file plays nothing, and stops what was playing.
    void missingSoundFileIsSkipped() {
        CSoundPlayer player;
        player.Play(QString());
        QVERIFY(!player.IsPlaying());
        player.Play(m_dir.filePath(QStringLiteral("missing.wav")));
        QVERIFY(!player.IsPlaying());
    }
};

int main(int argc, char** argv) {
    return ExecOnPrivateXServer<TestDesktop>(argc, argv);
}

#include "test_desktop.moc"
