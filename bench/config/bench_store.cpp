// The cost of storing settings in a file that holds 32 configurations: one save of a
// configuration (all its values and the program-wide ones, in one replacement of the file),
// the same values written one by one as a save did before batches, and one UID recording; and
// what a start reads: the file read by a new store, and every configuration read from it.

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Configurations = 32;

CMailConfig ConfigOf(int i) {
    CMailConfig config;
    config.Server = QStringLiteral("imap%1.example").arg(i);
    config.Username = QStringLiteral("user%1").arg(i);
    config.Password = QStringLiteral("secret %1").arg(i);
    config.SoundFilename = QStringLiteral("/usr/share/sounds/kerbo/ding.wav");
    config.TrustedCertificate = QString(64, QLatin1Char('a'));
    return config;
}

QString NameOf(int i) {
    return QStringLiteral("Configuration %1").arg(i);
}

// A settings file of 32 configurations in a directory of its own.
struct StoreFile {
    QTemporaryDir dir;
    CSettingsStore store{dir.filePath(QStringLiteral("Kerbo.conf"))};

    StoreFile() {
        CSettingsBatch batch;
        for (int i = 0; i < Configurations; ++i)
            WriteMailConfig(batch, NameOf(i), ConfigOf(i));
        WriteAppSettings(batch, CAppSettings());
        if (!store.Commit(batch))
            std::abort();
    }
};

// What one save of the options sheet writes for configuration 7, its port changed to port.
CSettingsBatch SaveOf(int port) {
    CMailConfig config = ConfigOf(7);
    config.Port = port;
    CSettingsBatch batch;
    WriteMailConfig(batch, NameOf(7), config);
    WriteAppSettings(batch, CAppSettings());
    return batch;
}

void BM_SaveConfiguration(benchmark::State& state) {
    StoreFile file;
    int port = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.store.Commit(SaveOf(++port)));
}
BENCHMARK(BM_SaveConfiguration)->Unit(benchmark::kMillisecond);

void BM_SaveValueByValue(benchmark::State& state) {
    StoreFile file;
    int port = 0;
    for (auto _ : state) {
        const CSettingsBatch save = SaveOf(++port);
        for (const CSettingsBatch::Write& write : save.Writes()) {
            CSettingsBatch one;
            one.WriteProfileString(write.section, write.name, write.value.toString());
            benchmark::DoNotOptimize(file.store.Commit(one));
        }
    }
}
BENCHMARK(BM_SaveValueByValue)->Unit(benchmark::kMillisecond);

void BM_StoreUidValues(benchmark::State& state) {
    StoreFile file;
    quint32 next = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreUidValues(file.store, NameOf(7), 1234, ++next));
}
BENCHMARK(BM_StoreUidValues)->Unit(benchmark::kMillisecond);

void BM_ReadAtStart(benchmark::State& state) {
    StoreFile file;
    for (auto _ : state) {
        CSettingsStore store(file.store.FileName());
        const CSettingsStore::Snapshot snapshot(store);
        const QStringList names = store.EnumConfigurations().value_or(QStringList());
        for (const QString& name : names) {
            CMailConfig config;
            config.Section = CSettingsStore::ConfigurationsPrefix + name;
            ReadMailConfig(store, config);
            benchmark::DoNotOptimize(config);
        }
        benchmark::DoNotOptimize(ReadAppSettings(store));
    }
}
BENCHMARK(BM_ReadAtStart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!InitPasswordProtection(KeyBackend::KeyFile))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
