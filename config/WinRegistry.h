#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class CSettingsBatch;

// The Windows settings store: each section a key under HKEY_CURRENT_USER\Software\Orvane\Kerbo
// ("Configurations\Work" is the key Configurations\Work), a QString value a REG_SZ value and
// an int a REG_DWORD. Key and value names compare without regard to case, as the registry
// does. The registry has no transactions: a batch stops at its first failed change, and the
// changes made before it stay.
namespace Registry {

// HKEY_CURRENT_USER\Software\Orvane\Kerbo, for messages.
QString RootName();
std::optional<QVariant> ReadValue(const QString& section, const QString& name);
bool Commit(const CSettingsBatch& batch);
// Creates the section's key and those above it; true also when it exists.
bool CreateKey(const QString& section);
// Removes the key with everything below it; false when there is none.
bool DeleteKey(const QString& section);
// The names of the key's subkeys; nullopt when the key does not exist.
std::optional<QStringList> SubkeyNames(const QString& section);

} // namespace Registry
