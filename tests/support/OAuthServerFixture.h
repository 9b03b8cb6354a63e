#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

// The test's OAuth 2.0 provider (oauth-server.py) on 127.0.0.1, running while the fixture
// lives, and the program that plays the user's browser.
class OAuthServerFixture {
public:
    OAuthServerFixture();
    ~OAuthServerFixture();
    OAuthServerFixture(const OAuthServerFixture&) = delete;
    OAuthServerFixture& operator=(const OAuthServerFixture&) = delete;

    bool IsRunning() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    QString Url(const QString& path) const; // "http://127.0.0.1:<port>" + path

    // Follows the URL and its redirects in another process, as a browser would, and returns
    // at once. With `state`, the provider's redirect carries that state instead.
    void Browse(const QUrl& url, const QString& state = {});
    // Waits for the browser processes to end; the last one's output (status and page).
    QString WaitForBrowser();

    // The provider's handle: "revoke", "expire", or "lifetime" with its seconds.
    bool Control(const QString& action, int seconds = 0);
    // Grants handed out: "authorization_code", "refresh_token", "refused", "introspect".
    int Count(const QString& name);

private:
    QProcess m_server;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QProcess>> m_browsers;
};
