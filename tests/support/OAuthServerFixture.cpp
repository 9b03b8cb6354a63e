/*
 * Runs a Python script as an OAuth provider in a child process and lets a test steer and question
 * it over HTTP. The constructor learns the port from the first line the server prints, and Url
 * builds the later addresses from it. Browse starts more processes of the same script; they stay
 * in m_browsers until WaitForBrowser collects them, which the destructor does before it kills the
 * server.
 */
#include "tests/support/OAuthServerFixture.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {
const QString script = QStringLiteral(KERBO_OAUTH_SERVER);

// Parameters come by value because the coroutine suspends, and a reference could outlive its
// argument. A network error gives an empty result.
QCoro::Task<QByteArray> Fetch(QUrl url, QByteArray postBody, bool post) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply> reply(post ? network.post(request, postBody)
                                              : network.get(request));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}
} // namespace

OAuthServerFixture::OAuthServerFixture() {
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("serve")});
    if (!m_server.waitForStarted(10000))
        return;
    // Ends with a full line, after 10 seconds without new data, or when the server exits. Without
    // a usable line the port becomes 0, which IsRunning reports as not running.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(10000)) {
    }
    m_port = m_server.readLine().trimmed().toUShort();
    if (m_port == 0)
        qWarning() << "the OAuth server did not start";
}

OAuthServerFixture::~OAuthServerFixture() {
    WaitForBrowser();
    m_server.kill();
    m_server.waitForFinished(5000);
}

QString OAuthServerFixture::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void OAuthServerFixture::Browse(const QUrl& url, const QString& state) {
    auto browser = std::make_unique<QProcess>();
    QStringList arguments{script, QStringLiteral("browse"), url.toString(QUrl::FullyEncoded)};
    if (!state.isEmpty())
        arguments.append(state);
    browser->start(QStringLiteral("/usr/bin/python3"), arguments);
    m_browsers.push_back(std::move(browser));
}

QString OAuthServerFixture::WaitForBrowser() {
    QString output;
    for (const auto& browser : m_browsers) {
        browser->waitForFinished(20000);
        output = QString::fromUtf8(browser->readAllStandardOutput()).trimmed();
    }
    m_browsers.clear();
    return output;
}

bool OAuthServerFixture::Control(const QString& action, int seconds) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("action"), action);
    form.addQueryItem(QStringLiteral("seconds"), QString::number(seconds));
    return QCoro::waitFor(Fetch(QUrl(Url("/control")), form.toString().toUtf8(), true)) == "{}";
}

int OAuthServerFixture::Count(const QString& name) {
    const QByteArray stats = QCoro::waitFor(Fetch(QUrl(Url("/stats")), {}, false));
    // An empty or unparsable answer gives an empty object, so a failed request yields -1 just like
    // an unknown name, distinct from a real count of 0.
    return QJsonDocument::fromJson(stats).object().value(name).toInt(-1);
}
