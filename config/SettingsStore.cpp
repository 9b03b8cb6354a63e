#include "config/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

// How the store keeps its file:
// - Reads come from a parsed copy of the file, taken again whenever the file on disk changes
//   (another program may write it between two loads). QSettings caches a parsed file per path
//   for the whole process and trusts a size and millisecond time stamp to see changes; a private
//   copy under a fresh name always parses what the file holds now, and parses it alone, so a
//   format error is seen by every store that reads the file.
// - A write edits a copy in the file's own directory, reads the copy back to check it, and
//   renames it over the file. A write that fails, for a full disk or a read-only directory,
//   leaves the old file and nothing pending in memory: the next read shows the old value again.
// - INI files have no empty groups, so a key that must exist without values of its own (the
//   Configurations key once its last configuration is deleted) holds the value KeyMarker.

namespace {

const QString KeyMarker = QStringLiteral(".exists");
constexpr int LockWaitMs = 5000;

// One version of the file on disk; a rewrite gives a new inode, an edit in place new times.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    bool operator==(const FileStamp&) const = default;
};

qint64 Nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp StampOf(const struct stat& info) {
    return {true,
            info.st_dev,
            info.st_ino,
            info.st_size,
            Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

FileStamp StampOfPath(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return StampOf(info);
}

FileStamp StampOfOpenFile(int handle) {
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return {};
    return StampOf(info);
}

// A settings file is UTF-8 text: a NUL byte or a broken sequence means it was damaged, for
// instance by a crash in the middle of a write by another program.
bool IsText(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Private copies of the file go where only this user can look.
QString PrivateTempDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
}

// The parsed contents of non-empty INI text, or null when QSettings finds it malformed (or no
// private copy could be made to parse, which is taken the same way: such a store is not written).
std::unique_ptr<QSettings> ParseIni(const QByteArray& bytes) {
    QTemporaryFile copy(PrivateTempDirectory() + QStringLiteral("/kerbo-settings-XXXXXX"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return nullptr;
    copy.close();
    auto settings = std::make_unique<QSettings>(copy.fileName(), QSettings::IniFormat);
    settings->allKeys(); // parses every section now, so that a format error shows in status()
    if (settings->status() != QSettings::NoError)
        return nullptr;
    return settings;
}

// QSettings misses a short write (a disk that fills up in the middle of a long value) and
// reports success for a cut-off file, so what it wrote is read back and compared with what it
// was meant to write.
bool HoldsExactly(const QString& path, const QSettings& intended) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !IsText(bytes))
        return false;
    const QStringList keys = intended.allKeys();
    if (bytes.isEmpty())
        return keys.isEmpty();
    const std::unique_ptr<QSettings> written = ParseIni(bytes);
    if (!written || written->allKeys() != keys)
        return false;
    return std::all_of(keys.begin(), keys.end(), [&](const QString& key) {
        const QVariant back = written->value(key);
        const QVariant meant = intended.value(key);
        // A number set as int comes back as the text of that number.
        return back.metaType() == meant.metaType() ? back == meant
                                                   : back.toString() == meant.toString();
    });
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

// The entry of names that is wanted: the same spelling if there is one, else one that
// differs only in case.
std::optional<QString> FindName(const QStringList& names, const QString& wanted) {
    if (names.contains(wanted))
        return wanted;
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

QString JoinPath(const QString& group, const QString& name) {
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// A value as text; QSettings reads an unquoted "a, b" as a list.
QString ValueText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

struct CSettingsStore::Impl {
    QString fileName;
    bool loaded = false;
    FileStamp stamp;                     // the version of the file that bytes came from
    QByteArray bytes;                    // the file as read
    std::unique_ptr<QSettings> contents; // bytes parsed; null when empty or damaged
    bool damaged = false;

    void Refresh();
    void Load();
    QStringList ChildGroups(const QString& group) const;
    QStringList ChildKeys(const QString& group) const;
    std::optional<QString> FindGroup(const QStringList& components) const;
    QString GroupForWrite(const QStringList& components) const;
    std::optional<QVariant> Read(const QString& section, const QString& name);
    bool Write(const QString& section, const QString& name, const QVariant& value);
    bool Edit(const std::function<bool(QSettings& copy)>& change);
};

void CSettingsStore::Impl::Refresh() {
    if (!loaded || StampOfPath(fileName) != stamp)
        Load();
}

void CSettingsStore::Impl::Load() {
    loaded = true;
    stamp = StampOfPath(fileName);
    bytes.clear();
    contents.reset();
    damaged = false;
    if (!stamp.exists)
        return;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) { // also a directory in place of the file
        damaged = true;
        return;
    }
    stamp = StampOfOpenFile(file.handle());
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !IsText(bytes)) {
        damaged = true;
        return;
    }
    if (bytes.isEmpty())
        return;
    contents = ParseIni(bytes);
    damaged = !contents;
}

QStringList CSettingsStore::Impl::ChildGroups(const QString& group) const {
    if (!contents)
        return {};
    contents->beginGroup(group);
    QStringList groups = contents->childGroups();
    contents->endGroup();
    return groups;
}

QStringList CSettingsStore::Impl::ChildKeys(const QString& group) const {
    if (!contents)
        return {};
    contents->beginGroup(group);
    QStringList keys = contents->childKeys();
    contents->endGroup();
    return keys;
}

// The group path of an existing key, spelt as in the file.
std::optional<QString> CSettingsStore::Impl::FindGroup(const QStringList& components) const {
    QString group;
    for (const QString& component : components) {
        const std::optional<QString> found = FindName(ChildGroups(group), component);
        if (!found)
            return std::nullopt;
        group = JoinPath(group, *found);
    }
    return group;
}

// The group path a write goes to: existing keys spelt as in the file, new ones as given.
QString CSettingsStore::Impl::GroupForWrite(const QStringList& components) const {
    QString group;
    bool exists = true;
    for (const QString& component : components) {
        std::optional<QString> found;
        if (exists)
            found = FindName(ChildGroups(group), component);
        exists = found.has_value();
        group = JoinPath(group, found.value_or(component));
    }
    return group;
}

std::optional<QVariant> CSettingsStore::Impl::Read(const QString& section, const QString& name) {
    Refresh();
    const std::optional<QStringList> components = SectionComponents(section);
    if (!contents || !components || !IsValidValueName(name))
        return std::nullopt;
    const std::optional<QString> group = FindGroup(*components);
    if (!group)
        return std::nullopt;
    const std::optional<QString> key = FindName(ChildKeys(*group), name);
    if (!key)
        return std::nullopt;
    const QVariant value = contents->value(JoinPath(*group, *key));
    if (!value.isValid())
        return std::nullopt;
    return value;
}

bool CSettingsStore::Impl::Write(const QString& section, const QString& name,
                                 const QVariant& value) {
    const std::optional<QStringList> components = SectionComponents(section);
    if (!components || !IsValidValueName(name))
        return false;
    return Edit([&](QSettings& copy) {
        // Every key above the section keeps existing when its last child goes.
        for (qsizetype depth = 1; depth < components->size(); ++depth) {
            const QString ancestor = GroupForWrite(components->first(depth));
            if (!FindName(ChildKeys(ancestor), KeyMarker))
                copy.setValue(JoinPath(ancestor, KeyMarker), 1);
        }
        const QString group = GroupForWrite(*components);
        const QString key = FindName(ChildKeys(group), name).value_or(name);
        copy.setValue(JoinPath(group, key), value);
        return true;
    });
}

// Applies change to a copy of the file and puts the copy in the file's place. change reads
// the current contents through this object and returns false when there is nothing to write.
bool CSettingsStore::Impl::Edit(const std::function<bool(QSettings& copy)>& change) {
    const QString directory = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(directory))
        return false;
    // The lock QSettings itself takes, so that writers in other programs wait for this one.
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs))
        return false;
    Refresh();
    if (damaged)
        return false;

    QTemporaryFile edited(fileName + QStringLiteral(".XXXXXX")); // created 0600
    if (!edited.open() || edited.write(bytes) != bytes.size() || !edited.flush())
        return false;
    edited.close();
    {
        // QSettings saves the copy through QSaveFile, which keeps the copy's 0600 mode.
        QSettings copy(edited.fileName(), QSettings::IniFormat);
        if (!change(copy))
            return false;
        copy.sync();
        if (copy.status() != QSettings::NoError || !HoldsExactly(edited.fileName(), copy))
            return false;
    }
    if (!QFile::setPermissions(edited.fileName(), QFile::ReadOwner | QFile::WriteOwner))
        return false;
    if (std::rename(QFile::encodeName(edited.fileName()).constData(),
                    QFile::encodeName(fileName).constData()) != 0)
        return false;
    edited.setAutoRemove(false);
    Load();
    return true;
}

CSettingsStore::CSettingsStore()
    : CSettingsStore(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("Orvane"), QStringLiteral("Kerbo"))
                         .fileName()) {}

CSettingsStore::CSettingsStore(const QString& fileName) : d(new Impl) {
    d->fileName = QFileInfo(fileName).absoluteFilePath();
}

CSettingsStore::~CSettingsStore() {
    delete d;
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
    return d->Write(section, name, value);
}

bool CSettingsStore::WriteProfileInt(const QString& section, const QString& name, int value) {
    return d->Write(section, name, value);
}

std::optional<QStringList> CSettingsStore::EnumConfigurations() const {
    d->Refresh();
    const std::optional<QString> group = d->FindGroup({QStringLiteral("Configurations")});
    if (!group)
        return std::nullopt;
    QStringList names = d->ChildGroups(*group);
    names.removeIf([](const QString& name) { return !IsValidConfigurationName(name); });
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool CSettingsStore::DeleteConfiguration(const QString& name) {
    const std::optional<QStringList> components = SectionComponents(ConfigurationsPrefix + name);
    if (!components)
        return false;
    return d->Edit([&](QSettings& copy) {
        const std::optional<QString> group = d->FindGroup(*components);
        if (!group)
            return false;
        copy.remove(*group);
        // The Configurations key stays when its last configuration goes.
        const QString parent = d->GroupForWrite(components->first(components->size() - 1));
        if (!FindName(d->ChildKeys(parent), KeyMarker))
            copy.setValue(JoinPath(parent, KeyMarker), 1);
        return true;
    });
}

bool CSettingsStore::CreateKey(const QString& section) {
    const std::optional<QStringList> components = SectionComponents(section);
    if (!components)
        return false;
    if (components->isEmpty())
        return true; // the application key always exists
    d->Refresh();
    if (d->FindGroup(*components))
        return true;
    return d->Write(section, KeyMarker, 1);
}

bool CSettingsStore::IsValidConfigurationName(const QString& name) {
    return !name.isEmpty() && name.size() <= MaxNameLength && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char('/'));
}

bool CSettingsStore::IsDamaged() const {
    d->Refresh();
    return d->damaged;
}

QString CSettingsStore::FileName() const {
    return d->fileName;
}
