#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Changes to be stored together: the store puts all of them into its file in one replacement,
// or none of them. Deletions are made before the writes.
class CSettingsBatch {
public:
    struct Write {
        QString section;
        QString name;
        QVariant value;
    };

    void WriteProfileString(const QString& section, const QString& name, const QString& value) {
        m_writes.append({section, name, value});
    }
    void WriteProfileInt(const QString& section, const QString& name, int value) {
        m_writes.append({section, name, value});
    }
    // Removes the configuration's key with all its values; nothing when there is none.
    void DeleteConfiguration(const QString& name) { m_deletions.append(name); }

    const QList<Write>& Writes() const { return m_writes; }
    const QStringList& Deletions() const { return m_deletions; }

private:
    QList<Write> m_writes;
    QStringList m_deletions;
};

// The per-user settings store: application values in section "", each configuration in
// section "Configurations\<name>". Value and key names compare without regard to case.
class CSettingsStore {
public:
    static constexpr int MaxConfigurations = 32;
    static constexpr int MaxNameLength = 112;
    static inline const QString ConfigurationsPrefix = QStringLiteral("Configurations\\");

    // The store of organisation "Orvane", application "Kerbo" in its native location.
    CSettingsStore();
    // A store kept in the given INI file (tests and the demo).
    explicit CSettingsStore(const QString& fileName);
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    QString GetProfileString(const QString& section, const QString& name,
                             const QString& defaultValue = {}) const;
    int GetProfileInt(const QString& section, const QString& name, int defaultValue) const;
    // Writes report false when the value could not be stored; the old value then stays.
    bool WriteProfileString(const QString& section, const QString& name, const QString& value);
    bool WriteProfileInt(const QString& section, const QString& name, int value);
    // Makes every change of the batch in one replacement of the file; false, and nothing
    // stored, when one of them cannot be made.
    bool Commit(const CSettingsBatch& batch);

    // The configuration names in the store's own stable order (alphabetical without regard
    // to case, as the registry lists keys); nullopt when the Configurations key does not
    // exist. Names that break the naming rule are skipped; the caller takes at most 32.
    std::optional<QStringList> EnumConfigurations() const;
    // Removes the configuration's key with all its values; other keys stay. False when no
    // such configuration exists or the store could not be written.
    bool DeleteConfiguration(const QString& name);

    // Creates the section's key, and those above it, without giving it a value, so that it
    // exists while empty (a Configurations key with no configurations, a configuration with
    // no values). Does nothing to a key that exists.
    bool CreateKey(const QString& section);
    bool CreateConfigurationsKey() { return CreateKey(QStringLiteral("Configurations")); }

    // A name is storable when it is not empty, has at most 112 characters and holds
    // neither "\" nor "/".
    static bool IsValidConfigurationName(const QString& name);

    // A number that changes whenever the store may hold other values than before: when the file
    // was read again after a change by anyone, or written; on every call for the registry.
    quint64 Version() const;

    // While a snapshot lives, reads take the file as the first of them found it: many values
    // cost one look at the file and come from one version of it. Writes always look afresh.
    class Snapshot {
    public:
        explicit Snapshot(const CSettingsStore& store);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        const CSettingsStore& m_store;
    };

    // The file could not be read completely and faithfully (damaged, unreadable, or text that
    // the INI reader would take in part only) outside its configurations. Such a store reads as
    // empty and is never written, so the damaged file is kept for the user to look at.
    bool IsDamaged() const;

    // A configuration with a line the INI reader cannot take as it stands (a quote left open,
    // a line that is no key): it is left out of EnumConfigurations, its values read only as far
    // as its whole lines go, and its lines stay in the file as they stand while others are
    // written, until it is written or deleted itself. The rest of the file reads as usual.
    struct DamagedConfiguration {
        QString name;
        int line = 0; // the first damaged line, counted from 1
        QString text; // that line
    };
    QList<DamagedConfiguration> DamagedConfigurations() const;
    QString FileName() const;

private:
    struct Impl;
    Impl* d;
};
