/*
 * Keeps the start at login as a desktop entry in the user's autostart folder. The file itself is
 * the only state, so both public functions look at the disk on every call. An entry counts as
 * Kerbo's by its marker line, and one without it is neither replaced nor removed. Failures come
 * back as translated text, and an empty string means there is nothing to report.
 */
#include "platform/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The key that tells Kerbo's own entry from one the user wrote under the same name.
const QByteArray OwnerKey = "X-Kerbo-Autostart=true";

// What the installed desktop entry starts, and nothing the user did not ask for.
const QByteArray Entry = "[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Kerbo\n"
                         "Comment=Watches IMAP mailboxes and announces new mail\n"
                         "Exec=kerbo\n"
                         "Icon=kerbo\n"
                         "Terminal=false\n" +
                         OwnerKey + "\n";

QString EntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/kerbo.desktop");
}

// The marker must be a whole line, exactly: a trailing blank or carriage return makes the entry
// foreign. So does a file that cannot be opened, which is then left alone.
bool IsOurs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().split('\n').contains(OwnerKey);
}

QString WriteEntry(const QString& path) {
    const QString failure =
        QCoreApplication::translate("Autostart", "Kerbo could not write %1: %2");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure.arg(path,
                           QCoreApplication::translate("Autostart", "its folder cannot be made"));
    // QSaveFile writes to a temporary file that replaces the entry only in commit(), so a failed
    // write leaves the earlier entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Entry) != Entry.size() || !file.commit())
        return failure.arg(path, file.errorString());
    return {};
}

QString RemoveEntry(const QString& path) {
    QFile file(path);
    if (!file.remove())
        return QCoreApplication::translate("Autostart", "Kerbo could not remove %1: %2")
            .arg(path, file.errorString());
    return {};
}

} // namespace

bool StartsAtLogin() {
    return IsOurs(EntryPath());
}

QString SetStartAtLogin(bool on) {
    const QString path = EntryPath();
    const bool exists = QFileInfo::exists(path);
    if (exists && !IsOurs(path))
        return {};
    if (on)
        return WriteEntry(path);
    return exists ? RemoveEntry(path) : QString();
}
