// Fuzz target: a settings file is loaded, a batch of values written, and the file read again.
// Property: a write changes exactly the values it names; a damaged file, or a refused batch,
// leaves the file byte for byte as it was; a damaged configuration no write names keeps its
// damaged line as it stood.
//
// Input: the file's bytes, then up to four writes, each three NUL-terminated fields: section
// ("\" between keys, empty for the application level), value name and text.

#include "config/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MaxWrites = 4;

struct Key {
    QString section;
    QString name;
};

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every key of the file as section and name, read by QSettings from a copy of its own.
QList<Key> KeysOf(const QByteArray& bytes) {
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        std::abort();
    QList<Key> keys;
    for (const QString& key : QSettings(copy.fileName(), QSettings::IniFormat).allKeys()) {
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        keys.append({slash < 0 ? QString() : key.left(slash).replace(QLatin1Char('/'), '\\'),
                     key.mid(slash + 1)});
    }
    return keys;
}

// Section and value names compare without regard to case.
bool SameKey(const Key& key, const CSettingsBatch::Write& write) {
    return write.section.compare(key.section, Qt::CaseInsensitive) == 0 &&
           write.name.compare(key.name, Qt::CaseInsensitive) == 0;
}

bool IsWritten(const Key& key, const QList<CSettingsBatch::Write>& writes) {
    return std::any_of(writes.begin(), writes.end(),
                       [&](const CSettingsBatch::Write& write) { return SameKey(key, write); });
}

[[noreturn]] void Fail(const char* what, const Key& key) {
    std::fprintf(stderr, "%s: [%s] %s\n", what, qPrintable(key.section), qPrintable(key.name));
    std::abort();
}

const QString Absent = QStringLiteral("\x01absent");

// Whether a write goes to the configuration's section or one below it.
bool WritesTo(const QList<CSettingsBatch::Write>& writes, const QString& configuration) {
    const QString section = CSettingsStore::ConfigurationsPrefix + configuration;
    return std::any_of(writes.begin(), writes.end(), [&](const CSettingsBatch::Write& write) {
        return write.section.compare(section, Qt::CaseInsensitive) == 0 ||
               write.section.startsWith(section + QLatin1Char('\\'), Qt::CaseInsensitive);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kerbo.conf"));
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    CSettingsBatch batch;
    for (qsizetype i = 1; i + 2 < parts.size() && batch.Writes().size() < MaxWrites; i += 3) {
        batch.WriteProfileString(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]),
                                 QString::fromUtf8(parts[i + 2]));
    }
    QFile::remove(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(parts[0]) != parts[0].size())
            std::abort();
    }

    QList<Key> keys;
    QStringList before;
    bool damaged = false;
    QList<CSettingsStore::DamagedConfiguration> damagedConfigurations;
    {
        const CSettingsStore reader(path);
        damaged = reader.IsDamaged();
        damagedConfigurations = reader.DamagedConfigurations();
        if (!damaged) {
            keys = KeysOf(parts[0]);
            for (const Key& key : keys)
                before << reader.GetProfileString(key.section, key.name, Absent);
        }
    }
    const bool stored = CSettingsStore(path).Commit(batch);
    if (damaged || !stored) {
        if (ReadBytes(path) != parts[0])
            Fail(damaged ? "a damaged file was written" : "a refused batch changed the file", {});
        return 0;
    }

    const CSettingsStore after(path);
    if (after.IsDamaged())
        Fail("the written file is damaged", {});
    const QList<CSettingsStore::DamagedConfiguration> damagedAfter = after.DamagedConfigurations();
    for (const CSettingsStore::DamagedConfiguration& configuration : damagedConfigurations) {
        const bool kept =
            std::any_of(damagedAfter.begin(), damagedAfter.end(), [&](const auto& other) {
                return other.name == configuration.name && other.text == configuration.text;
            });
        if (!kept && !WritesTo(batch.Writes(), configuration.name))
            Fail("a damaged configuration no write named lost its line",
                 {CSettingsStore::ConfigurationsPrefix + configuration.name, {}});
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!IsWritten(keys[i], batch.Writes()) &&
            after.GetProfileString(keys[i].section, keys[i].name, Absent) != before[i])
            Fail("a value not written changed", keys[i]);
    }
    // The last write of a value is what it reads as.
    const QList<CSettingsBatch::Write>& writes = batch.Writes();
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const Key key{writes[i].section, writes[i].name};
        if (!IsWritten(key, writes.mid(i + 1)) &&
            after.GetProfileString(key.section, key.name, Absent) != writes[i].value.toString())
            Fail("a written value reads differently", key);
    }
    return 0;
}
