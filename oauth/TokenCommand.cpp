#include "oauth/TokenCommand.h"

#include "oauth/ProcessGroup.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace {

// The most of its error output that a message shows.
constexpr qsizetype shownErrorLength = 600;
// More output than this on either channel is no token: the command is stopped.
constexpr qsizetype maxOutputSize = 64 * 1024;

// Takes in what the process prints as it prints it, and stops a process that prints too much.
struct BoundedOutput {
    QByteArray out;
    QByteArray err;
    bool exceeded = false;

    BoundedOutput(QProcess& process, CProcessGroup& group) {
        QObject::connect(
            &process, &QProcess::readyReadStandardOutput, &process,
            [this, &process, &group] { Take(group, out, process.readAllStandardOutput()); });
        QObject::connect(
            &process, &QProcess::readyReadStandardError, &process,
            [this, &process, &group] { Take(group, err, process.readAllStandardError()); });
    }
    void Take(CProcessGroup& group, QByteArray& into, const QByteArray& bytes) {
        into += bytes;
        if (into.size() > maxOutputSize && !std::exchange(exceeded, true))
            group.EndAll();
    }
};

QString FailureText(const QString& reason, QString errorOutput, const QString& printedToken) {
    if (!printedToken.isEmpty())
        errorOutput.replace(printedToken, QStringLiteral("[token]"));
    errorOutput = errorOutput.trimmed();
    if (errorOutput.size() > shownErrorLength)
        errorOutput = errorOutput.left(shownErrorLength) + QStringLiteral("...");
    if (errorOutput.isEmpty())
        return reason;
    return reason + QStringLiteral(":\n") + errorOutput;
}

} // namespace

std::optional<QStringList> SplitCommandLine(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote; // the quote that is open, or null
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                word += c;
        } else if (quote == u'"') {
            if (c == u'"') {
                quote = QChar();
            } else if (c == u'\\' && i + 1 < line.size() &&
                       (line[i + 1] == u'"' || line[i + 1] == u'\\')) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words.append(std::exchange(word, {}));
            inWord = false;
        } else {
            inWord = true;
            if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'\\') {
                if (++i == line.size())
                    return std::nullopt;
                word += line[i];
            } else {
                word += c;
            }
        }
    }
    if (!quote.isNull())
        return std::nullopt;
    if (inWord)
        words.append(word);
    if (words.isEmpty() || words.first().isEmpty())
        return std::nullopt;
    return words;
}

QCoro::Task<TokenCommandResult> RunTokenCommand(QString commandLine,
                                                std::chrono::milliseconds timeLimit) {
    const std::optional<QStringList> words = SplitCommandLine(commandLine);
    if (!words)
        co_return TokenCommandResult{
            {}, QStringLiteral("The token command is empty or has a quote left open.")};
    const QString program = words->first();
    // A program that is not there is told at once, rather than when the time limit passes.
    const QString executable = QStandardPaths::findExecutable(program);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // Whatever the command starts is ended with it, at the time limit or past the output limit.
    CProcessGroup group(process);
    BoundedOutput output(process, group);
    if (!executable.isEmpty())
        process.start(executable, words->mid(1));
    const bool finished = co_await qCoro(process).waitForFinished(timeLimit);
    if (executable.isEmpty() || process.error() == QProcess::FailedToStart)
        co_return TokenCommandResult{
            {},
            QStringLiteral("The token command \"%1\" could not be started: %2")
                .arg(program, executable.isEmpty() ? QStringLiteral("no such program")
                                                   : process.errorString())};
    if (!finished) {
        group.EndAll();
        process.waitForFinished(1000);
        co_return TokenCommandResult{
            {},
            QStringLiteral("The token command did not finish within %1 seconds.")
                .arg(std::chrono::duration<double>(timeLimit).count())};
    }
    output.Take(group, output.out, process.readAllStandardOutput());
    output.Take(group, output.err, process.readAllStandardError());
    if (output.exceeded)
        co_return TokenCommandResult{
            {},
            QStringLiteral("The token command printed more than %1 KiB and was stopped.")
                .arg(maxOutputSize / 1024)};
    const QString token = QString::fromUtf8(output.out.left(output.out.indexOf('\n'))).trimmed();
    const QString errorOutput = QString::fromUtf8(output.err);
    if (process.exitStatus() != QProcess::NormalExit)
        co_return TokenCommandResult{
            {}, FailureText(QStringLiteral("The token command crashed"), errorOutput, token)};
    if (process.exitCode() != 0)
        co_return TokenCommandResult{
            {},
            FailureText(QStringLiteral("The token command failed with exit status %1")
                            .arg(process.exitCode()),
                        errorOutput, token)};
    if (token.isEmpty())
        co_return TokenCommandResult{
            {},
            FailureText(QStringLiteral("The token command printed no access token"), errorOutput,
                        token)};
    co_return TokenCommandResult{token, {}};
}
