#pragma once

#include "platform/Desktop.h"

#include <QMap>
#include <QUrl>

#include <QStringList>
#include <functional>

// A desktop that does nothing but write down what it was asked, for tests: "beep 400 400",
// "flash on", "flash off", "play FILE", "open FILE in DIR", "browse", "find TITLE", "raise TITLE".
// Windows of other programs are pretended by naming their titles in Windows. Installs
// itself for its lifetime.
class CRecordingDesktop final : public CDesktop {
public:
    CRecordingDesktop();
    ~CRecordingDesktop() override;

    QCoro::Task<> Beep(int frequency, int milliseconds) override;
    void Flash(QWidget* window, bool on) override;
    QCoro::Task<> FlashOnce(QWidget* window, int holdMilliseconds) override;
    // Writes down "play FILE"; answers what SoundProblems holds for the file.
    QString PlaySound(const QString& fileName) override;
    void Open(const QString& file, const QString& workingDirectory) override;
    // Writes down "browse" and hands the URL to Browser, where a test put one.
    void OpenUrl(const QUrl& url) override;
    WindowHandle FindWindow(const QString& title) override;
    void RestoreAndRaise(WindowHandle window) override;
    bool HasTray() override { return TrayAvailable; }

    // The events since the last Take, and forgets them.
    QStringList Take();

    QStringList Events;
    QMap<QString, WindowHandle> Windows;
    QMap<QString, QString> SoundProblems;
    bool TrayAvailable = true;
    std::function<void(const QUrl&)> Browser;
};
