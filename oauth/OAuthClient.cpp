/*
 * Gets OAuth access tokens in two ways, by a browser sign-in or from a stored refresh token. Both
 * check the settings first and end in RequestToken, which posts a form to the token endpoint under
 * a size and time limit and turns the answer into an OAuthGrant. The sign-in adds a step before
 * that: it listens on the loopback address, sends the browser to the provider and waits for the
 * code. Failures come back as a grant whose error text is set, never as a partly filled one.
 */
#include "oauth/OAuthClient.h"

#include "config/MailConfig.h"
#include "oauth/LoopbackRedirect.h"
#include "oauth/OAuthLogging.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// A token that comes without a lifetime is taken to last this long.
constexpr qint64 defaultLifetimeSeconds = 3600;

QByteArray Base64Url(const QByteArray& bytes) {
    // The result goes into URLs and forms, so it avoids '+', '/' and the '=' padding: 32 bytes
    // give 43 characters, 16 bytes give 22.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Random bytes from the system's secure source, in base64url.
QByteArray RandomText(int byteCount) {
    QByteArray bytes(byteCount, Qt::Uninitialized);
    // bounded(256) yields 0 to 255, so every byte value is equally likely. The array starts
    // uninitialized and each byte must be written here.
    for (char& byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return Base64Url(bytes);
}

bool IsLoopbackHost(const QString& host) {
    return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost") ||
           host == QStringLiteral("::1");
}

// Only https carries secrets off this machine.
bool IsSafeEndpoint(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme() == QStringLiteral("https") ||
           (url.scheme() == QStringLiteral("http") && IsLoopbackHost(url.host()));
}

QByteArray FormBody(const QList<std::pair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // An empty value drops the whole field, which is how a client without a secret sends no
        // client_secret at all.
        if (value.isEmpty())
            continue;
        if (!body.isEmpty())
            body += '&';
        // Percent-encoding keeps a '&', '=' or '+' inside a code or secret from being read as form
        // syntax; '+' would otherwise arrive as a space.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The error must not be empty, because OAuthGrant::Succeeded() takes an empty one for success.
OAuthGrant Failure(const QString& error, bool signInNeeded = false) {
    OAuthGrant grant;
    grant.error = error;
    grant.signInNeeded = signInNeeded;
    return grant;
}

// Reads the token endpoint's answer (RFC 6749 sections 5.1 and 5.2).
OAuthGrant GrantFrom(QNetworkReply& reply) {
    // A body that is not a JSON object gives an empty object here, so the lookups below find empty
    // values and the answer ends as a failure.
    const QJsonObject json = QJsonDocument::fromJson(reply.readAll()).object();
    const int httpStatus = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString error = json.value(QStringLiteral("error")).toString();
    // Looked at before the network error: Qt reports an HTTP 400 as an error too, yet its body
    // holds the provider's reason. With "invalid_grant" and the description "Token revoked" the
    // user reads "The provider refused: invalid_grant: Token revoked", and signInNeeded is set.
    // Other error codes leave it false, since a new sign-in is not known to help. The provider's
    // text has no bound of its own, so the message is cut at 300 characters.
    if (!error.isEmpty()) {
        const QString description = json.value(QStringLiteral("error_description")).toString();
        return Failure(QCoreApplication::translate("OAuthClient", "The provider refused: %1")
                           .arg(description.isEmpty() ? error : error + ": " + description)
                           .left(300),
                       error == QStringLiteral("invalid_grant"));
    }
    // Status 0 means that no HTTP answer came, as when the connection fails. An HTTP error with a
    // status goes on to the check below, which names that status.
    if (reply.error() != QNetworkReply::NoError && httpStatus == 0)
        return Failure(
            QCoreApplication::translate("OAuthClient", "The provider could not be reached: %1")
                .arg(reply.errorString()));
    OAuthGrant grant;
    grant.accessToken = json.value(QStringLiteral("access_token")).toString();
    grant.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    // A redirect ends here too, as RequestToken does not follow it: a 302 is reported as an answer
    // without a token.
    if (httpStatus != 200 || grant.accessToken.isEmpty())
        return Failure(QCoreApplication::translate(
                           "OAuthClient", "The provider's answer holds no access token (HTTP %1)")
                           .arg(httpStatus));
    // Going through a variant accepts both 3600 and "3600". A missing or unreadable lifetime
    // becomes 0 and gets the default, as does a negative one.
    const qint64 lifetime = json.value(QStringLiteral("expires_in")).toVariant().toLongLong();
    grant.expiresAt =
        QDateTime::currentDateTimeUtc().addSecs(lifetime > 0 ? lifetime : defaultLifetimeSeconds);
    return grant;
}

using FormFields = QList<std::pair<QString, QString>>;

QUrl AuthorizationUrl(const OAuthClientSettings& settings, const QString& redirectUri,
                      const QString& state, const QString& challenge) {
    QUrl url(settings.authorizationUrl);
    // Starts from the query already in the configured address, so parameters the user put there
    // are kept and these are added after them.
    QUrlQuery query(url);
    const FormFields parameters{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), settings.clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("scope"), settings.scopes},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    // QUrlQuery expects values already encoded; a raw '+' would be left as it is and could be read
    // as a space.
    for (const auto& [name, value] : parameters)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

FormFields CodeExchangeFields(const QString& code, const QString& redirectUri,
                              const QString& verifier) {
    return {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("code"), code},
            {QStringLiteral("redirect_uri"), redirectUri},
            {QStringLiteral("code_verifier"), verifier}};
}

FormFields RefreshFields(const QString& refreshToken) {
    return {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), refreshToken}};
}

// An answer over the size limit, or not finished in time, is cut off.
struct AnswerLimit {
    bool tooLarge = false;
    bool tooLate = false;

    AnswerLimit(QNetworkReply& reply, const TokenEndpointLimits& limits) {
        // Qt reads no more than this ahead; a full buffer is an answer too large.
        reply.setReadBufferSize(limits.maxAnswerSize + 1);
        // Nothing reads the reply before it finishes, so bytesAvailable() is the size so far. The
        // one spare byte in the buffer tells an answer of exactly 262144 bytes, which passes, from
        // a longer one. The exchange queues the abort only once. The lambdas hold this object's
        // address, so it must stay in place while the reply can signal.
        QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [this, &reply, limits] {
            if (reply.bytesAvailable() > limits.maxAnswerSize && !std::exchange(tooLarge, true))
                CutOff(reply);
        });
        // Runs from the request's start and is never stopped; with the reply as its context, it
        // lapses when the reply is deleted.
        QTimer::singleShot(limits.timeLimit, &reply, [this, &reply] {
            tooLate = true;
            CutOff(reply);
        });
    }
    // Out of the reply's own signals, which must not end it.
    static void CutOff(QNetworkReply& reply) {
        // abort() makes the reply finish, which wakes the wait in RequestToken. A queued call is
        // dropped if the reply is gone by then.
        QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
};

// Takes the settings by reference across a suspension, so the caller must keep them alive; both
// callers await it with settings held in their own coroutine frame.
QCoro::Task<OAuthGrant> RequestToken(const OAuthClientSettings& settings,
                                     QList<std::pair<QString, QString>> fields,
                                     TokenEndpointLimits limits) {
    fields.append({QStringLiteral("client_id"), settings.clientId});
    fields.append({QStringLiteral("client_secret"), settings.clientSecret});
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(settings.tokenUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    // Redirects could carry the code or the refresh token somewhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Declared after the manager and before the limit, so the limit goes first, then the reply,
    // then the manager.
    std::unique_ptr<QNetworkReply> reply(network.post(request, FormBody(fields)));
    AnswerLimit limit(*reply, limits);
    co_await qCoro(reply.get()).waitForFinished();
    const QString endpoint = request.url().host();
    OAuthGrant grant;
    // The flags come before the reply's content: a cut-off reply would otherwise pass for a
    // network failure or a broken answer. Size wins if both are set.
    if (limit.tooLarge)
        grant = Failure(QCoreApplication::translate(
                            "OAuthClient",
                            "The token endpoint %1 sent an answer larger than %L2 KiB; it was not "
                            "read.")
                            .arg(endpoint)
                            .arg(limits.maxAnswerSize / 1024));
    else if (limit.tooLate)
        grant =
            Failure(QCoreApplication::translate(
                        "OAuthClient", "The token endpoint %1 did not answer within %L2 seconds.")
                        .arg(endpoint)
                        .arg(std::chrono::duration<double>(limits.timeLimit).count()));
    else
        grant = GrantFrom(*reply);
    if (grant.error.isEmpty())
        qCInfo(lcOAuth).noquote() << endpoint << "gave an access token valid until"
                                  << grant.expiresAt.toString(Qt::ISODate)
                                  << (grant.refreshToken.isEmpty() ? "" : "and a refresh token");
    else
        qCInfo(lcOAuth).noquote() << endpoint << "gave no access token:" << grant.error;
    co_return grant;
}

} // namespace

OAuthClientSettings OAuthSettingsOf(const CMailConfig& config) {
    // The order must follow the fields of OAuthClientSettings. All are strings, so a swapped pair
    // would still compile.
    return {config.OAuthAuthorizationUrl, config.OAuthTokenUrl, config.OAuthScopes,
            config.OAuthClientId, config.OAuthClientSecret};
}

QString OAuthSettingsProblem(const OAuthClientSettings& settings) {
    if (settings.clientId.isEmpty())
        return QCoreApplication::translate("OAuthClient",
                                           "No client id is set for the OAuth 2.0 sign-in.");
    if (!IsSafeEndpoint(settings.authorizationUrl) || !IsSafeEndpoint(settings.tokenUrl))
        return QCoreApplication::translate("OAuthClient",
                                           "The OAuth 2.0 endpoints must be https addresses.");
    return {};
}

QCoro::Task<OAuthGrant> SignInWithBrowser(OAuthClientSettings settings,
                                          std::function<void(const QUrl&)> openBrowser,
                                          std::chrono::milliseconds timeLimit,
                                          TokenEndpointLimits limits) {
    if (const QString problem = OAuthSettingsProblem(settings); !problem.isEmpty())
        co_return Failure(problem);
    CLoopbackRedirect redirect;
    // Listening comes first because the system picks the port, and RedirectUri() needs it.
    if (!redirect.Listen())
        co_return Failure(QCoreApplication::translate(
            "OAuthClient", "Kerbo could not listen for the browser's answer."));
    const QString verifier = QString::fromLatin1(RandomText(32));
    // The hash is taken over the verifier's text, not the random bytes behind it, as the provider
    // computes it from the text it receives. The browser carries only the challenge; the verifier
    // goes straight to the token endpoint.
    const QString challenge = QString::fromLatin1(
        Base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    const QString state = QString::fromLatin1(RandomText(16));
    // Kept in one string because the exchange must repeat the redirect URI the authorization
    // request named.
    const QString redirectUri = redirect.RedirectUri().toString();

    const QUrl authorization = AuthorizationUrl(settings, redirectUri, state, challenge);
    openBrowser(authorization);

    const CLoopbackRedirect::Outcome outcome = co_await redirect.WaitForCode(state, timeLimit);
    if (outcome.code.isEmpty())
        co_return Failure(outcome.error);
    co_return co_await RequestToken(
        settings, CodeExchangeFields(outcome.code, redirectUri, verifier), limits);
}

QCoro::Task<OAuthGrant> RefreshAccessToken(OAuthClientSettings settings, QString refreshToken,
                                           TokenEndpointLimits limits) {
    if (const QString problem = OAuthSettingsProblem(settings); !problem.isEmpty())
        co_return Failure(problem);
    // Checked after the settings, whose problems a new sign-in would not cure. Without a refresh
    // token nothing is sent, and signInNeeded tells the caller to start the browser sign-in.
    if (refreshToken.isEmpty())
        co_return Failure(QCoreApplication::translate("OAuthClient", "Not signed in yet."), true);
    co_return co_await RequestToken(settings, RefreshFields(refreshToken), limits);
}
