#include "config/StoredValues.h"

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"

void ReadMailConfig(const CSettingsStore& store, CMailConfig& config) {
    const QString& s = config.Section;
    config.Server = store.GetProfileString(s, QStringLiteral("Server"));
    config.Username = store.GetProfileString(s, QStringLiteral("Username"));
    config.Password = UnprotectPassword(store.GetProfileString(s, QStringLiteral("Password")));
    config.Port = store.GetProfileInt(s, QStringLiteral("Port"), 143);
    config.Beep = store.GetProfileInt(s, QStringLiteral("Beep"), 0);
    config.FlashWindow = store.GetProfileInt(s, QStringLiteral("FlashWindow"), 0);
    config.PlaySound = store.GetProfileInt(s, QStringLiteral("PlaySound"), 0);
    config.SoundFilename = store.GetProfileString(s, QStringLiteral("SoundFilename"));
    config.RunMailClient = store.GetProfileInt(s, QStringLiteral("RunMailClient"), 0);
    config.MailBoxName =
        store.GetProfileString(s, QStringLiteral("MailBoxName"), QStringLiteral("INBOX"));
    config.DisplayMBox = store.GetProfileInt(s, QStringLiteral("DisplayMBox"), 0);
    config.NewMailIconFilename = store.GetProfileString(s, QStringLiteral("NewMailIconFilename"));
    config.NoMailIconFilename = store.GetProfileString(s, QStringLiteral("NoMailIconFilename"));
    config.Encryption = store.GetProfileInt(s, QStringLiteral("Encryption"), 0);
    config.TrustedCertificate = store.GetProfileString(s, QStringLiteral("TrustedCertificate"));
    config.UseIdle = store.GetProfileInt(s, QStringLiteral("UseIdle"), 1);
    // Unsigned 32-bit values; anything else reads as nothing recorded.
    config.UidValidity = store.GetProfileString(s, QStringLiteral("UidValidity")).toUInt();
    config.UidNext = store.GetProfileString(s, QStringLiteral("UidNext")).toUInt();
}

CAppSettings ReadAppSettings(const CSettingsStore& store) {
    const QString app;
    CAppSettings settings;
    settings.QueryTime = store.GetProfileInt(app, QStringLiteral("Query Time"), 5);
    settings.MailClient = store.GetProfileString(app, QStringLiteral("MailClient"));
    settings.MailClientWindowName =
        store.GetProfileString(app, QStringLiteral("MailClientWindowName"));
    settings.MailClientWorkingDirectory =
        store.GetProfileString(app, QStringLiteral("MailClientWorkingDirectory"));
    settings.MailClientForeground =
        store.GetProfileInt(app, QStringLiteral("MailClientForeground"), 0);
    settings.DefaultConfiguration =
        store.GetProfileString(app, QStringLiteral("DefaultConfiguration"));
    return settings;
}
