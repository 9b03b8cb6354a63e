#include "config/StoredValues.h"

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"

#include <algorithm>
#include <array>

namespace {

using MailValue = CStoredValue<CMailConfig>;
using AppValue = CStoredValue<CAppSettings>;

const std::array MailValues{
    MailValue{"Server", &CMailConfig::Server, QString()},
    MailValue{"Username", &CMailConfig::Username, QString()},
    MailValue{"Password", &CMailConfig::Password, QString(), MailValue::Kind::Protected},
    MailValue{"Port", &CMailConfig::Port, 143},
    MailValue{"MailBoxName", &CMailConfig::MailBoxName, QStringLiteral("INBOX")},
    MailValue{"Beep", &CMailConfig::Beep, 0},
    MailValue{"FlashWindow", &CMailConfig::FlashWindow, 0},
    MailValue{"PlaySound", &CMailConfig::PlaySound, 0},
    MailValue{"RunMailClient", &CMailConfig::RunMailClient, 0},
    MailValue{"SoundFilename", &CMailConfig::SoundFilename, QString()},
    MailValue{"DisplayMBox", &CMailConfig::DisplayMBox, 1},
    MailValue{"DesktopNotification", &CMailConfig::DesktopNotification, 1},
    MailValue{"NewMailIconFilename", &CMailConfig::NewMailIconFilename, QString()},
    MailValue{"NoMailIconFilename", &CMailConfig::NoMailIconFilename, QString()},
    MailValue{"Encryption", &CMailConfig::Encryption, 0},
    MailValue{"TrustedCertificate", &CMailConfig::TrustedCertificate, QString()},
    MailValue{"UseIdle", &CMailConfig::UseIdle, 1},
    MailValue{"Authentication", &CMailConfig::Authentication, 0},
    MailValue{"OAuthProvider", &CMailConfig::OAuthProvider, 0},
    MailValue{"OAuthAuthorizationUrl", &CMailConfig::OAuthAuthorizationUrl, QString()},
    MailValue{"OAuthTokenUrl", &CMailConfig::OAuthTokenUrl, QString()},
    MailValue{"OAuthScopes", &CMailConfig::OAuthScopes, QString()},
    MailValue{"OAuthClientId", &CMailConfig::OAuthClientId, QString()},
    MailValue{"OAuthClientSecret", &CMailConfig::OAuthClientSecret, QString(),
              MailValue::Kind::Protected},
    MailValue{"OAuthRefreshToken", &CMailConfig::OAuthRefreshToken, QString(),
              MailValue::Kind::Obtained},
    MailValue{"TokenCommand", &CMailConfig::TokenCommand, QString()},
    MailValue{"MoreMailBoxNames", &CMailConfig::MoreMailBoxNames, QString()},
    MailValue{"UidValidity", &CMailConfig::UidValidity, 0u, MailValue::Kind::Recorded},
    MailValue{"UidNext", &CMailConfig::UidNext, 0u, MailValue::Kind::Recorded},
    MailValue{"MoreMailBoxUids", &CMailConfig::MoreMailBoxUids, QString(),
              MailValue::Kind::Recorded},
};

const std::array AppValues{
    AppValue{"Query Time", &CAppSettings::QueryTime, 5},
    AppValue{"MailClientForeground", &CAppSettings::MailClientForeground, 0},
    AppValue{"MailClient", &CAppSettings::MailClient, QString()},
    AppValue{"MailClientWindowName", &CAppSettings::MailClientWindowName, QString()},
    AppValue{"MailClientWorkingDirectory", &CAppSettings::MailClientWorkingDirectory, QString()},
    AppValue{"DefaultConfiguration", &CAppSettings::DefaultConfiguration, QString()},
    AppValue{"Autostart", &CAppSettings::Autostart, 0},
    AppValue{"ShowMailHeaders", &CAppSettings::ShowMailHeaders, 1},
    AppValue{"ProtocolLog", &CAppSettings::ProtocolLog, 0},
    AppValue{"QuietHours", &CAppSettings::QuietHours, 0},
    AppValue{"QuietFrom", &CAppSettings::QuietFrom, QStringLiteral("22:00")},
    AppValue{"QuietTo", &CAppSettings::QuietTo, QStringLiteral("07:00")},
    AppValue{"QuietDays", &CAppSettings::QuietDays, 0x7f},
    AppValue{"UnreadCountOnIcon", &CAppSettings::UnreadCountOnIcon, 1},
};

template <typename Record> bool IsProtected(const CStoredValue<Record>& value) {
    using Kind = typename CStoredValue<Record>::Kind;
    // Obtained values are protected just like Protected ones; the two kinds differ only in
    // WriteMailConfig, which leaves out an empty Obtained value.
    return value.kind == Kind::Protected || value.kind == Kind::Obtained;
}

template <typename Record>
void Read(const CSettingsStore& store, const QString& section, const CStoredValue<Record>& value,
          Record& record) {
    const QString name = QLatin1String(value.name);
    // The branch is chosen at compile time from the member's type, so a new type added to the
    // variant would fall into the last branch and be treated as an unsigned number.
    std::visit(
        [&](auto member) {
            using Type = std::remove_reference_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Type, QString>) {
                // For a protected value the default also goes through UnprotectPassword, since it
                // takes the place of the stored text before the conversion.
                const QString text =
                    store.GetProfileString(section, name, value.defaultValue.toString());
                record.*member = IsProtected(value) ? UnprotectPassword(text) : text;
            } else if constexpr (std::is_same_v<Type, int>) {
                record.*member = store.GetProfileInt(section, name, value.defaultValue.toInt());
            } else {
                // Anything but an unsigned 32-bit number reads as the default.
                bool isNumber = false;
                // No default is passed, so a missing value gives empty text, which fails to
                // convert just as "4294967296" does, one above the largest quint32.
                const quint32 number = store.GetProfileString(section, name).toUInt(&isNumber);
                record.*member = isNumber ? number : value.defaultValue.toUInt();
            }
        },
        value.member);
}

// The value as the store keeps it: text, or a number.
template <typename Record>
QVariant StoredForm(const CStoredValue<Record>& value, const Record& record) {
    return std::visit(
        [&](auto member) -> QVariant {
            using Type = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Type, QString>) {
                return IsProtected(value) ? ProtectPassword(record.*member) : record.*member;
            } else if constexpr (std::is_same_v<Type, int>) {
                return record.*member;
            } else {
                // Kept as text because the store's number is a signed int: 3000000000 would not
                // fit there, but "3000000000" comes back whole through toUInt in Read.
                return QString::number(record.*member);
            }
        },
        value.member);
}

template <typename Record>
void Write(CSettingsBatch& batch, const QString& section, const CStoredValue<Record>& value,
           const Record& record) {
    const QString name = QLatin1String(value.name);
    const QVariant stored = StoredForm(value, record);
    if (stored.metaType().id() == QMetaType::Int)
        batch.WriteProfileInt(section, name, stored.toInt());
    else
        batch.WriteProfileString(section, name, stored.toString());
}

// The table's entry for a member of the record.
template <typename Type> const MailValue& ValueOf(Type CMailConfig::*member) {
    // Entries whose member has another type give a null candidate and are passed over. The member
    // must have an entry in the table, as the result is dereferenced directly.
    return *std::find_if(MailValues.begin(), MailValues.end(), [member](const MailValue& value) {
        const auto* candidate = std::get_if<Type CMailConfig::*>(&value.member);
        return candidate && *candidate == member;
    });
}

// The values the program records for the stored configuration of that name, or nullopt when
// there is none (a configuration deleted meanwhile is not brought back by a value written for
// it).
std::optional<CMailConfig> RecordedValues(const CSettingsStore& store, const QString& configName) {
    // The list has to be asked, since reading a section that does not exist would simply yield
    // defaults. Case is ignored as the store does for key names, so "work" finds "Work".
    const std::optional<QStringList> names = store.EnumConfigurations();
    if (!CSettingsStore::IsValidConfigurationName(configName) || !names ||
        !names->contains(configName, Qt::CaseInsensitive))
        return std::nullopt;
    // Only Section and the Recorded members are filled in; the rest stay as a new CMailConfig has
    // them, so the result must not be used as a full configuration.
    CMailConfig config;
    config.Section = CSettingsStore::ConfigurationsPrefix + configName;
    for (const MailValue& value : MailValues) {
        if (value.kind == MailValue::Kind::Recorded)
            Read(store, config.Section, value, config);
    }
    return config;
}

} // namespace

std::span<const CStoredValue<CMailConfig>> MailConfigValues() {
    return MailValues;
}

std::span<const CStoredValue<CAppSettings>> AppSettingsValues() {
    return AppValues;
}

// The caller sets config.Section beforehand, as it names the section to read. The snapshot must
// outlive the loop, or a change to the file halfway could pair one version's server with another's
// password.
void ReadMailConfig(const CSettingsStore& store, CMailConfig& config) {
    const CSettingsStore::Snapshot snapshot(store);
    for (const MailValue& value : MailValues)
        Read(store, config.Section, value, config);
}

CAppSettings ReadAppSettings(const CSettingsStore& store) {
    const CSettingsStore::Snapshot snapshot(store);
    CAppSettings settings;
    for (const AppValue& value : AppValues)
        Read(store, QString(), value, settings);
    return settings;
}

// The section comes from configName and not from config.Section, so a record read from one
// configuration can be written under another name.
void WriteMailConfig(CSettingsBatch& batch, const QString& configName, const CMailConfig& config) {
    const QString section = CSettingsStore::ConfigurationsPrefix + configName;
    for (const MailValue& value : MailValues) {
        // The record may have been read some time ago, and writing its UID values would put older
        // numbers over those stored since by AddUidValues.
        if (value.kind == MailValue::Kind::Recorded)
            continue;
        // The pointer is null for members that are not strings. An empty Obtained value is skipped
        // so that saving a record without a token keeps the stored one.
        const auto* text = std::get_if<QString CMailConfig::*>(&value.member);
        if (value.kind == MailValue::Kind::Obtained && text && (config.**text).isEmpty())
            continue;
        Write(batch, section, value, config);
    }
}

void WriteAppSettings(CSettingsBatch& batch, const CAppSettings& settings) {
    for (const AppValue& value : AppValues)
        Write(batch, QString(), value, settings);
}

bool StoreUidValues(CSettingsStore& store, const QString& configName, quint32 validity,
                    quint32 next) {
    const std::optional<CMailConfig> stored = RecordedValues(store, configName);
    if (!stored)
        return false;
    CMailConfig recorded = *stored;
    recorded.UidValidity = validity;
    recorded.UidNext = next;
    CSettingsBatch batch;
    return AddRecordedValues(store, batch, configName, recorded) && store.Commit(batch);
}

bool AddRecordedValues(const CSettingsStore& store, CSettingsBatch& batch,
                       const QString& configName, const CMailConfig& recorded) {
    const std::optional<CMailConfig> stored = RecordedValues(store, configName);
    if (!stored)
        return false;
    // Only what changed is written.
    for (const MailValue& value : MailValues) {
        if (value.kind == MailValue::Kind::Recorded &&
            StoredForm(value, recorded) != StoredForm(value, *stored))
            Write(batch, stored->Section, value, recorded);
    }
    return true;
}

namespace {
// Writes one string value of the named configuration, as the table says.
bool StoreOne(CSettingsStore& store, const QString& configName, QString CMailConfig::*member,
              const QString& text) {
    // A name such as "a\b" would otherwise lead to the section "Configurations\a\b", a key below
    // another configuration.
    if (!CSettingsStore::IsValidConfigurationName(configName))
        return false;
    // A scratch record: Write looks only at the member of the entry it is given, so the other
    // members never reach the store. The entry's kind decides whether the text is protected first.
    CMailConfig config;
    config.Section = CSettingsStore::ConfigurationsPrefix + configName;
    config.*member = text;
    CSettingsBatch batch;
    Write(batch, config.Section, ValueOf(member), config);
    return store.Commit(batch);
}
} // namespace

bool StoreTrustedCertificate(CSettingsStore& store, const QString& configName,
                             const QString& fingerprint) {
    return StoreOne(store, configName, &CMailConfig::TrustedCertificate, fingerprint);
}

// Unlike WriteMailConfig, this also writes an empty token, which replaces the stored one.
bool StoreRefreshToken(CSettingsStore& store, const QString& configName,
                       const QString& refreshToken) {
    return StoreOne(store, configName, &CMailConfig::OAuthRefreshToken, refreshToken);
}
