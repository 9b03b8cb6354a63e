#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

// Keeps Kerbo to one process per user and display. The first start listens on a local
// socket in the user's private runtime folder; a later start hands its request to that
// process and ends. Only the user can reach the socket, and what arrives on it is still
// read with care: one short line of a known form, within a time limit, or nothing.
class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    // The socket of this user and display; on Windows, the named pipe of this user and logon
    // session (InstancePath.cpp, WinInstancePath.cpp).
    static QString DefaultPath();
    explicit CInstanceChannel(const QString& path = DefaultPath());

    enum class Claim {
        First,   // no Kerbo ran: this process listens now
        Running, // another Kerbo listens; Forward the request to it
        Alone,   // the socket cannot be used: this process runs without the channel
    };
    // Listens unless another Kerbo answers on the socket. A socket left by a Kerbo that was
    // killed answers nothing and is replaced; of two starts at once, one listens.
    Claim Take();
    // Listens in place of a Kerbo that took the connection but did not confirm the request
    // (it hangs), so that later starts reach this one; First, or Alone when it cannot.
    Claim TakeOver();
    // Why the channel cannot be used, after Take returned Alone.
    QString Error() const { return m_strError; }

    // Asks the running Kerbo to come to the front, with the named configuration chosen when
    // the name is not empty; true once it has confirmed. Waits a few seconds at most: a
    // running Kerbo answers at once, also while other clients hold connections to it.
    bool Forward(const QString& configName);
    // Asks the running Kerbo to end, as its Exit command does, and waits for it to stop
    // listening: true once no Kerbo listens, false when one still does after `wait`
    // milliseconds. Kerbo's installer asks so before it replaces or removes the program.
    bool RequestQuit(int wait);

    // Asks the running Kerbo to mute its announcements for the minutes given, or to unmute
    // them, as its tray menu does; true once it has confirmed.
    bool RequestMute(int minutes);
    bool RequestUnmute();
    // Whether a Kerbo listens on the socket now.
    bool IsListenedTo() const;

    // The longest mute a request may ask for: a year.
    static constexpr int MaxMuteMinutes = 366 * 24 * 60;
    // Longest request line accepted, in bytes with its line end.
    static constexpr qsizetype MaxRequestLength = 512;
    // Time a client has to send its line, and a start waits for the running Kerbo's answer.
    static constexpr int RequestTimeout = 3000;

signals:
    // A later start asked for the window; configName is empty when it named none.
    void requested(const QString& configName);
    // Another process asked this Kerbo to end.
    void quitRequested();
    // Another process asked this Kerbo to mute its announcements for 1 to MaxMuteMinutes
    // minutes, or to unmute them.
    void muteRequested(int minutes);
    void unmuteRequested();

private:
    Claim Listen();
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* client);
    // Sends the request line; true once the running Kerbo has confirmed it.
    bool Send(const QByteArray& request);
    // Answers a request that is no window's: quit, mute or unmute. False for any other line.
    bool TakeCommand(QLocalSocket* client, const QByteArray& line);

    QString m_strPath;
    QString m_strError;
    QLocalServer m_server;
};
