// Signing in with an OAuth 2.0 access token: AUTHENTICATE OAUTHBEARER (RFC 7628) or XOAUTH2.
#include "imap/ImapSession.h"

#include "imap/ImapLimits.h"
#include "imap/ImapLogging.h"
#include "imap/ImapSessionImpl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Automatic prefers OAUTHBEARER when the server lists both. A mechanism asked for by name is never
// swapped for the other: if only AUTH=XOAUTH2 is listed, Automatic yields XOAuth2 but OAuthBearer
// yields nothing.
std::optional<TokenMechanism> ChosenMechanism(TokenMechanism wanted,
                                              const QSet<QByteArray>& capabilities) {
    const bool bearer = capabilities.contains("AUTH=OAUTHBEARER");
    const bool xoauth2 = capabilities.contains("AUTH=XOAUTH2");
    switch (wanted) {
    case TokenMechanism::Automatic:
        if (bearer)
            return TokenMechanism::OAuthBearer;
        if (xoauth2)
            return TokenMechanism::XOAuth2;
        return std::nullopt;
    case TokenMechanism::OAuthBearer:
        return bearer ? std::optional(wanted) : std::nullopt;
    case TokenMechanism::XOAuth2:
        return xoauth2 ? std::optional(wanted) : std::nullopt;
    }
    return std::nullopt;
}

QByteArray MechanismName(TokenMechanism mechanism) {
    return mechanism == TokenMechanism::OAuthBearer ? "OAUTHBEARER" : "XOAUTH2";
}

// A bearer token is b64token (RFC 6750); anything else could end a field of the message.
bool IsBearerToken(const QString& token) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9\\-._~+/]+=*$"));
    return form.match(token).hasMatch();
}

// ClientMessage ends its fields with %x01, so a name holding that character could close its own
// field early and start another.
bool IsSendableUser(const QString& user) {
    return !user.isEmpty() && !user.contains(QChar(1)) && !user.contains(QChar(0));
}

// The authorization identity of the GS2 header, with "," and "=" escaped (RFC 5801).
QByteArray SaslName(const QString& user) {
    QByteArray name = user.toUtf8();
    // "=" has to be replaced first, or the "=" of a fresh "=2C" would be escaped again. "a,b=c"
    // becomes "a=2Cb=3Dc".
    name.replace("=", "=3D").replace(",", "=2C");
    return name;
}

QByteArray ClientMessage(TokenMechanism mechanism, const QString& user, const QString& token,
                         const QString& host, quint16 port) {
    // The first %x01 ends the field, the second the whole message. IsBearerToken admits only
    // ASCII, so toLatin1 loses nothing.
    const QByteArray auth = "auth=Bearer " + token.toLatin1() + "\x01\x01";
    if (mechanism == TokenMechanism::XOAuth2)
        return "user=" + user.toUtf8() + '\x01' + auth;
    // "host" and "port" may follow \x01 inside a literal because "h" and "p" are no hex digits;
    // "auth" could not, as its "a" would be read into the escape.
    return "n,a=" + SaslName(user) + ",\x01host=" + host.toUtf8() +
           "\x01port=" + QByteArray::number(port) + '\x01' + auth;
}

// What the client says to an error challenge before the server's failure: XOAUTH2 takes an
// empty response, OAUTHBEARER the single %x01 its RFC prescribes.
QByteArray ErrorAnswer(TokenMechanism mechanism) {
    return mechanism == TokenMechanism::XOAuth2 ? QByteArray() : QByteArray("\x01").toBase64();
}

// The "status" of the JSON an error challenge carries, or empty.
QString ChallengeStatus(const QByteArray& challenge) {
    // Input that is empty or not JSON gives an empty object and so an empty status. The cut at 100
    // characters bounds what the server can add to the error text.
    const QJsonDocument json = QJsonDocument::fromJson(challenge);
    return json.object().value(QStringLiteral("status")).toString().left(100);
}

} // namespace

// The parameters are taken by value because the coroutine outlives the call that starts it. Every
// check comes before the first Send, so a failed one leaves the connection untouched.
QCoro::Task<void> CImapSession::AuthenticateWithToken(QString user, QString accessToken,
                                                      TokenMechanism mechanism) {
    const auto turn = co_await d->TakeTurn(this);
    if (!d->StartSignIn(IsConnected()))
        co_return;
    if (!d->connection->IsEncrypted()) {
        d->SetError(SessionError::TokenNeedsEncryption,
                    tr("An access token is sent only over an encrypted connection"));
        co_return;
    }
    const std::optional<TokenMechanism> chosen = ChosenMechanism(mechanism, d->capabilities);
    if (!chosen) {
        d->SetError(SessionError::NoTokenMechanism,
                    tr("The server offers no sign-in with an access token"));
        co_return;
    }
    if (!IsSendableUser(user) || !IsBearerToken(accessToken)) {
        d->SetError(SessionError::LoginRejected,
                    tr("The user name or access token holds a character that cannot be sent"));
        co_return;
    }
    const QByteArray response =
        ClientMessage(*chosen, user, accessToken, d->host, d->port).toBase64();
    // With SASL-IR the response travels on the command line and saves a round trip; without it,
    // the response waits for the server's continuation.
    const bool initialResponse = d->Has("SASL-IR");
    const QByteArray tag = d->NextTag();
    StartReply();
    QByteArray command = tag + " AUTHENTICATE " + MechanismName(*chosen);
    if (initialResponse)
        command += ' ' + response;
    // Cleared before the command goes out, so that a report from before the sign-in no longer
    // counts: servers may list other capabilities afterwards.
    d->capabilitiesReported = false;

    bool replied = d->connection->Send(command + "\r\n");
    bool completed = false; // the completion came before the response could be sent
    if (replied && !initialResponse) {
        const std::optional<bool> goAhead = co_await AwaitGoAhead(tag);
        replied = goAhead.has_value();
        // An empty optional equals neither true nor false, so a lost connection sets replied to
        // false and leaves completed false too.
        completed = goAhead == false;
        if (goAhead == true)
            replied = d->connection->Send(response + "\r\n");
    }
    QByteArray challenge;
    // After an early completion nothing more is due for this tag, and another read would only run
    // into its deadline.
    if (replied && !completed)
        replied = co_await ReadSaslReply(tag, ErrorAnswer(*chosen), &challenge);
    if (!replied) {
        NoteLoss();
        co_return;
    }
    ParseStatus();
    d->authenticated = d->status == StatusOk;
    if (!d->authenticated) {
        QString text = tr("The server refused the access token: %1")
                           .arg(ImapResponse::HumanText(d->replyLines.last().text));
        if (const QString status = ChallengeStatus(challenge); !status.isEmpty())
            text += QStringLiteral(" (%1)").arg(status);
        d->SetError(SessionError::TokenRejected, text);
        qCInfo(lcImap).noquote() << d->LogName() << MechanismName(*chosen) << "refused:" << text;
        co_return;
    }
    qCInfo(lcImap).noquote() << d->LogName() << MechanismName(*chosen) << "accepted";
    co_await LearnCapabilitiesAfterLogin();
}

// Reads up to the tagged completion and returns true for a refusal as well as for success; the
// caller tells them apart by the status. `challenge` stays as it was when the server sends none.
QCoro::Task<bool> CImapSession::ReadSaslReply(QByteArray tag, QByteArray errorAnswer,
                                              QByteArray* challenge) {
    // One deadline covers the whole exchange, so untagged lines or challenges do not extend it.
    const QDeadlineTimer deadline(ImapLimits::Current().reply);
    bool answered = false;
    for (;;) {
        const auto response =
            co_await ReadResponse(deadline, tr("The server did not answer in time"));
        if (!response)
            co_return false;
        if (ImapResponse::IsContinuation(response->text)) {
            // The first challenge explains the failure; a further one is not in the
            // mechanism, and the exchange is cancelled.
            if (!answered)
                *challenge = QByteArray::fromBase64(response->text.mid(2).trimmed());
            // The first answer is a bare line for XOAUTH2 and "AQ==" for OAUTHBEARER. Reading goes
            // on after either answer, as the tagged completion is still owed.
            if (!d->connection->Send((answered ? QByteArray("*") : errorAnswer) + "\r\n"))
                co_return false;
            answered = true;
            continue;
        }
        TakeResponse(*response);
        // Tested before the completion, so a connection that has closed by now counts as lost even
        // if this line carried the tag.
        if (!d->connection->IsOpen())
            co_return false;
        if (ImapResponse::IsCompletionOf(response->text, tag))
            co_return true;
    }
}
