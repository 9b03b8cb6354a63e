// Renders the pictures of the user manual: the main window, the tray menu, the four pages of
// the options sheet, the folder picker (over a scripted server of sample folders), the
// certificate dialog and the about box, filled with sample values.
// Run it on a private X server and give it the manual's folder:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/options/manual_screenshots docs
//
// The pictures speak the locale's language: LANG=de_DE.UTF-8 renders them in German.

#include "about/AboutDlg.h"
#include "app/NotifierDlg.h"
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "options/CertificateDlg.h"
#include "options/FolderPickerDlg.h"
#include "options/OptionsSheet.h"
#include "res/Resource.h"
#include "res/Translations.h"
#include "tests/support/ScriptedImapServer.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSslCertificate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Renders the widget itself with grab(), at whatever size it has at the moment, so windows lying
// over it do not get into the picture. Callers must have shown or sized the widget first.
void Save(QWidget* widget, const QDir& folder, const QString& name) {
    widget->grab().save(folder.filePath(name));
    std::printf("%s\n", qPrintable(folder.filePath(name)));
}

// Both configurations and the program-wide settings gather in one batch and reach the store only
// with Commit at the end. It has to run before the windows are built over the store.
void AddSamples(CSettingsStore& store) {
    CSettingsBatch batch;
    const auto add = [&](const QString& name, const QString& server, int port, int encryption) {
        CMailConfig config;
        config.Server = server;
        config.Username = "ann.example";
        config.Password = "not a real password";
        config.Port = port;
        config.MailBoxName = "INBOX";
        config.Beep = 1;
        config.PlaySound = 1;
        config.SoundFilename = "/usr/share/sounds/kerbo/ding.wav";
        config.DisplayMBox = 1;
        config.Encryption = encryption;
        config.TrustedCertificate =
            "5e0f6a1c9b3d27e8f4a6c0b1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d0e1";
        // One folder per line. Both are also among the folders of the scripted server in main, so
        // the picker finds them there.
        config.MoreMailBoxNames = QStringLiteral("Lists/kerbo-dev\nProjekte/Ärger");
        WriteMailConfig(batch, name, config);
    };
    add("Home", "imap.home.example", 993, 1);
    add("Work", "mail.work.example", 143, 0);
    CAppSettings settings;
    settings.MailClient = "/usr/bin/thunderbird";
    settings.MailClientWindowName = "Mozilla Thunderbird";
    settings.MailClientWorkingDirectory = QDir::homePath();
    settings.QuietHours = 1;
    // 0x30 is 0x10 + 0x20, bits 4 and 5; with the days named here, bit 0 is Monday.
    settings.QuietDays = 0x30; // Friday and Saturday nights
    WriteAppSettings(batch, settings);
    store.Commit(batch);
}

// Runs the openssl command line tool, which must be on the PATH, to make a self-signed certificate
// in dir. The key is new each time, so the fingerprint in the picture differs from run to run.
QSslCertificate MakeCertificate(const QTemporaryDir& dir) {
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "365", "-subj", "/CN=imap.home.example/O=Home Mail",
                   "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    // Success is judged by whether cert.pem can be opened: a run that leaves no such file ends the
    // program through qFatal.
    openssl.waitForFinished(30000);
    QFile pem(dir.filePath("cert.pem"));
    if (!pem.open(QIODevice::ReadOnly))
        qFatal("openssl made no certificate");
    return QSslCertificate(&pem);
}
} // namespace

int main(int argc, char** argv) {
    // Declared first and so destroyed last: the settings, key and certificate files below it
    // outlive everything that uses them.
    QTemporaryDir dir;
    // Set before anything looks up the data folder, so that what is kept there stays out of the
    // user's own.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    QApplication app(argc, argv);
    InstallTranslations();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // Comes before AddSamples, which stores passwords.
    InitPasswordProtection(KeyBackend::KeyFile);
    CSettingsStore store(dir.filePath("Kerbo.conf"));
    AddSamples(store);

    CNotifierDlg main(QStringLiteral("Default"), store);
    main.show();
    // No events are processed between show() and this call, so no poll can overwrite the sample
    // texts set next.
    main.KillTimer(TimerId::Poll); // nothing to poll: the servers are samples
    main.SetUnreadText("3");
    main.SetTotalText("128");
    main.SetDeletedText("0");
    QApplication::processEvents();
    Save(&main, out, "main-window.png");
    // The menu is never popped up, so it has to be given its size by hand.
    main.TrayPopup()->adjustSize();
    Save(main.TrayPopup(), out, "tray-menu.png");

    CMyPropertySheet sheet(store);
    sheet.show();
    QApplication::processEvents();
    auto* tabs = sheet.findChild<QTabWidget*>();
    // In tab order: the loop takes pictures[i] for tab i, so a new tab needs an entry here.
    const QStringList pictures = {"options-configuration.png", "options-server.png",
                                  "options-notification.png", "options-client.png"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        Save(&sheet, out, pictures[i]);
    }
    // Closes the sheet without storing, leaving the samples for ReadMailConfig below.
    sheet.reject();

    // The picker lists the folders of a scripted server that stands for imap.home.example.
    ScriptedImapServer server;
    ChaosOptions folders;
    folders.listStatus = true;
    server.ServeChaos(folders);
    // Names are in IMAP's modified UTF-7: &AMQ- encodes U+00C4, so the third is Projekte/Ärger.
    // The number is how many messages are delivered to the folder; 0 leaves it empty.
    const QList<std::pair<QByteArray, int>> samples = {{"Lists/kerbo-dev", 4},
                                                       {"Lists/debian-user", 12},
                                                       {"Projekte/&AMQ-rger", 1},
                                                       {"Projekte/Umzug 2026", 0},
                                                       {"Rechnungen", 2},
                                                       {"Junk", 7},
                                                       {"Sent", 0},
                                                       {"Trash", 0}};
    for (const auto& [name, unseen] : samples) {
        server.AddFolder(name);
        for (int i = 0; i < unseen; ++i)
            server.DeliverTo(name);
    }
    for (int i = 0; i < 3; ++i)
        server.Deliver();
    CMailConfig home;
    home.Section = CSettingsStore::ConfigurationsPrefix + "Home";
    ReadMailConfig(store, home);
    // Changed after reading and only in this copy, which sends the picker to the local server
    // without encryption while the store keeps imap.home.example.
    home.Server = QStringLiteral("127.0.0.1");
    home.Port = server.Port();
    home.Encryption = int(Encryption::None);
    CFolderPickerDlg picker(store, home);
    picker.show();
    // Keeps the event loop running until the listing has ended, so the picture shows the finished
    // list.
    QCoro::waitFor(picker.ListFolders());
    QApplication::processEvents();
    Save(&picker, out, "folder-picker.png");

    CertificateFailure failure;
    failure.certificate = MakeCertificate(dir);
    // SHA-256 in hex, 64 digits, computed from the certificate so that the two agree in the
    // dialog.
    failure.fingerprint =
        QString::fromLatin1(failure.certificate.digest(QCryptographicHash::Sha256).toHex());
    // The failure is put together by hand; no TLS connection is made.
    failure.errors = {QSslError(QSslError::SelfSignedCertificate, failure.certificate)};
    failure.reason = failure.errors.first().errorString();
    CCertificateDlg certificate(failure, QStringLiteral("Home"));
    certificate.show();
    QApplication::processEvents();
    Save(&certificate, out, "certificate.png");

    CAboutDlg about;
    about.show();
    QApplication::processEvents();
    Save(&about, out, "about.png");
    return 0;
}
