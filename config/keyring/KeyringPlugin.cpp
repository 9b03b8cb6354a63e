// The two entry points config/PasswordProtection resolves by name; their types and answers
// are repeated there.
#include "config/keyring/SecretServicePing.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

namespace {

const QString KeychainService = QStringLiteral("Kerbo");
const QString KeychainKey = QStringLiteral("password-key");
constexpr int KeychainTimeLimitMs = 5000;

enum Answer { Key = 0, NoKey = 1, NoAnswer = 2 };

QString NoAnswerText() {
    return QStringLiteral("no answer");
}

// Waits on a local event loop, so that the desktop stays usable, until the source emits the
// signal, and at most the time limit when one is given. Returns at once when done() holds.
template <typename Source, typename Signal, typename Done>
void WaitFor(const Source* source, Signal signal, Done done, std::optional<int> limitMs) {
    if (done())
        return;
    QEventLoop loop;
    QObject::connect(source, signal, &loop, &QEventLoop::quit);
    if (limitMs)
        QTimer::singleShot(*limitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the keychain job and waits for its answer. A job still waiting after the time limit
// waits on, for as long as the user takes, while the Secret Service answers; otherwise it is
// given up. Returns the finished job, or null for one given up: that one deletes itself when
// it finishes after all.
template <typename Job> std::unique_ptr<Job> RunKeychainJob(std::unique_ptr<Job> job) {
    job->setAutoDelete(false);
    job->setKey(KeychainKey);
    bool answered = false;
    const QObject whileWaiting;
    QObject::connect(job.get(), &QKeychain::Job::finished, &whileWaiting,
                     [&answered] { answered = true; });
    job->start();
    const auto isAnswered = [&answered] { return answered; };
    WaitFor(job.get(), &QKeychain::Job::finished, isAnswered, KeychainTimeLimitMs);
    if (!answered && SecretServiceAnswers(KeychainTimeLimitMs))
        WaitFor(job.get(), &QKeychain::Job::finished, isAnswered, std::nullopt);
    if (!answered) {
        job->setAutoDelete(true);
        static_cast<void>(job.release());
    }
    return job;
}

} // namespace

// The key the Secret Service holds for Kerbo, into key: Key, NoKey when it answers that it
// holds none, NoAnswer otherwise, with why saying why.
extern "C" Q_DECL_EXPORT int kerbo_keyring_read(QByteArray* key, QString* why) {
    auto read = RunKeychainJob(std::make_unique<QKeychain::ReadPasswordJob>(KeychainService));
    if (!read) {
        *why = NoAnswerText();
        return NoAnswer;
    }
    if (read->error() == QKeychain::EntryNotFound)
        return NoKey;
    if (read->error() != QKeychain::NoError) {
        *why = read->errorString();
        return NoAnswer;
    }
    *key = read->binaryData();
    return Key;
}

// Stores the key in the Secret Service: Key once it is kept there, NoAnswer otherwise, with why
// saying why.
extern "C" Q_DECL_EXPORT int kerbo_keyring_write(const QByteArray* key, QString* why) {
    auto write = std::make_unique<QKeychain::WritePasswordJob>(KeychainService);
    write->setBinaryData(*key);
    write = RunKeychainJob(std::move(write));
    if (write && write->error() == QKeychain::NoError)
        return Key;
    *why = write ? write->errorString() : NoAnswerText();
    return NoAnswer;
}
