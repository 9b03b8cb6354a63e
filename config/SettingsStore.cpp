#include "config/SettingsStore.h"
#include "config/ConfigLogging.h"

#include "config/FileStamp.h"
#ifdef Q_OS_WIN
#include "config/WinRegistry.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThread>
#include <utility>

#include <algorithm>
#include <functional>
#include <map>

// How the store keeps its file:
// - Reads come from a parsed copy of the file, taken again whenever the file on disk changes
//   (another program may write it between two loads). QSettings caches a parsed file per path
//   for the whole process and trusts a size and millisecond time stamp to see changes; a private
//   copy under a fresh name always parses what the file holds now, and parses it alone, so a
//   format error is seen by every store that reads the file.
// - A write (one value or a batch of them) edits a copy in the file's own directory, reads the
//   copy back, checks that it holds what the file held before plus the change and nothing
//   else, and renames it over the file: a process killed at any moment leaves the old file or
//   the new one. A write that fails, for a full disk or a read-only directory, leaves the old
//   file and nothing pending in memory: the next read shows the old value again.
// - What a killed process leaves behind (copies, their locks, a stale lock of the file) is
//   removed by the next process that reads or writes the file.
// - The INI reader takes a stray quote as the start of a value running over the lines after
//   it, and reports no error. A file in which it finds fewer keys than the text spells out is
//   therefore damaged, and is never written over.
// - INI files have no empty groups, so a key that must exist without values of its own (the
//   Configurations key once its last configuration is deleted) holds the value KeyMarker.

namespace {

const QString KeyMarker = QStringLiteral(".exists");
constexpr int LockWaitMs = 5000;
constexpr int OwnerlessLockMs = 100;

// One key of the parsed file: its values and child keys by name as spelt in the file, in the
// order QSettings lists them.
struct KeyNode {
    std::map<QString, KeyNode> children;
    std::map<QString, QVariant> values;
};

// The name in names that is wanted: the same spelling if there is one, else one that differs
// only in case.
template <typename Entry>
std::optional<QString> FindName(const std::map<QString, Entry>& names, const QString& wanted) {
    if (names.count(wanted))
        return wanted;
    for (const auto& [name, entry] : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

KeyNode TreeOf(const QSettings& settings) {
    KeyNode root;
    for (const QString& key : settings.allKeys()) {
        const QStringList path = key.split(QLatin1Char('/'));
        KeyNode* node = &root;
        for (qsizetype i = 0; i + 1 < path.size(); ++i)
            node = &node->children[path[i]];
        node->values[path.last()] = settings.value(key);
    }
    return root;
}

// One change of the file, addressed by QSettings path: a value set, or (no value) a key or
// value removed with everything below it.
struct Change {
    QString path;
    std::optional<QVariant> value;
};

void Apply(QSettings& copy, const Change& change) {
    if (change.value)
        copy.setValue(change.path, *change.value);
    else
        copy.remove(change.path);
}

// Keys without values or child keys do not show in a parsed file.
void Prune(KeyNode& node) {
    for (auto it = node.children.begin(); it != node.children.end();) {
        Prune(it->second);
        it = it->second.children.empty() && it->second.values.empty() ? node.children.erase(it)
                                                                      : std::next(it);
    }
}

void Apply(KeyNode& root, const Change& change) {
    const QStringList path = change.path.split(QLatin1Char('/'));
    KeyNode* node = &root;
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
        node = &node->children[path[i]];
    if (change.value) {
        node->values[path.last()] = *change.value;
    } else {
        node->children.erase(path.last());
        node->values.erase(path.last());
    }
    Prune(root);
}

// A value as text. QSettings reads an unquoted "a, b" as a list: of strings, or of variants
// when an element begins with "@"; a list written back may read as the other kind.
QString ValueText(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool SameValue(const QVariant& a, const QVariant& b) {
    // A number set as int reads back as the text of that number.
    return a.metaType() == b.metaType() ? a == b : ValueText(a) == ValueText(b);
}

bool SameTree(const KeyNode& a, const KeyNode& b) {
    return std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(),
                      [](const auto& x, const auto& y) {
                          return x.first == y.first && SameValue(x.second, y.second);
                      }) &&
           std::equal(a.children.begin(), a.children.end(), b.children.begin(), b.children.end(),
                      [](const auto& x, const auto& y) {
                          return x.first == y.first && SameTree(x.second, y.second);
                      });
}

// A settings file is UTF-8 text: a NUL byte or a broken sequence means it was damaged, for
// instance by a crash in the middle of a write by another program.
bool IsText(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes); // decoding is what finds broken sequences
    return !decoder.hasError();
}

// Private copies of the file go where only this user can look, named after the process that
// made them so that the copies of a killed process can be told from those in use.
QString PrivateTempDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
}

const QString PrivateCopyPrefix = QStringLiteral("kerbo-settings-");

QString PrivateCopyTemplate() {
    return PrivateTempDirectory() + QLatin1Char('/') + PrivateCopyPrefix +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

// Removes the private copies, and their locks, of processes that are gone.
void RemoveOrphanedPrivateCopies() {
    static const QRegularExpression copy(QStringLiteral("^") + PrivateCopyPrefix +
                                         QStringLiteral("(\\d+)-[A-Za-z0-9]{6}(\\.lock)?$"));
    QDir directory(PrivateTempDirectory());
    for (const QString& name :
         directory.entryList({PrivateCopyPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = copy.match(name);
        if (match.hasMatch() && IsProcessGone(match.captured(1).toLongLong()))
            directory.remove(name);
    }
}

// Removes the copies of the file that writes leave in its directory while they run (the edited
// copy, the copy QSettings saves it through, and their locks); called with the file's lock
// held, when no write is running.
void RemoveLeftoverCopies(const QString& fileName) {
    const QFileInfo file(fileName);
    const QRegularExpression copy(QStringLiteral("^") +
                                  QRegularExpression::escape(file.fileName()) +
                                  QStringLiteral("\\.[A-Za-z0-9]{6}(\\.lock|\\.[A-Za-z0-9]{6})?$"));
    QDir directory = file.absoluteDir();
    for (const QString& name : directory.entryList({file.fileName() + QStringLiteral(".*")},
                                                   QDir::Files | QDir::Hidden)) {
        if (copy.match(name).hasMatch())
            directory.remove(name);
    }
}

// Takes the lock within waitMs. QLockFile breaks the lock of a process that is gone, but
// cannot tell the owner of an empty lock file: one whose writer was killed between creating
// it and writing its process id into it, which takes a live writer far less than
// OwnerlessLockMs. Such a lock is broken too.
bool TakeLock(QLockFile& lock, const QString& path, int waitMs) {
    if (lock.tryLock(0))
        return true;
    if (const QFileInfo info(path); info.exists() && info.size() == 0) {
        QThread::msleep(OwnerlessLockMs);
        const QFileInfo again(path);
        if (again.exists() && again.size() == 0)
            lock.removeStaleLockFile();
    }
    return lock.tryLock(waitMs);
}

// The number of keys the INI text spells out: "name=value" lines, told apart by section.
qsizetype KeysSpeltOut(const QByteArray& bytes) {
    QSet<QByteArray> keys;
    QByteArray section;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(section + '\n' + line.left(equals).trimmed());
    }
    return keys.size();
}

// The contents of INI text, or nullopt when it is not text, QSettings finds it malformed or
// reads fewer keys than it holds (or no private copy could be made to parse, which is taken
// the same way: such a store is not written).
std::optional<KeyNode> ParseIni(const QByteArray& bytes) {
    if (!IsText(bytes))
        return std::nullopt;
    if (bytes.isEmpty())
        return KeyNode{};
    QTemporaryFile copy(PrivateCopyTemplate());
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return std::nullopt;
    copy.close();
    const QSettings settings(copy.fileName(), QSettings::IniFormat);
    KeyNode tree = TreeOf(settings); // parses every section, so that errors show in status()
    if (settings.status() != QSettings::NoError || settings.allKeys().size() != KeysSpeltOut(bytes))
        return std::nullopt;
    return tree;
}

// The QSettings group names of a section ("Configurations\Work" is Configurations, Work), or
// nullopt when the section cannot be kept in an INI file.
std::optional<QStringList> SectionComponents(const QString& section) {
    if (section.isEmpty())
        return QStringList{};
    const QStringList components = section.split(QLatin1Char('\\'));
    for (const QString& component : components) {
        if (component.isEmpty() || component.contains(QLatin1Char('/')))
            return std::nullopt;
    }
    return components;
}

bool IsValidValueName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString JoinPath(const QString& group, const QString& name) {
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// Where a section is in the file: the key if it exists, and the QSettings group path a write
// goes to (existing keys spelt as in the file, new ones as given).
struct SectionPlace {
    const KeyNode* node = nullptr;
    QString group;
};

SectionPlace Locate(const KeyNode& root, const QStringList& components) {
    SectionPlace place{&root, QString()};
    for (const QString& component : components) {
        std::optional<QString> name;
        if (place.node) {
            name = FindName(place.node->children, component);
            place.node = name ? &place.node->children.at(*name) : nullptr;
        }
        place.group = JoinPath(place.group, name.value_or(component));
    }
    return place;
}

// Makes the section's key exist even when it loses its last value or child.
void KeepKey(QList<Change>& changes, const KeyNode& root, const QStringList& components) {
    const SectionPlace place = Locate(root, components);
    if (!place.node || !FindName(place.node->values, KeyMarker))
        changes.append({JoinPath(place.group, KeyMarker), QVariant(1)});
}

// Removes the section's key with everything below it, when it exists; the key above it stays.
QList<Change> DeletionOf(const KeyNode& root, const QStringList& components) {
    const SectionPlace place = Locate(root, components);
    if (!place.node)
        return {};
    QList<Change> changes{{place.group, std::nullopt}};
    KeepKey(changes, root, components.first(components.size() - 1));
    return changes;
}

} // namespace

struct CSettingsStore::Impl {
    QString fileName;
    bool registry = false; // the user's own store on Windows, in place of the file
    bool loaded = false;
    FileStamp stamp;               // the version of the file that bytes came from
    quint64 version = 0;           // counts the loads and writes
    int snapshots = 0;             // Snapshot objects alive
    bool lookedInSnapshot = false; // the file was looked at since the first of them
    QByteArray bytes;              // the file as read
    KeyNode root;                  // bytes parsed; empty when damaged
    bool damaged = false;

    // The changes to make to the contents in root; nullopt when there is nothing to write.
    using Plan = std::function<std::optional<QList<Change>>()>;

    // Looks at the file and loads it where it changed, once while a snapshot lives.
    void Refresh();
    void LookAtFile();
    void Load();
    std::optional<QStringList> ConfigurationKeys();
    void RemoveLeftovers();
    std::optional<QVariant> Read(const QString& section, const QString& name);
    bool Write(const CSettingsBatch& batch);
    bool Edit(const Plan& plan);
};

void CSettingsStore::Impl::Refresh() {
    if (snapshots > 0 && std::exchange(lookedInSnapshot, true))
        return;
    LookAtFile();
}

void CSettingsStore::Impl::LookAtFile() {
    if (registry)
        return;
    if (!loaded) {
        RemoveLeftovers();
        Load();
    } else if (StampOfPath(fileName) != stamp) {
        Load();
    }
}

// A lock held by another process means a write is running, whose copies are in use.
void CSettingsStore::Impl::RemoveLeftovers() {
    RemoveOrphanedPrivateCopies();
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (TakeLock(lock, fileName + QStringLiteral(".lock"), 0))
        RemoveLeftoverCopies(fileName);
}

void CSettingsStore::Impl::Load() {
    loaded = true;
    ++version;
    stamp = StampOfPath(fileName);
    bytes.clear();
    root = {};
    damaged = false;
    if (!stamp.exists)
        return;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) { // also a directory in place of the file
        damaged = true;
        qCWarning(lcConfig).noquote() << "cannot read" << fileName << ":" << file.errorString();
        return;
    }
    stamp = StampOfOpenFile(file.handle());
    bytes = file.readAll();
    std::optional<KeyNode> contents = ParseIni(bytes);
    damaged = file.error() != QFileDevice::NoError || !contents;
    if (damaged) {
        qCWarning(lcConfig).noquote() << fileName << "is damaged";
        return;
    }
    root = std::move(*contents);
}

// The names of the keys below Configurations; nullopt when it does not exist.
std::optional<QStringList> CSettingsStore::Impl::ConfigurationKeys() {
#ifdef Q_OS_WIN
    if (registry)
        return Registry::SubkeyNames(QStringLiteral("Configurations"));
#endif
    Refresh();
    const KeyNode* configurations = Locate(root, {QStringLiteral("Configurations")}).node;
    if (!configurations)
        return std::nullopt;
    QStringList names;
    for (const auto& [name, key] : configurations->children)
        names << name;
    return names;
}

std::optional<QVariant> CSettingsStore::Impl::Read(const QString& section, const QString& name) {
    Refresh();
    const std::optional<QStringList> components = SectionComponents(section);
    if (!components || !IsValidValueName(name))
        return std::nullopt;
#ifdef Q_OS_WIN
    if (registry)
        return Registry::ReadValue(section, name);
#endif
    const KeyNode* node = Locate(root, *components).node;
    if (!node)
        return std::nullopt;
    const std::optional<QString> key = FindName(node->values, name);
    if (!key || !node->values.at(*key).isValid())
        return std::nullopt;
    return node->values.at(*key);
}

bool CSettingsStore::Impl::Write(const CSettingsBatch& batch) {
    const QList<CSettingsBatch::Write>& writes = batch.Writes();
    if (writes.isEmpty() && batch.Deletions().isEmpty())
        return true;
    QList<QStringList> deleted;
    for (const QString& name : batch.Deletions()) {
        const std::optional<QStringList> components =
            SectionComponents(CSettingsStore::ConfigurationsPrefix + name);
        if (!components)
            return false;
        deleted.append(*components);
    }
    QList<QStringList> sections;
    for (const CSettingsBatch::Write& write : writes) {
        const std::optional<QStringList> components = SectionComponents(write.section);
        if (!components || !IsValidValueName(write.name))
            return false;
        sections.append(*components);
    }
#ifdef Q_OS_WIN
    if (registry)
        return Registry::Commit(batch);
#endif
    return Edit([&]() -> std::optional<QList<Change>> {
        QList<Change> changes;
        for (const QStringList& components : deleted)
            changes << DeletionOf(root, components);
        for (qsizetype i = 0; i < writes.size(); ++i) {
            // Every key above the section outlives its last child, as a registry key does.
            for (qsizetype depth = 1; depth < sections[i].size(); ++depth)
                KeepKey(changes, root, sections[i].first(depth));
            const SectionPlace place = Locate(root, sections[i]);
            std::optional<QString> key;
            if (place.node)
                key = FindName(place.node->values, writes[i].name);
            changes.append({JoinPath(place.group, key.value_or(writes[i].name)), writes[i].value});
        }
        return changes;
    });
}

// Makes the planned changes to a copy of the file and puts the copy in the file's place. plan
// reads the current contents through this object; no changes leave the file alone.
bool CSettingsStore::Impl::Edit(const Plan& plan) {
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // The lock QSettings itself takes, so that writers in other programs wait for this one.
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!TakeLock(lock, fileName + QStringLiteral(".lock"), LockWaitMs))
        return false;
    RemoveLeftoverCopies(fileName);
    LookAtFile();
    if (damaged)
        return false;
    const std::optional<QList<Change>> changes = plan();
    if (!changes)
        return false;
    if (changes->isEmpty())
        return true;

    QTemporaryFile edited(fileName + QStringLiteral(".XXXXXX")); // created 0600
    if (!edited.open() || edited.write(bytes) != bytes.size() || !edited.flush())
        return false;
    edited.close();
    KeyNode intended = root;
    {
        // QSettings saves the copy through QSaveFile, which keeps the copy's 0600 mode.
        QSettings copy(edited.fileName(), QSettings::IniFormat);
        for (const Change& change : *changes) {
            Apply(copy, change);
            Apply(intended, change);
        }
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return false;
    }
    // QSettings misses a short write (a disk that fills up in the middle of a long value) and
    // reports success for a cut-off file, so the copy is read back and compared with what the
    // file held before plus the changes.
    QFile written(edited.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray writtenBytes = written.readAll();
    std::optional<KeyNode> contents = ParseIni(writtenBytes);
    if (written.error() != QFileDevice::NoError || !contents || !SameTree(*contents, intended))
        return false;

    if (!written.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
#ifdef Q_OS_WIN
    // Windows moves no file that is open; the move leaves its stamp as it was.
    stamp = StampOfOpenFile(written.handle());
    written.close();
#endif
    if (!MoveOverFile(edited.fileName(), fileName))
        return false;
    edited.setAutoRemove(false);
#ifndef Q_OS_WIN
    stamp = StampOfOpenFile(written.handle()); // the move gave it a new change time
#endif
    bytes = writtenBytes;
    root = std::move(*contents);
    ++version;
    return true;
}

#ifdef Q_OS_WIN
CSettingsStore::CSettingsStore() : d(new Impl) {
    d->registry = true;
    d->fileName = Registry::RootName();
}
#else
CSettingsStore::CSettingsStore()
    : CSettingsStore(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("Orvane"), QStringLiteral("Kerbo"))
                         .fileName()) {}
#endif

CSettingsStore::CSettingsStore(const QString& fileName) : d(new Impl) {
    d->fileName = QFileInfo(fileName).absoluteFilePath();
}

CSettingsStore::~CSettingsStore() {
    delete d;
}

CSettingsStore::Snapshot::Snapshot(const CSettingsStore& store) : m_store(store) {
    ++m_store.d->snapshots;
}

CSettingsStore::Snapshot::~Snapshot() {
    if (--m_store.d->snapshots == 0)
        m_store.d->lookedInSnapshot = false;
}

QString CSettingsStore::GetProfileString(const QString& section, const QString& name,
                                         const QString& defaultValue) const {
    const std::optional<QVariant> value = d->Read(section, name);
    return value ? ValueText(*value) : defaultValue;
}

int CSettingsStore::GetProfileInt(const QString& section, const QString& name,
                                  int defaultValue) const {
    const std::optional<QVariant> value = d->Read(section, name);
    if (!value)
        return defaultValue;
    bool isNumber = false;
    const int number = ValueText(*value).trimmed().toInt(&isNumber);
    return isNumber ? number : defaultValue;
}

bool CSettingsStore::WriteProfileString(const QString& section, const QString& name,
                                        const QString& value) {
    CSettingsBatch batch;
    batch.WriteProfileString(section, name, value);
    return Commit(batch);
}

bool CSettingsStore::WriteProfileInt(const QString& section, const QString& name, int value) {
    CSettingsBatch batch;
    batch.WriteProfileInt(section, name, value);
    return Commit(batch);
}

bool CSettingsStore::Commit(const CSettingsBatch& batch) {
    const bool stored = d->Write(batch);
    if (!stored)
        qCWarning(lcConfig).noquote() << "the settings were not stored in" << d->fileName;
    return stored;
}

std::optional<QStringList> CSettingsStore::EnumConfigurations() const {
    const std::optional<QStringList> keys = d->ConfigurationKeys();
    if (!keys)
        return std::nullopt;
    QStringList names;
    for (const QString& name : *keys) {
        if (IsValidConfigurationName(name))
            names << name;
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool CSettingsStore::DeleteConfiguration(const QString& name) {
    const std::optional<QStringList> components = SectionComponents(ConfigurationsPrefix + name);
    if (!components)
        return false;
#ifdef Q_OS_WIN
    if (d->registry)
        return Registry::DeleteKey(ConfigurationsPrefix + name);
#endif
    return d->Edit([&]() -> std::optional<QList<Change>> {
        if (!Locate(d->root, *components).node)
            return std::nullopt;
        return DeletionOf(d->root, *components);
    });
}

bool CSettingsStore::CreateKey(const QString& section) {
    const std::optional<QStringList> components = SectionComponents(section);
    if (!components)
        return false;
#ifdef Q_OS_WIN
    if (d->registry)
        return Registry::CreateKey(section);
#endif
    d->Refresh();
    if (d->damaged)
        return false;
    if (Locate(d->root, *components).node)
        return true; // also the application key, which always exists
    CSettingsBatch batch;
    batch.WriteProfileInt(section, KeyMarker, 1);
    return d->Write(batch);
}

bool CSettingsStore::IsValidConfigurationName(const QString& name) {
    return !name.isEmpty() && name.size() <= MaxNameLength && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char('/'));
}

quint64 CSettingsStore::Version() const {
    // The registry tells of no changes: every look counts as one.
    if (d->registry)
        return ++d->version;
    d->Refresh();
    return d->version;
}

bool CSettingsStore::IsDamaged() const {
    d->Refresh();
    return d->damaged;
}

QString CSettingsStore::FileName() const {
    return d->fileName;
}
