#pragma once

// The windows of the user interface, each opened as the user meets it, for the tests that look
// at all of them: the main window after its first check, its tray menu, the new-mail window,
// the first start's question, the options sheet on each of its pages, the about box, the
// certificate and IMAP error dialogs and a message box. A new window is one more row of the
// openers and of AddSceneRows().

#include "about/AboutDlg.h"
#include "config/SettingsStore.h"
#include "imap/SocketErrors.h"
#include "imap/dialogs/ImapErrorDlg.h"
#include "notify/NewMailDlg.h"
#include "options/CertificateDlg.h"
#include "options/OptionsSheet.h"
#include "platform/MessageBox.h"
#include "tests/support/TestTlsIdentity.h"
#include "tests/support/window/KerboFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace Scenes {

constexpr quint64 SixtyFourGiB = 64ull << 30;

// Opens the windows of the scenes and closes them again when it goes.
class Stage {
public:
    Stage() : m_store(m_dir.filePath("Kerbo.conf")) {
        const QString work = CSettingsStore::ConfigurationsPrefix + "Work";
        m_store.WriteProfileString(work, "Server", "imap.work.example");
        m_store.WriteProfileString(work, "SoundFilename", "/sounds/ding.wav");
    }
    ~Stage() {
        // Boxes still open are answered first: whoever waits for an answer goes on and lets
        // go of its box.
        // (Ending the main window takes its new-mail window with it.)
        QList<QPointer<QDialog>> open;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                open << dialog;
        }
        for (const QPointer<QDialog>& dialog : open) {
            if (dialog && dialog->isVisible())
                dialog->reject();
        }
        QTest::qWait(20);
        for (const QPointer<QWidget>& window : m_windows)
            delete window.data();
    }

    // The options sheet with the page at the index in front.
    QWidget* OptionsSheet(int page) {
        auto* sheet = Keep(new CMyPropertySheet(m_store));
        sheet->show();
        sheet->findChild<QTabWidget*>()->setCurrentIndex(page);
        return sheet;
    }
    QWidget* About() { return Keep(new CAboutDlg(nullptr, SixtyFourGiB)); }
    QWidget* Certificate() {
        static const TestTlsIdentity identity = TestTlsIdentity::Make();
        CertificateFailure failure;
        failure.certificate = identity.certificate;
        failure.fingerprint = identity.fingerprint;
        failure.errors = {QSslError(QSslError::SelfSignedCertificate, identity.certificate),
                          QSslError(QSslError::HostNameMismatch, identity.certificate)};
        failure.reason = failure.errors.first().errorString();
        return Keep(new CCertificateDlg(failure, QStringLiteral("Work")));
    }
    QWidget* ImapError() {
        auto* dialog = Keep(new CImapErrorDlg);
        dialog->SetText(SocketErrorText(10061)); // connection refused
        return dialog;
    }
    // A question as the options ask it, with Qt's own buttons.
    QWidget* MessageBox() {
        ShowMessageBox(nullptr, QStringLiteral("Connect without encryption?"), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return Keep(box);
        }
        return nullptr;
    }

    // The main window once its first check found new mail in the configuration Work: 5 unread,
    // 12 in all, 1 deleted; with `messageWindow` the new-mail window of that mail is open too.
    CNotifierDlg* MainWindow(bool messageWindow = false) {
        if (messageWindow)
            Dialogue::ReadsArrivedUids(m_server); // to mark the announced mail read
        Dialogue::Session(m_server, {12, "11 12", "3", "4 5 9 11 12"});
        TestConfig work(QStringLiteral("Work"), m_server.Port());
        work.useIdle = 0;
        work.displayMBox = messageWindow ? 1 : 0;
        m_kerbo.AddConfig(work);
        CNotifierDlg& window = m_kerbo.Open();
        if (!m_kerbo.WaitForPoll())
            qFatal("the main window's first poll did not end");
        return &window;
    }
    QWidget* NewMailWindow() {
        const QList<CNewMailDlg*>& shown = MainWindow(true)->NewMailWindows();
        return shown.isEmpty() ? nullptr : shown.first();
    }
    QWidget* TrayMenu() {
        QMenu* menu = MainWindow()->TrayPopup();
        menu->popup(QPoint(40, 40));
        return menu;
    }
    // Nothing is stored and no demo runs: the window asks whether to add a mailbox.
    QWidget* FirstStartQuestion() {
        m_kerbo.offerFirstMailbox = true;
        m_kerbo.Open();
        return KerboFixture::WaitForMessageBox();
    }

    // Shows the window of the scene and waits until it is on screen.
    QWidget* Open(const QString& scene) {
        static const QMap<QString, std::function<QWidget*(Stage&)>> openers = {
            {"main window", [](Stage& s) { return s.MainWindow(); }},
            {"tray menu", [](Stage& s) { return s.TrayMenu(); }},
            {"new-mail window", [](Stage& s) { return s.NewMailWindow(); }},
            {"first-start question", [](Stage& s) { return s.FirstStartQuestion(); }},
            {"options: Configuration", [](Stage& s) { return s.OptionsSheet(0); }},
            {"options: Server Information", [](Stage& s) { return s.OptionsSheet(1); }},
            {"options: Notification Options", [](Stage& s) { return s.OptionsSheet(2); }},
            {"options: E-Mail Client", [](Stage& s) { return s.OptionsSheet(3); }},
            {"about", [](Stage& s) { return s.About(); }},
            {"certificate", [](Stage& s) { return s.Certificate(); }},
            {"IMAP error", [](Stage& s) { return s.ImapError(); }},
            {"message box", [](Stage& s) { return s.MessageBox(); }},
        };
        QWidget* window = openers.value(scene)(*this);
        if (!window)
            qFatal("scene %s opened no window", qPrintable(scene));
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("scene %s did not show", qPrintable(scene));
        return window;
    }

private:
    template <typename T> T* Keep(T* window) {
        m_windows << window;
        return window;
    }

    QTemporaryDir m_dir;
    CSettingsStore m_store;
    QList<QPointer<QWidget>> m_windows;
    ScriptedImapServer m_server;
    KerboFixture m_kerbo; // the main window, over settings of its own
};

// The names of all scenes.
inline const QStringList& Names() {
    static const QStringList names = {"main window",
                                      "tray menu",
                                      "new-mail window",
                                      "first-start question",
                                      "options: Configuration",
                                      "options: Server Information",
                                      "options: Notification Options",
                                      "options: E-Mail Client",
                                      "about",
                                      "certificate",
                                      "IMAP error",
                                      "message box"};
    return names;
}

// The names of all scenes, as rows of a data table.
inline void AddSceneRows() {
    QTest::addColumn<QString>("scene");
    for (const QString& scene : Names())
        QTest::newRow(qPrintable(scene)) << scene;
}

} // namespace Scenes
