/*
 * Maps sections of settings to registry keys and their values to REG_DWORD or REG_SZ data. Every
 * access builds the key's path, opens or creates the key through a small owner that closes it
 * again, and does its work, so no handle is kept between calls. Commit applies a batch by way of
 * the same helpers, deletions first. Failures come back as false or nullopt, without the Windows
 * error code.
 */
#include "config/WinRegistry.h"

#include "config/SettingsStore.h"

#include <windows.h>

#include <string>
#include <utility>

namespace {

const QString Root = QStringLiteral("Software\\Orvane\\Kerbo");

std::wstring KeyPath(const QString& section) {
    return (section.isEmpty() ? Root : Root + QLatin1Char('\\') + section).toStdWString();
}

// An open key, closed when it goes out of scope.
class Key {
public:
    // Never creates the key: a missing or refused one gives an empty Key, which tests false.
    static Key Open(const QString& section, REGSAM access) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, access, &handle) !=
            ERROR_SUCCESS)
            handle = nullptr;
        return Key(handle);
    }
    // An existing key is opened with its values intact. The handle can only set values, not read
    // them.
    static Key Create(const QString& section) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
            handle = nullptr;
        return Key(handle);
    }
    // The source is left with null, so that only one of the two destructors closes the handle.
    Key(Key&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (m_handle)
            RegCloseKey(m_handle);
    }
    explicit operator bool() const { return m_handle != nullptr; }
    HKEY Handle() const { return m_handle; }

private:
    explicit Key(HKEY handle) : m_handle(handle) {}
    HKEY m_handle;
};

// The variant's type picks the form: only an Int becomes a REG_DWORD. A quint32 is a UInt to
// QVariant, so 4000000000 takes the text path and is stored as its digits.
bool WriteValue(const QString& section, const QString& name, const QVariant& value) {
    const Key key = Key::Create(section);
    if (!key)
        return false;
    const std::wstring valueName = name.toStdWString();
    if (value.metaType().id() == QMetaType::Int) {
        // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and ReadValue's cast to
        // int makes it -1 again.
        const DWORD number = DWORD(value.toInt());
        return RegSetValueExW(key.Handle(), valueName.c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&number),
                              sizeof number) == ERROR_SUCCESS;
    }
    const std::wstring text = value.toString().toStdWString();
    // The size is in bytes and includes the closing NUL: "Work" gives (4 + 1) * 2 = 10.
    return RegSetValueExW(key.Handle(), valueName.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

namespace Registry {

QString RootName() {
    return QStringLiteral("HKEY_CURRENT_USER\\") + Root;
}

std::optional<QVariant> ReadValue(const QString& section, const QString& name) {
    const Key key = Key::Open(section, KEY_QUERY_VALUE);
    if (!key)
        return std::nullopt;
    const std::wstring valueName = name.toStdWString();
    DWORD type = 0;
    DWORD size = 0;
    // Asks for type and size alone; the data is fetched below, once the buffer is known.
    if (RegQueryValueExW(key.Handle(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    if (type == REG_DWORD) {
        DWORD number = 0;
        size = sizeof number;
        if (RegGetValueW(key.Handle(), nullptr, valueName.c_str(), RRF_RT_REG_DWORD, nullptr,
                         &number, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return QVariant(int(number));
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    // RegGetValue ends the text with a NUL even where the stored value has none.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    // For "Work" stored in 10 bytes the buffer has 10 / 2 + 1 = 6 characters, so 12 bytes are
    // offered.
    size = DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key.Handle(), nullptr, valueName.c_str(), RRF_RT_REG_SZ | RRF_NOEXPAND,
                     nullptr, text.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Cuts at the first NUL, otherwise the spare characters of the buffer would end up in the
    // QString.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return QVariant(QString::fromStdWString(text));
}

// Deletions run before writes, so a name that is both deleted and written ends up with only the
// new values. A configuration that has no key is passed over and does not fail the batch.
bool Commit(const CSettingsBatch& batch) {
    for (const QString& name : batch.Deletions()) {
        const QString section = CSettingsStore::ConfigurationsPrefix + name;
        if (Key::Open(section, KEY_READ) && !DeleteKey(section))
            return false;
    }
    for (const CSettingsBatch::Write& write : batch.Writes()) {
        if (!WriteValue(write.section, write.name, write.value))
            return false;
    }
    return true;
}

bool CreateKey(const QString& section) {
    return bool(Key::Create(section));
}

// An empty section stands for the root key, and deleting that would take the whole store with it,
// so it is refused.
bool DeleteKey(const QString& section) {
    // Given a subkey, RegDeleteTree removes that key too.
    return !section.isEmpty() &&
           RegDeleteTreeW(HKEY_CURRENT_USER, KeyPath(section).c_str()) == ERROR_SUCCESS;
}

std::optional<QStringList> SubkeyNames(const QString& section) {
    const Key key = Key::Open(section, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (!key)
        return std::nullopt;
    QStringList names;
    // A key name has at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Set anew each round, because the call replaces the capacity with the length of the name
        // it returned.
        DWORD length = DWORD(std::size(name));
        if (RegEnumKeyExW(key.Handle(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names << QString::fromWCharArray(name, int(length));
    }
    return names;
}

} // namespace Registry
