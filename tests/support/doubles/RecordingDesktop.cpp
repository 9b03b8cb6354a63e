#include "tests/support/doubles/RecordingDesktop.h"

#include <utility>

CRecordingDesktop::CRecordingDesktop() {
    InstallDesktop(this);
}

CRecordingDesktop::~CRecordingDesktop() {
    InstallDesktop(nullptr);
}

QCoro::Task<> CRecordingDesktop::Beep(int frequency, int milliseconds) {
    Events << QStringLiteral("beep %1 %2").arg(frequency).arg(milliseconds);
    co_return;
}

void CRecordingDesktop::Flash(QWidget*, bool on) {
    Events << (on ? QStringLiteral("flash on") : QStringLiteral("flash off"));
}

// The hold is not waited for: the order of the calls is what tests look at.
QCoro::Task<> CRecordingDesktop::FlashOnce(QWidget* window, int) {
    Flash(window, true);
    Flash(window, false);
    co_return;
}

QString CRecordingDesktop::PlaySound(const QString& fileName) {
    Events << QStringLiteral("play ") + fileName;
    return SoundProblems.value(fileName);
}

void CRecordingDesktop::Open(const QString& file, const QString& workingDirectory) {
    Events << QStringLiteral("open %1 in %2").arg(file, workingDirectory);
}

WindowHandle CRecordingDesktop::FindWindow(const QString& title) {
    Events << QStringLiteral("find ") + title;
    return Windows.value(title, 0);
}

void CRecordingDesktop::RestoreAndRaise(WindowHandle window) {
    Events << QStringLiteral("raise ") + Windows.key(window);
}

QStringList CRecordingDesktop::Take() {
    return std::exchange(Events, {});
}

void CRecordingDesktop::OpenUrl(const QUrl& url) {
    Events.append(QStringLiteral("browse"));
    if (Browser)
        Browser(url);
}
