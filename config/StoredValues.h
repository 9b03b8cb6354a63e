#pragma once

#include "config/MailConfig.h"

#include <QString>
#include <QVariant>
#include <span>
#include <variant>

class CSettingsBatch;
class CSettingsStore;

// The settings that apply to all configurations.
struct CAppSettings {
    int QueryTime = 5;
    QString MailClient;
    QString MailClientWindowName;
    QString MailClientWorkingDirectory;
    int MailClientForeground = 0;
    QString DefaultConfiguration;
    int Autostart = 0;       // the desktop starts Kerbo at login
    int ShowMailHeaders = 1; // sender and subject of new mail in the tray tip
    int ProtocolLog = 0;     // the conversations with the servers go to the protocol log
    // Quiet hours, in which new mail is not announced: on (1) or off, from and to as "HH:mm",
    // and the days they begin on (bit 0 Monday ... bit 6 Sunday).
    int QuietHours = 0;
    QString QuietFrom = QStringLiteral("22:00");
    QString QuietTo = QStringLiteral("07:00");
    int QuietDays = 0x7f;
    int UnreadCountOnIcon = 1; // the tray icon shows how many messages are unread
};

// One stored value of a record (CMailConfig in a configuration's section, CAppSettings in the
// application section): its name in the store, the record's member and the value it reads as
// when absent. A QString member is a REG_SZ value, an int member a REG_DWORD value, a quint32
// member an unsigned 32-bit number kept as its decimal text.
template <typename Record> struct CStoredValue {
    enum class Kind {
        Edited,    // shown on the options pages and written by each save of the sheet
        Protected, // as Edited, kept in the store in protected form (password, secrets)
        Recorded,  // written by the program itself, never by the sheet
        // Protected, written when the program obtains a new one, and by a save only when the
        // record holds one (a sign-in on the sheet): the refresh token, which the program
        // may replace while the sheet is open.
        Obtained,
    };
    const char* name;
    std::variant<QString Record::*, int Record::*, quint32 Record::*> member;
    QVariant defaultValue;
    Kind kind = Kind::Edited;
};

// Every value of a configuration's section and of the application section, in the order in
// which a save writes them.
std::span<const CStoredValue<CMailConfig>> MailConfigValues();
std::span<const CStoredValue<CAppSettings>> AppSettingsValues();

// Values outside the records: "Config" (always 1) marks a configuration created by the Save
// button and is never read; "NumConfigs" counts Saves less Deletes in the application section.
inline const QString ConfigMarkerValue = QStringLiteral("Config");
inline const QString NumConfigsValue = QStringLiteral("NumConfigs");

// The values of the configuration in config.Section, each with its default when absent,
// the password unprotected.
void ReadMailConfig(const CSettingsStore& store, CMailConfig& config);
CAppSettings ReadAppSettings(const CSettingsStore& store);

// Adds the edited values of the configuration (the password protected), and an obtained one
// it holds, to batch, into the section of the configuration named configName.
void WriteMailConfig(CSettingsBatch& batch, const QString& configName, const CMailConfig& config);
// Adds the program-wide values to batch.
void WriteAppSettings(CSettingsBatch& batch, const CAppSettings& settings);

// Records the mailbox's UIDVALIDITY and UIDNEXT for the named configuration in one write;
// false when the name cannot be stored or the write failed.
bool StoreUidValues(CSettingsStore& store, const QString& configName, quint32 validity,
                    quint32 next);
// Adds to batch the writes of the values the program records (the UID values of each folder)
// that differ in `recorded` from the stored ones; false when the store holds no configuration
// of that name.
bool AddRecordedValues(const CSettingsStore& store, CSettingsBatch& batch,
                       const QString& configName, const CMailConfig& recorded);
// Stores the fingerprint as the configuration's "TrustedCertificate"; false when the name
// cannot be stored or the write failed.
bool StoreTrustedCertificate(CSettingsStore& store, const QString& configName,
                             const QString& fingerprint);
// Stores the refresh token of a sign-in, protected, as the configuration's
// "OAuthRefreshToken"; false when the name cannot be stored or the write failed.
bool StoreRefreshToken(CSettingsStore& store, const QString& configName,
                       const QString& refreshToken);
