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
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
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
//   removed by the next process that reads or writes the file. A read takes the file's lock
//   for that only where something was left.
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

// The copies of the file that writes leave in its directory while they run (the edited copy,
// the copy QSettings saves it through, and their locks).
QStringList LeftoverCopies(const QString& fileName) {
    const QFileInfo file(fileName);
    const QRegularExpression copy(QStringLiteral("^") +
                                  QRegularExpression::escape(file.fileName()) +
                                  QStringLiteral("\\.[A-Za-z0-9]{6}(\\.lock|\\.[A-Za-z0-9]{6})?$"));
    QStringList copies;
    for (const QString& name : file.absoluteDir().entryList(
             {file.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (copy.match(name).hasMatch())
            copies << name;
    }
    return copies;
}

// Removes those copies; called with the file's lock held, when no write is running.
void RemoveLeftoverCopies(const QString& fileName) {
    QDir directory = QFileInfo(fileName).absoluteDir();
    for (const QString& name : LeftoverCopies(fileName))
        directory.remove(name);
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

// A line of INI text as the INI reader takes it.
struct IniLine {
    enum Kind { Blank, Comment, Section, Key, Broken } kind = Blank;
    QByteArray name; // the section's name, or the key's: what stands before "=" on a broken line
};

// What the INI reader makes of one line (without its line end). A line is broken where the
// reader would not end it at its line end: a quote left open runs on over the lines after it,
// and so does a backslash at the end; or where it would take it for no key at all.
IniLine ReadIniLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArrayView text = QByteArrayView(line).trimmed();
    if (text.isEmpty())
        return {IniLine::Blank, {}};
    if (text.startsWith(';'))
        return {IniLine::Comment, {}};
    bool inQuotes = false;
    bool broken = line.contains('\r');
    qsizetype equals = -1;
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            broken = broken || ++i == text.size();
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes && equals < 0) {
            equals = i;
        } else if (c == ';' && !inQuotes) {
            end = i; // the rest is a comment
            break;
        }
    }
    broken = broken || inQuotes;
    if (text.startsWith('[')) {
        const qsizetype close = text.first(end).indexOf(']');
        if (broken || close < 0)
            return {IniLine::Broken, {}};
        return {IniLine::Section, text.sliced(1, close - 1).trimmed().toByteArray()};
    }
    const QByteArray name = text.first(equals < 0 ? end : equals).trimmed().toByteArray();
    return {broken || equals < 0 ? IniLine::Broken : IniLine::Key, name};
}

// The key path a section or key name of INI text stands for, as QSettings decodes it: "\"
// separates keys, %XX and %UXXXX are characters.
QStringList IniPath(const QByteArray& name) {
    const QString text = QString::fromUtf8(name);
    QString decoded;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            const bool wide = text.mid(i + 1, 1) == QLatin1String("U");
            const qsizetype digits = wide ? 4 : 2;
            const QString hex = text.mid(i + (wide ? 2 : 1), digits);
            bool isNumber = false;
            const uint code = hex.toUInt(&isNumber, 16);
            if (hex.size() == digits && isNumber) {
                decoded += QChar(char16_t(code));
                i += digits + (wide ? 1 : 0);
                continue;
            }
        }
        decoded += c == u'\\' ? QChar(u'/') : c;
    }
    return decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The configuration a key of the file belongs to: the key below Configurations that holds it.
std::optional<QString> OwnerOf(const QStringList& section, const QStringList& key) {
    const QStringList path = section + key;
    if (path.size() < 3 || path[0].compare(QStringLiteral("Configurations"), Qt::CaseInsensitive))
        return std::nullopt;
    return path[1];
}

// A configuration whose lines the INI reader cannot take as they stand.
struct DamagedSection {
    QString name;        // as the file spells it first
    int line = 0;        // its first broken line, counted from 1
    QByteArray text;     // that line
    QByteArray lines;    // its lines as they stand, each after the section line above it
    QByteArray readable; // the same without its broken lines
};

// The file apart from the configurations with a broken line, and those configurations.
struct IsolatedDamage {
    QByteArray rest;
    QList<DamagedSection> damaged;
};

// Sets the configurations with a broken line apart from the rest of the file, line by line;
// nullopt when a broken line belongs to no configuration, or none is broken.
std::optional<IsolatedDamage> IsolateDamage(const QByteArray& bytes) {
    struct Line {
        QByteArray bytes; // with its line end
        IniLine read;
        qsizetype section; // the index of the section line it stands under, -1 for none
        std::optional<QString> owner;
    };
    QList<Line> lines;
    qsizetype section = -1;
    QStringList sectionPath;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', from);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        Line line{bytes.sliced(from, end - from), {}, section, std::nullopt};
        line.read =
            ReadIniLine(QByteArrayView(line.bytes).first(lf < 0 ? end - from : end - from - 1));
        from = end;
        if (line.read.kind == IniLine::Section) {
            section = lines.size();
            const QByteArray& name = line.read.name;
            sectionPath =
                name.compare("general", Qt::CaseInsensitive) == 0
                    ? QStringList()
                    : IniPath(name.compare("%general", Qt::CaseInsensitive) == 0 ? name.mid(1)
                                                                                 : name);
        } else if (line.read.kind == IniLine::Key || line.read.kind == IniLine::Broken) {
            line.owner = OwnerOf(sectionPath, IniPath(line.read.name));
        }
        if (line.read.kind == IniLine::Broken && !line.owner)
            return std::nullopt;
        lines.append(line);
    }
    IsolatedDamage isolated;
    const auto damagedIndex = [&isolated](const QString& name) {
        for (qsizetype i = 0; i < isolated.damaged.size(); ++i) {
            if (isolated.damaged[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return qsizetype(-1);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].read.kind == IniLine::Broken && damagedIndex(*lines[i].owner) < 0)
            isolated.damaged.append(
                {*lines[i].owner, int(i + 1), lines[i].bytes.trimmed(), {}, {}});
    }
    if (isolated.damaged.isEmpty())
        return std::nullopt;
    QList<qsizetype> lastSection(isolated.damaged.size(), -2);
    QList<qsizetype> lastReadableSection(isolated.damaged.size(), -2);
    for (const Line& line : lines) {
        const qsizetype index = line.owner ? damagedIndex(*line.owner) : -1;
        if (index < 0) {
            isolated.rest += line.bytes;
            continue;
        }
        DamagedSection& damaged = isolated.damaged[index];
        // Lines above the first section line are the application key's.
        const QByteArray header = line.section < 0 ? QByteArray("[General]\n")
                                                   : lines[line.section].bytes.trimmed() + '\n';
        QByteArray body = line.bytes;
        if (!body.endsWith('\n'))
            body += '\n';
        if (std::exchange(lastSection[index], line.section) != line.section)
            damaged.lines += header;
        damaged.lines += body;
        if (line.read.kind == IniLine::Broken)
            continue;
        if (std::exchange(lastReadableSection[index], line.section) != line.section)
            damaged.readable += header;
        damaged.readable += body;
    }
    return isolated;
}

// What a file holds: the contents of all but the configurations with a broken line, and those
// apart, with what can be read of them.
struct IniContents {
    KeyNode root;
    QByteArray rest; // the file less the damaged configurations' lines
    QList<DamagedSection> damaged;
    KeyNode readable; // what the damaged configurations' whole lines hold
};

// nullopt when the file cannot be read: not text, or malformed beyond its configurations.
std::optional<IniContents> ReadIni(const QByteArray& bytes) {
    if (!IsText(bytes))
        return std::nullopt;
    // A quote left open on the last line runs on to the end only, which the reader takes.
    std::optional<IsolatedDamage> isolated = IsolateDamage(bytes);
    if (!isolated) {
        std::optional<KeyNode> whole = ParseIni(bytes);
        if (!whole)
            return std::nullopt;
        return IniContents{std::move(*whole), bytes, {}, {}};
    }
    std::optional<KeyNode> rest = ParseIni(isolated->rest);
    QByteArray readable;
    for (const DamagedSection& damaged : isolated->damaged)
        readable += damaged.readable;
    std::optional<KeyNode> readableTree = ParseIni(readable);
    if (!rest || !readableTree)
        return std::nullopt;
    return IniContents{std::move(*rest), std::move(isolated->rest), std::move(isolated->damaged),
                       std::move(*readableTree)};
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

// The changes that set every value below `node` again, at `group`.
void AddValues(QList<Change>& changes, const KeyNode& node, const QString& group) {
    for (const auto& [name, value] : node.values)
        changes.append({JoinPath(group, name), value});
    for (const auto& [name, child] : node.children)
        AddValues(changes, child, JoinPath(group, name));
}

// Puts the damaged configurations' lines back after what QSettings wrote.
bool AppendLines(const QString& fileName, const QList<DamagedSection>& damaged) {
    if (damaged.isEmpty())
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    QByteArray lines = file.size() > 0 ? QByteArray("\n") : QByteArray();
    for (const DamagedSection& configuration : damaged)
        lines += configuration.lines;
    return file.write(lines) == lines.size() && file.flush();
}

// The same configurations damaged at the same line texts.
bool SameDamage(const QList<DamagedSection>& a, const QList<DamagedSection>& b) {
    return std::is_permutation(a.begin(), a.end(), b.begin(), b.end(),
                               [](const DamagedSection& x, const DamagedSection& y) {
                                   return x.name == y.name && x.text == y.text &&
                                          x.lines == y.lines;
                               });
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
    // Configurations with a broken line: kept in the file as they stand until written, read
    // only as far as their whole lines go, and left out of the list. rest is bytes without them.
    QList<DamagedSection> damagedConfigurations;
    KeyNode readable;
    QByteArray rest;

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
    // `writtenTo` and `deleted` name the configurations the plan writes and deletes.
    bool Edit(const Plan& plan, const QStringList& writtenTo = {}, const QStringList& deleted = {});
    void Take(IniContents contents);
    qsizetype DamagedIndex(const QString& configuration) const;
};

void CSettingsStore::Impl::Take(IniContents contents) {
    root = std::move(contents.root);
    rest = std::move(contents.rest);
    damagedConfigurations = std::move(contents.damaged);
    readable = std::move(contents.readable);
}

qsizetype CSettingsStore::Impl::DamagedIndex(const QString& configuration) const {
    for (qsizetype i = 0; i < damagedConfigurations.size(); ++i) {
        if (damagedConfigurations[i].name.compare(configuration, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

// The configuration a section belongs to ("Configurations\Work\..." is Work), or empty.
QString ConfigurationOf(const QStringList& components) {
    if (components.size() < 2 ||
        components[0].compare(QStringLiteral("Configurations"), Qt::CaseInsensitive))
        return {};
    return components[1];
}

} // namespace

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

// A lock held by another process means a write is running, whose copies are in use. Where
// there is neither a lock nor a copy, nothing is locked.
void CSettingsStore::Impl::RemoveLeftovers() {
    RemoveOrphanedPrivateCopies();
    const QString lockName = fileName + QStringLiteral(".lock");
    if (!QFileInfo::exists(lockName) && LeftoverCopies(fileName).isEmpty())
        return;
    QLockFile lock(lockName);
    if (TakeLock(lock, lockName, 0))
        RemoveLeftoverCopies(fileName);
}

void CSettingsStore::Impl::Load() {
    loaded = true;
    ++version;
    stamp = StampOfPath(fileName);
    bytes.clear();
    Take({});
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
    std::optional<IniContents> contents = ReadIni(bytes);
    damaged = file.error() != QFileDevice::NoError || !contents;
    if (damaged) {
        qCWarning(lcConfig).noquote() << fileName << "is damaged";
        return;
    }
    Take(std::move(*contents));
    for (const DamagedSection& configuration : std::as_const(damagedConfigurations))
        qCWarning(lcConfig).noquote() << fileName << "has a damaged line" << configuration.line
                                      << "in the configuration" << configuration.name;
}

// The names of the keys below Configurations; nullopt when it does not exist.
std::optional<QStringList> CSettingsStore::Impl::ConfigurationKeys() {
#ifdef Q_OS_WIN
    if (registry)
        return Registry::SubkeyNames(QStringLiteral("Configurations"));
#endif
    Refresh();
    const KeyNode* configurations = Locate(root, {QStringLiteral("Configurations")}).node;
    if (!configurations && damagedConfigurations.isEmpty())
        return std::nullopt;
    QStringList names;
    if (configurations) {
        for (const auto& [name, key] : configurations->children) {
            if (DamagedIndex(name) < 0)
                names << name;
        }
    }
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
    const bool isDamaged = DamagedIndex(ConfigurationOf(*components)) >= 0;
    const KeyNode* node = Locate(isDamaged ? readable : root, *components).node;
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
    QStringList written;
    for (const CSettingsBatch::Write& write : writes) {
        const std::optional<QStringList> components = SectionComponents(write.section);
        if (!components || !IsValidValueName(write.name))
            return false;
        sections.append(*components);
        if (const QString configuration = ConfigurationOf(*components); !configuration.isEmpty())
            written.append(configuration);
    }
#ifdef Q_OS_WIN
    if (registry)
        return Registry::Commit(batch);
#endif
    return Edit(
        [&]() -> std::optional<QList<Change>> {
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
                changes.append(
                    {JoinPath(place.group, key.value_or(writes[i].name)), writes[i].value});
            }
            return changes;
        },
        written, batch.Deletions());
}

// Makes the planned changes to a copy of the file and puts the copy in the file's place. plan
// reads the current contents through this object; no changes leave the file alone.
bool CSettingsStore::Impl::Edit(const Plan& plan, const QStringList& writtenTo,
                                const QStringList& deleted) {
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
    std::optional<QList<Change>> changes = plan();
    if (!changes)
        return false;
    // A damaged configuration that is written or deleted loses its lines; one that is written
    // keeps what could be read of it. The others stay in the file as they stand.
    QList<Change> carried;
    QList<DamagedSection> kept;
    for (const DamagedSection& configuration : std::as_const(damagedConfigurations)) {
        const auto named = [&](const QStringList& names) {
            return names.contains(configuration.name, Qt::CaseInsensitive);
        };
        if (!named(writtenTo) && !named(deleted)) {
            kept.append(configuration);
            continue;
        }
        const auto name = std::find_if(writtenTo.begin(), writtenTo.end(), [&](const QString& n) {
            return n.compare(configuration.name, Qt::CaseInsensitive) == 0;
        });
        const KeyNode* values =
            Locate(readable, {QStringLiteral("Configurations"), configuration.name}).node;
        if (!named(deleted) && values)
            AddValues(carried, *values,
                      Locate(root, {QStringLiteral("Configurations"), *name}).group);
    }
    if (changes->isEmpty() && kept.size() == damagedConfigurations.size())
        return true;
    changes = carried + *changes;

    // A QTemporaryFile keeps its handle open until it is destroyed, and Windows replaces no
    // file that is open (QSettings saves the copy by replacing it): the copy is made and its
    // handle closed here, and removed below unless it became the file.
    QString copyName;
    {
        QTemporaryFile made(fileName + QStringLiteral(".XXXXXX")); // created 0600
        if (!made.open() || made.write(rest) != rest.size() || !made.flush())
            return false;
        made.setAutoRemove(false);
        copyName = made.fileName();
    }
    auto removeCopy = qScopeGuard([&copyName] { QFile::remove(copyName); });
    KeyNode intended = root;
    {
        // QSettings saves the copy through QSaveFile, which keeps the copy's 0600 mode.
        QSettings copy(copyName, QSettings::IniFormat);
        for (const Change& change : *changes) {
            Apply(copy, change);
            Apply(intended, change);
        }
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return false;
    }
    if (!AppendLines(copyName, kept))
        return false;
    // QSettings misses a short write (a disk that fills up in the middle of a long value) and
    // reports success for a cut-off file, so the copy is read back and compared with what the
    // file held before plus the changes.
    QFile written(copyName);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray writtenBytes = written.readAll();
    std::optional<IniContents> contents = ReadIni(writtenBytes);
    if (written.error() != QFileDevice::NoError || !contents ||
        !SameTree(contents->root, intended) || !SameDamage(contents->damaged, kept))
        return false;

    if (!written.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
#ifdef Q_OS_WIN
    // Windows moves no file that is open; the move leaves its stamp as it was.
    stamp = StampOfOpenFile(written.handle());
    written.close();
#endif
    if (!MoveOverFile(copyName, fileName))
        return false;
    removeCopy.dismiss();
#ifndef Q_OS_WIN
    stamp = StampOfOpenFile(written.handle()); // the move gave it a new change time
#endif
    bytes = writtenBytes;
    Take(std::move(*contents));
    ++version;
    return true;
}

#ifdef Q_OS_WIN
CSettingsStore::CSettingsStore() : d(new Impl) {
    d->registry = true;
    d->fileName = Registry::RootName();
}
#else
// Where QSettings keeps the native store of the user scope, named without making a QSettings,
// which would read the file first.
CSettingsStore::CSettingsStore()
    : CSettingsStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/Orvane/Kerbo.conf")) {}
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
    return d->Edit(
        [&]() -> std::optional<QList<Change>> {
            if (!Locate(d->root, *components).node) {
                if (d->DamagedIndex(name) < 0)
                    return std::nullopt;
                return QList<Change>(); // its lines go
            }
            return DeletionOf(d->root, *components);
        },
        {}, {name});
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

QList<CSettingsStore::DamagedConfiguration> CSettingsStore::DamagedConfigurations() const {
    d->Refresh();
    QList<DamagedConfiguration> damaged;
    for (const DamagedSection& configuration : std::as_const(d->damagedConfigurations))
        damaged.append(
            {configuration.name, configuration.line, QString::fromUtf8(configuration.text)});
    return damaged;
}

QString CSettingsStore::FileName() const {
    return d->fileName;
}
