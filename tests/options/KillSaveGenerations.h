#pragma once

// The values that save number `generation` of the kill test writes: every value of a
// configuration and every program-wide value tells which save wrote it, so that a mix of two
// saves shows.

#include "config/StoredValues.h"

#include <QStringList>

namespace KillSave {

inline const QStringList Names = {"Alpha", "Beta", "Gamma", "Fresh"};
// Saved with the Save button, as a new configuration each time (the test deletes it between
// runs); the others are saved with Apply.
inline const QString NewName = "Fresh";

inline QString NameOf(int generation) {
    return Names[generation % Names.size()];
}

inline CMailConfig ConfigOf(int generation) {
    const QString g = QString::number(generation);
    CMailConfig config;
    config.Server = "imap-" + g + ".example";
    config.Username = "user" + g;
    config.Password = "secret " + g;
    config.Port = generation;
    config.MailBoxName = "Box " + g;
    config.Beep = generation & 1;
    config.FlashWindow = (generation >> 1) & 1;
    config.PlaySound = (generation >> 2) & 1;
    config.RunMailClient = (generation >> 3) & 1;
    config.SoundFilename = "/sounds/" + g + ".wav";
    config.DisplayMBox = (generation >> 4) & 1;
    config.NewMailIconFilename = "/icons/new-" + g + ".ico";
    config.NoMailIconFilename = "/icons/none-" + g + ".ico";
    config.Encryption = generation % 4;
    config.TrustedCertificate = QString::number(generation, 16).rightJustified(64, '0');
    config.UseIdle = (generation >> 5) & 1;
    return config;
}

inline CAppSettings AppOf(int generation) {
    const QString g = QString::number(generation);
    CAppSettings settings;
    settings.QueryTime = generation;
    settings.MailClient = "/usr/bin/client-" + g;
    settings.MailClientWindowName = "Client " + g;
    settings.MailClientWorkingDirectory = "/home/" + g;
    settings.MailClientForeground = generation & 1;
    return settings;
}

} // namespace KillSave
