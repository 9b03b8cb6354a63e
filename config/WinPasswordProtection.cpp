#include "config/PasswordProtection.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>
#include <optional>

#include <windows.h>
// <windows.h> first: <dpapi.h> builds on its types.
#include <dpapi.h>

// Windows keeps the key itself: the data-protection API (DPAPI) encrypts for the user who is
// logged on, so no key of ours is stored anywhere. The stored form is "kerbo-dpapi1:" + base64
// of the protected blob. The demo's blobs carry a secret that lives only in this process as
// extra entropy, so they are unreadable once the process has ended.

namespace {

const QLatin1StringView StoredPrefix("kerbo-dpapi1:");
const QLatin1StringView DemoPrefix("kerbo-dpapi-demo1:");

void Wipe(QByteArray& bytes) {
    SecureZeroMemory(bytes.data(), size_t(bytes.size()));
}

DATA_BLOB BlobOf(const QByteArray& bytes) {
    return {DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()))};
}

// What DPAPI returns lives in memory of its own, freed here once copied.
QByteArray TakeBlob(DATA_BLOB& blob) {
    QByteArray bytes(reinterpret_cast<const char*>(blob.pbData), qsizetype(blob.cbData));
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

DATA_BLOB* DemoEntropy() {
    static std::array<quint32, 8> secret = [] {
        std::array<quint32, 8> words{};
        QRandomGenerator::system()->fillRange(words.data(), words.size());
        return words;
    }();
    static DATA_BLOB blob{DWORD(sizeof secret), reinterpret_cast<BYTE*>(secret.data())};
    return &blob;
}

QString Protect(const QString& plain, QLatin1StringView prefix, DATA_BLOB* entropy) {
    if (plain.isEmpty())
        return {};
    QByteArray message = plain.toUtf8();
    DATA_BLOB in = BlobOf(message);
    DATA_BLOB out{};
    const bool protectedOk =
        CryptProtectData(&in, nullptr, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    Wipe(message);
    if (!protectedOk)
        return {};
    return prefix + QString::fromLatin1(TakeBlob(out).toBase64());
}

std::optional<QByteArray> Decoded(const QString& stored, QLatin1StringView prefix) {
    if (!stored.startsWith(prefix))
        return std::nullopt;
    const QStringView text = QStringView(stored).sliced(prefix.size());
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

bool InitPasswordProtection(KeyBackend) {
    return true;
}

KeyBackend ActiveKeyBackend() {
    return KeyBackend::Automatic;
}

QString TakeKeyFileNotice() {
    return {};
}

QString ProtectPassword(const QString& plain) {
    return Protect(plain, StoredPrefix, nullptr);
}

QString ProtectDemoPassword(const QString& plain) {
    return Protect(plain, DemoPrefix, DemoEntropy());
}

QString UnprotectPassword(const QString& stored) {
    DATA_BLOB* entropy = DemoEntropy();
    std::optional<QByteArray> sealed = Decoded(stored, DemoPrefix);
    if (!sealed) {
        entropy = nullptr;
        sealed = Decoded(stored, StoredPrefix);
    }
    if (!sealed)
        return {};
    DATA_BLOB in = BlobOf(*sealed);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return {};
    QByteArray message = TakeBlob(out);
    QString plain = QString::fromUtf8(message);
    Wipe(message);
    return plain;
}
