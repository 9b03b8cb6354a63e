#include "config/PasswordProtection.h"

#include "config/ConfigLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <sodium.h>

#include <cerrno>
#include <optional>
#include <unistd.h>
#include <utility>

// Where the key is kept, when nothing forces a backend:
// 1. A key file, when one exists: once created it holds the key of every stored password.
// 2. Otherwise the Secret Service. When it answers that it holds no key, a new key is stored
//    there, and a marker file beside the key file records that the Secret Service has the key.
// 3. When the Secret Service does not answer (no session bus, no service, a service that stays
//    silent past the time limit) or the user declines its prompt: a new key file, unless the
//    marker says the Secret Service holds the key. Then no key is loaded for this run rather than
//    replacing the one that encrypts the stored passwords; KERBO_KEY_BACKEND=file moves to a key
//    file for good.
// A key file that is not exactly one key is never replaced either.

namespace {

const QLatin1StringView StoredPrefix("kerbo1:");
const QLatin1StringView DemoPrefix("kerbo-demo1:");
constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype MacSize = crypto_secretbox_MACBYTES;

void Wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// The loaded key, in guarded memory that is wiped when freed.
class LoadedKey {
public:
    ~LoadedKey() { Clear(); }
    void Set(const QByteArray& key) {
        if (!m_key)
            m_key = static_cast<unsigned char*>(sodium_malloc(KeySize));
        if (m_key)
            memcpy(m_key, key.constData(), KeySize);
    }
    void Clear() {
        sodium_free(m_key);
        m_key = nullptr;
    }
    const unsigned char* Data() const { return m_key; }

private:
    unsigned char* m_key = nullptr;
};

LoadedKey g_key;
LoadedKey g_demoKey;
KeyBackend g_activeBackend = KeyBackend::Automatic;
bool g_keyLookedUp = false; // loading was tried, by a call or by a first use
QString g_keyFileNotice;    // the key file made because the keyring did not take the key

enum class KeyLookup { Loaded, Absent, Unusable };

QByteArray NewKey() {
    QByteArray key(KeySize, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

// Empty when the user has no data directory (no HOME and no XDG_DATA_HOME).
QString KeyDirectory() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Orvane/Kerbo");
}

QString InKeyDirectory(const QString& name) {
    const QString directory = KeyDirectory();
    return directory.isEmpty() ? QString() : directory + QLatin1Char('/') + name;
}

QString KeyFilePath() {
    return InKeyDirectory(QStringLiteral("password.key"));
}

QString SecretServiceMarkerPath() {
    return InKeyDirectory(QStringLiteral("password.key-in-secret-service"));
}

bool MakeKeyDirectory() {
    const QString directory = KeyDirectory();
    if (directory.isEmpty() || !QDir().mkpath(directory))
        return false;
    return QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

KeyLookup ReadKeyFile(QByteArray& key) {
    QFile file(KeyFilePath());
    if (!file.exists())
        return KeyLookup::Absent;
    if (!file.open(QIODevice::ReadOnly))
        return KeyLookup::Unusable;
    key = file.read(KeySize + 1);
    if (key.size() != KeySize) {
        Wipe(key);
        return KeyLookup::Unusable;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return KeyLookup::Loaded;
}

// Writes a new key file whole or not at all. When another Kerbo made one meanwhile, that
// one is used.
KeyLookup CreateKeyFile(QByteArray& key) {
    if (!MakeKeyDirectory())
        return KeyLookup::Unusable;
    QTemporaryFile file(KeyFilePath() + QStringLiteral(".XXXXXX")); // created 0600
    key = NewKey();
    const bool written =
        file.open() && file.write(key) == KeySize && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        Wipe(key);
        return KeyLookup::Unusable;
    }
    // link() never replaces an existing file, unlike rename().
    if (::link(QFile::encodeName(file.fileName()).constData(),
               QFile::encodeName(KeyFilePath()).constData()) == 0)
        return KeyLookup::Loaded;
    Wipe(key);
    return errno == EEXIST ? ReadKeyFile(key) : KeyLookup::Unusable;
}

KeyLookup LoadKeyFile(QByteArray& key) {
    const KeyLookup lookup = ReadKeyFile(key);
    return lookup == KeyLookup::Absent ? CreateKeyFile(key) : lookup;
}

void MarkKeyInSecretService() {
    QFile marker(SecretServiceMarkerPath());
    if (marker.exists() || !MakeKeyDirectory())
        return;
    if (marker.open(QIODevice::WriteOnly))
        marker.write("The key of Kerbo's stored passwords is in the Secret Service.\n");
}

// A session bus this process can reach without starting one.
bool HasSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The Secret Service is reached through the keyring plugin (config/keyring, kerbo_keyring.so),
// loaded when the key is first looked for there: a start that reads the key file maps neither
// QtKeychain nor GIO. Its entry points wait for the keyring's answer on a local event loop, for
// as long as a keyring that asks the user something takes, and say why where there was no
// answer. Their types and answers repeat the plugin's.
enum KeyringAnswer { Key = 0, NoKey = 1, NoAnswer = 2 };
struct KeyringPlugin {
    int (*read)(QByteArray* key, QString* why) = nullptr;
    int (*write)(const QByteArray* key, QString* why) = nullptr;
};

// The plugin installed beside the program, else the one of the build tree; tried once. Without
// it the Secret Service counts as not answering.
const KeyringPlugin& Keyring() {
    static const KeyringPlugin plugin = [] {
        KeyringPlugin found;
        const QStringList files{QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/../libexec/kerbo/kerbo_keyring.so"),
                                QStringLiteral(KERBO_KEYRING_PLUGIN)};
        for (const QString& file : files) {
            if (!QFileInfo(file).isFile())
                continue;
            QLibrary library(file);
            found.read =
                reinterpret_cast<decltype(found.read)>(library.resolve("kerbo_keyring_read"));
            found.write =
                reinterpret_cast<decltype(found.write)>(library.resolve("kerbo_keyring_write"));
            if (found.read && found.write)
                return found;
            qCWarning(lcConfig).noquote()
                << "the keyring plugin" << file << "does not load:" << library.errorString();
            return KeyringPlugin{};
        }
        qCWarning(lcConfig).noquote()
            << "no keyring plugin at" << files.join(QStringLiteral(" or "));
        return found;
    }();
    return plugin;
}

// The key held by the Secret Service, created there when it answers that it holds none.
// Absent stands for no answer.
KeyLookup LoadSecretServiceKey(QByteArray& key) {
    if (!HasSessionBus() || !QCoreApplication::instance() || !Keyring().read)
        return KeyLookup::Absent;
    QString why;
    switch (Keyring().read(&key, &why)) {
    case Key:
        if (key.size() != KeySize) {
            Wipe(key);
            return KeyLookup::Unusable;
        }
        MarkKeyInSecretService();
        return KeyLookup::Loaded;
    case NoKey:
        break;
    default:
        qCWarning(lcConfig).noquote() << "the Secret Service gave no key:" << why;
        return KeyLookup::Absent;
    }
    key = NewKey();
    if (Keyring().write(&key, &why) != Key) {
        qCWarning(lcConfig).noquote() << "the Secret Service did not keep the new key:" << why;
        Wipe(key);
        return KeyLookup::Absent;
    }
    MarkKeyInSecretService();
    return KeyLookup::Loaded;
}

// Fills key by the rule at the top of this file; returns the backend that holds it.
std::optional<KeyBackend> LoadKeyAutomatically(QByteArray& key) {
    switch (ReadKeyFile(key)) {
    case KeyLookup::Loaded:
        return KeyBackend::KeyFile;
    case KeyLookup::Unusable:
        return std::nullopt;
    case KeyLookup::Absent:
        break;
    }
    switch (LoadSecretServiceKey(key)) {
    case KeyLookup::Loaded:
        return KeyBackend::SecretService;
    case KeyLookup::Unusable:
        return std::nullopt;
    case KeyLookup::Absent:
        break;
    }
    if (QFileInfo::exists(SecretServiceMarkerPath()))
        return std::nullopt;
    if (LoadKeyFile(key) != KeyLookup::Loaded)
        return std::nullopt;
    // A desktop with a keyring that did not take the key (the user declined, or it did not
    // answer): the user is told where the key is kept instead.
    if (HasSessionBus())
        g_keyFileNotice = KeyFilePath();
    qCInfo(lcConfig).noquote() << "the password key is kept in" << KeyFilePath();
    return KeyBackend::KeyFile;
}

KeyBackend BackendFromEnvironment() {
    const QString choice = qEnvironmentVariable("KERBO_KEY_BACKEND");
    if (choice == QLatin1StringView("file"))
        return KeyBackend::KeyFile;
    if (choice == QLatin1StringView("secret-service"))
        return KeyBackend::SecretService;
    return KeyBackend::Automatic;
}

std::optional<KeyBackend> LoadKey(KeyBackend backend, QByteArray& key) {
    switch (backend) {
    case KeyBackend::KeyFile:
        if (LoadKeyFile(key) == KeyLookup::Loaded)
            return KeyBackend::KeyFile;
        return std::nullopt;
    case KeyBackend::SecretService:
        if (LoadSecretServiceKey(key) == KeyLookup::Loaded)
            return KeyBackend::SecretService;
        return std::nullopt;
    case KeyBackend::Automatic:
        return LoadKeyAutomatically(key);
    }
    return std::nullopt;
}

const unsigned char* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The per-user key, loaded at the first use when no call loaded it before.
const unsigned char* UserKey() {
    if (!g_keyLookedUp)
        InitPasswordProtection();
    return g_key.Data();
}

const unsigned char* DemoKey() {
    if (!g_demoKey.Data() && SodiumReady()) {
        QByteArray key = NewKey();
        g_demoKey.Set(key);
        Wipe(key);
    }
    return g_demoKey.Data();
}

QString Seal(const QString& plain, QLatin1StringView prefix, const unsigned char* key) {
    if (plain.isEmpty() || !key)
        return {};
    QByteArray message = plain.toUtf8();
    QByteArray sealed(NonceSize + MacSize + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, NonceSize);
    crypto_secretbox_easy(nonce + NonceSize, Bytes(message), size_t(message.size()), nonce, key);
    Wipe(message);
    return prefix + QString::fromLatin1(sealed.toBase64());
}
} // namespace

bool InitPasswordProtection(KeyBackend backend) {
    g_keyLookedUp = true;
    const bool sodiumReady = SodiumReady();
    g_key.Clear();
    g_activeBackend = KeyBackend::Automatic;
    if (!sodiumReady)
        return false;
    if (backend == KeyBackend::Automatic)
        backend = BackendFromEnvironment();

    QByteArray key;
    const std::optional<KeyBackend> holder = LoadKey(backend, key);
    if (holder)
        g_key.Set(key);
    Wipe(key);
    if (!holder || !g_key.Data())
        return false;
    g_activeBackend = *holder;
    return true;
}

KeyBackend ActiveKeyBackend() {
    return g_activeBackend;
}

QString TakeKeyFileNotice() {
    return std::exchange(g_keyFileNotice, QString());
}

QString ProtectPassword(const QString& plain) {
    return plain.isEmpty() ? QString() : Seal(plain, StoredPrefix, UserKey());
}

QString ProtectDemoPassword(const QString& plain) {
    return Seal(plain, DemoPrefix, DemoKey());
}

QString UnprotectPassword(const QString& stored) {
    const bool demo = stored.startsWith(DemoPrefix);
    if (!demo && !stored.startsWith(StoredPrefix))
        return {};
    const unsigned char* key = demo ? g_demoKey.Data() : UserKey();
    if (!key)
        return {};
    const QLatin1StringView prefix = demo ? DemoPrefix : StoredPrefix;
    const auto decoded = QByteArray::fromBase64Encoding(stored.sliced(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    if (!decoded || sealed.size() < NonceSize + MacSize)
        return {};
    QByteArray message(sealed.size() - NonceSize - MacSize, Qt::Uninitialized);
    const unsigned char* nonce = Bytes(sealed);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + NonceSize, size_t(sealed.size() - NonceSize), nonce,
                                   key) != 0) {
        Wipe(message);
        return {};
    }
    QString plain = QString::fromUtf8(message);
    Wipe(message);
    return plain;
}
