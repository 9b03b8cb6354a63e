#pragma once

#include <QString>

// Passwords are stored encrypted with libsodium's secretbox under a per-user 256-bit key.
// The key lives in the Secret Service, or in a 0600 key file under the XDG data directory
// where no Secret Service answers. On Windows the data-protection API (DPAPI) keeps the key
// for the user instead ("kerbo-dpapi1:" form), and no backend is chosen.
enum class KeyBackend { Automatic, SecretService, KeyFile };

// Loads the per-user key now, creating it when there is none; returns false when no key could
// be had (passwords then read and store as empty). Without a call the key is loaded, from
// where it is kept, when a password is first protected or read.
bool InitPasswordProtection(KeyBackend backend = KeyBackend::Automatic);
// Which backend holds the key after InitPasswordProtection; Automatic when none does.
KeyBackend ActiveKeyBackend();
// Once: the key file's path when a key file was made because a session's keyring did not
// take the key (declined or unanswered); empty otherwise and afterwards.
QString TakeKeyFileNotice();

// Plain password to its stored form ("kerbo1:" + base64 of nonce and ciphertext);
// empty stays empty.
QString ProtectPassword(const QString& plain);
// Stored form back to the plain password; empty, damaged, foreign or undecryptable text
// reads as an empty password.
QString UnprotectPassword(const QString& stored);

// The demo's password, protected with a key that lives only in this process
// ("kerbo-demo1:" form): the demo touches neither the keyring nor the key file, and its
// throw-away settings are unreadable once the process has ended. UnprotectPassword reads it.
QString ProtectDemoPassword(const QString& plain);
