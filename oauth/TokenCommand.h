#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The program and arguments of a stored command line, split without a shell: words are
// separated by spaces or tabs; '...' keeps everything inside as it stands; "..." keeps spaces,
// with \" and \\ standing for a double quote and a backslash; elsewhere a backslash takes the
// next character as it is. Nothing is expanded. Nothing when a quote is left open, a line ends
// in a lone backslash, or there is no program.
std::optional<QStringList> SplitCommandLine(const QString& line);

// What a token command gave: the access token, or a message for the user saying why not.
struct TokenCommandResult {
    QString accessToken;
    QString error;
    bool Succeeded() const { return error.isEmpty(); }
};

// Runs the command line (see SplitCommandLine) with no input and the given time limit; the
// first line of its standard output is the access token. A command that prints more than
// 64 KiB on either channel is stopped, and so is everything it started, at the time limit
// too. When it fails, the message holds its exit status and the first lines of its error
// output, with anything it printed as a token, and whatever looks like a credential, hidden.
QCoro::Task<TokenCommandResult> RunTokenCommand(QString commandLine,
                                                std::chrono::milliseconds timeLimit);
