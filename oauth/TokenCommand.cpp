#include "oauth/TokenCommand.h"

#include "oauth/ProcessGroup.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <utility>

namespace {

// The most of its error output that a message shows.
constexpr qsizetype shownErrorLines = 5;
constexpr qsizetype shownLineLength = 160;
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

// Lines of error output are looked at up to this length; a message shows less of them.
constexpr qsizetype maskedLineLength = 4096;

// Replaces every match of `pattern` in `text` for which `replacement` gives a text.
QString ReplaceMatches(const QString& text, const QRegularExpression& pattern,
                       const std::function<std::optional<QString>(const QString&)>& replacement) {
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<QString> replaced = replacement(match.captured());
        if (!replaced)
            continue;
        result += QStringView(text).sliced(from, match.capturedStart() - from);
        result += *replaced;
        from = match.capturedEnd();
    }
    result += QStringView(text).sliced(from);
    return result;
}

// Hides what looks like a credential in one line: the value after a name that holds "token",
// "secret" or "password" (name=value, name: value, JSON), a Bearer token, and long runs of
// base64 or hex.
QString MaskCredentials(const QString& line) {
    static const QRegularExpression named(
        QStringLiteral("(?<![\\w.-])([\\w.-]*?(?:token|secret|passw(?:or)?d)[\\w.-]*\"?\\s*"
                       "[:=]\\s*\"?)[^\\s\",;&]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("\\b(Bearer\\s+)\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression run(
        QStringLiteral("(?<![A-Za-z0-9+/_-])[A-Za-z0-9+/_-]{20,}=*"));
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    static const QRegularExpression capital(QStringLiteral("[A-Z]"));
    static const QRegularExpression small(QStringLiteral("[a-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    const QString hidden = QStringLiteral("[hidden]");
    QString masked = line;
    masked.replace(named, QStringLiteral("\\1") + hidden);
    masked.replace(bearer, QStringLiteral("\\1") + hidden);
    return ReplaceMatches(masked, run, [&](const QString& word) -> std::optional<QString> {
        // Random base64 of 24 characters holds capitals, small letters and digits all but
        // always; words and paths seldom do.
        const bool base64 = word.size() >= 24 && word.contains(capital) && word.contains(small) &&
                            word.contains(digit);
        if (base64 || word.contains(hexDigits))
            return hidden;
        return std::nullopt;
    });
}

// The first lines of the error output, each cut to a length a message box shows, with the
// token it printed, if any, and whatever looks like a credential hidden.
QString ShownErrorOutput(QString errorOutput, const QString& printedToken) {
    if (!printedToken.isEmpty())
        errorOutput.replace(printedToken, QStringLiteral("[token]"));
    const QStringList lines = errorOutput.trimmed().split(QLatin1Char('\n'));
    QStringList shown;
    for (const QString& line : lines.mid(0, shownErrorLines)) {
        QString masked = MaskCredentials(line.left(maskedLineLength)).trimmed();
        if (masked.size() > shownLineLength)
            masked = masked.left(shownLineLength) + QStringLiteral("...");
        shown.append(masked);
    }
    if (lines.size() > shownErrorLines)
        shown.append(QStringLiteral("..."));
    return shown.join(QLatin1Char('\n'));
}

QString FailureText(const QString& reason, const QString& errorOutput,
                    const QString& printedToken) {
    const QString shown = ShownErrorOutput(errorOutput, printedToken);
    if (shown.isEmpty())
        return reason;
    return reason + QStringLiteral(":\n") + shown;
}

} // namespace

// Walks the line once, in one of three states: inside single quotes, inside double quotes, or
// outside both. Quotes may sit within a word, so a"b c"d is the single word "ab cd".
std::optional<QStringList> SplitCommandLine(const QString& line) {
    QStringList words;
    QString word;
    // Tells an empty quoted word from no word at all: in "prog '' x" the middle argument is kept
    // as an empty string, while repeated spaces add nothing.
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
                // Only an escaped double quote or backslash loses its backslash in here. In "a\n"
                // both the backslash and the n stay, because the character after the backslash is
                // neither.
                quote = QChar();
            } else if (c == u'\\' && i + 1 < line.size() &&
                       (line[i + 1] == u'"' || line[i + 1] == u'\\')) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            // The exchange stores the word and leaves an empty one for the next.
            if (inWord)
                words.append(std::exchange(word, {}));
            inWord = false;
        } else {
            inWord = true;
            if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'\\') {
                // Steps onto the escaped character, which is then taken literally, even a space or
                // a quote. Reaching the end means there is nothing to escape.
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
    // The last word has no space after it to store it, so that is done here.
    if (inWord)
        words.append(word);
    // A first word of '' is refused because it names no program; later words may be empty.
    if (words.isEmpty() || words.first().isEmpty())
        return std::nullopt;
    return words;
}

QCoro::Task<TokenCommandResult> RunTokenCommand(QString commandLine,
                                                std::chrono::milliseconds timeLimit) {
    const std::optional<QStringList> words = SplitCommandLine(commandLine);
    if (!words)
        co_return TokenCommandResult{
            {},
            QCoreApplication::translate("TokenCommand",
                                        "The token command is empty or has a quote left open.")};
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
            QCoreApplication::translate("TokenCommand",
                                        "The token command \"%1\" could not be started: %2")
                .arg(program, executable.isEmpty()
                                  ? QCoreApplication::translate("TokenCommand", "no such program")
                                  : process.errorString())};
    if (!finished) {
        group.EndAll();
        process.waitForFinished(1000);
        co_return TokenCommandResult{
            {},
            QCoreApplication::translate("TokenCommand",
                                        "The token command did not finish within %L1 seconds.")
                .arg(std::chrono::duration<double>(timeLimit).count())};
    }
    output.Take(group, output.out, process.readAllStandardOutput());
    output.Take(group, output.err, process.readAllStandardError());
    if (output.exceeded)
        co_return TokenCommandResult{
            {},
            QCoreApplication::translate(
                "TokenCommand", "The token command printed more than %L1 KiB and was stopped.")
                .arg(maxOutputSize / 1024)};
    const QString token = QString::fromUtf8(output.out.left(output.out.indexOf('\n'))).trimmed();
    const QString errorOutput = QString::fromUtf8(output.err);
    if (process.exitStatus() != QProcess::NormalExit)
        co_return TokenCommandResult{
            {},
            FailureText(QCoreApplication::translate("TokenCommand", "The token command crashed"),
                        errorOutput, token)};
    if (process.exitCode() != 0)
        co_return TokenCommandResult{
            {},
            FailureText(QCoreApplication::translate("TokenCommand",
                                                    "The token command failed with exit status %1")
                            .arg(process.exitCode()),
                        errorOutput, token)};
    if (token.isEmpty())
        co_return TokenCommandResult{
            {},
            FailureText(QCoreApplication::translate("TokenCommand",
                                                    "The token command printed no access token"),
                        errorOutput, token)};
    co_return TokenCommandResult{token, {}};
}
