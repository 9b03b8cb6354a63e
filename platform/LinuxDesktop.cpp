#include "platform/SystemDesktop.h"

#include "platform/Desktop.h"
#include "platform/PlatformLogging.h"
#include "platform/SoundPlayer.h"
#include "platform/X11Windows.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// The executable the file names: a path as given (relative ones from the working
// directory), a bare name looked up in PATH. Empty when the file is not an executable.
QString ExecutableFor(const QString& file, const QString& workingDirectory) {
    if (!file.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(file);
    const QFileInfo info(QDir(workingDirectory).filePath(file));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

class CSystemDesktop final : public CDesktop {
public:
    QCoro::Task<> Beep(int frequency, int milliseconds) override {
        QObject* tone = m_sound.StartTone(frequency, milliseconds);
        if (!tone) {
            QApplication::beep();
            co_return;
        }
        // QCoro drops a queued signal of an object being destroyed: a timer in this frame
        // carries the tone's going on. It runs meanwhile (an idle timer would not be waited
        // for), long enough for the tone's own time limit.
        QTimer relay;
        relay.setSingleShot(true);
        QObject::connect(tone, &QObject::destroyed, &relay, [&relay] { relay.start(0); });
        relay.start(milliseconds + 2000);
        co_await relay;
    }

    void Flash(QWidget* window, bool on) override {
        if (!window)
            return;
        if (!X11Windows::SetUrgency(WindowHandle(window->winId()), on) && on)
            QApplication::alert(window);
    }

    QString PlaySound(const QString& fileName) override {
        if (!fileName.isEmpty() && QFileInfo(fileName).isFile() && !m_sound.Decodes(fileName)) {
            m_sound.Play({});
            return QCoreApplication::translate(
                       "CDesktop", "Kerbo cannot play the sound file %1: this system plays WAV "
                                   "files and the types its media framework decodes, which this "
                                   "one's is not.")
                .arg(QFileInfo(fileName).absoluteFilePath());
        }
        m_sound.Play(fileName);
        return {};
    }

    void Open(const QString& file, const QString& workingDirectory) override {
        if (file.isEmpty())
            return;
        const QString program = ExecutableFor(file, workingDirectory);
        if (!program.isEmpty()) {
            if (!QProcess::startDetached(program, {}, workingDirectory))
                qCWarning(lcPlatform).noquote() << "cannot start" << program;
            return;
        }
        if (!QDesktopServices::openUrl(
                QUrl::fromUserInput(file, workingDirectory, QUrl::AssumeLocalFile)))
            qCWarning(lcPlatform).noquote() << "no program opens" << file;
    }

    WindowHandle FindWindow(const QString& title) override { return X11Windows::Find(title); }

    void RestoreAndRaise(WindowHandle window) override { X11Windows::RestoreAndRaise(window); }

    bool TrayHostShowsMenus() override {
        // Asked once, when the first tray icon is made, as Qt asks when it chooses between a
        // StatusNotifierItem and an icon embedded in an X11 tray.
        static const bool statusNotifierHost = [] {
            const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher))
                return false;
            QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
            return host.property("IsStatusNotifierHostRegistered").toBool();
        }();
        return statusNotifierHost;
    }

private:
    CSoundPlayer m_sound;
};

} // namespace

CDesktop& SystemDesktop() {
    static CSystemDesktop system;
    return system;
}
