#pragma once

#include "platform/Desktop.h"

#include <QMap>
#include <QStringList>

// A desktop that does nothing but write down what it was asked, for tests: "beep 400 400",
// "flash on", "flash off", "play FILE", "open FILE in DIR", "find TITLE", "raise TITLE".
// Windows of other programs are pretended by naming their titles in Windows. Installs
// itself for its lifetime.
class CRecordingDesktop final : public CDesktop {
public:
    CRecordingDesktop();
    ~CRecordingDesktop() override;

    QCoro::Task<> Beep(int frequency, int milliseconds) override;
    void Flash(QWidget* window, bool on) override;
    QCoro::Task<> FlashOnce(QWidget* window, int holdMilliseconds) override;
    void PlaySound(const QString& fileName) override;
    void Open(const QString& file, const QString& workingDirectory) override;
    WindowHandle FindWindow(const QString& title) override;
    void RestoreAndRaise(WindowHandle window) override;
    bool HasTray() override { return TrayAvailable; }

    // The events since the last Take, and forgets them.
    QStringList Take();

    QStringList Events;
    QMap<QString, WindowHandle> Windows;
    bool TrayAvailable = true;
};
