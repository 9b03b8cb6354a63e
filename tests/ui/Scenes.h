#pragma once

// The windows of the user interface, each opened as the user meets it, for the tests that look
// at all of them: the options sheet on each of its pages, the about box, the certificate and
// IMAP error dialogs and a message box. A new window is one more row in Scenes().

#include "about/AboutDlg.h"
#include "config/SettingsStore.h"
#include "imap/dialogs/ImapErrorDlg.h"
#include "options/CertificateDlg.h"
#include "options/OptionsSheet.h"
#include "platform/MessageBox.h"
#include "tests/support/TestTlsIdentity.h"

#include <QApplication>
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
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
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
        dialog->SetText(QStringLiteral("Connection refused"));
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

    // Shows the window of the scene and waits until it is on screen.
    QWidget* Open(const QString& scene) {
        static const QMap<QString, std::function<QWidget*(Stage&)>> openers = {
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
};

// The names of all scenes, as rows of a data table.
inline void AddSceneRows() {
    QTest::addColumn<QString>("scene");
    for (const char* scene :
         {"options: Configuration", "options: Server Information", "options: Notification Options",
          "options: E-Mail Client", "about", "certificate", "IMAP error", "message box"})
        QTest::newRow(scene) << QString::fromLatin1(scene);
}

} // namespace Scenes
