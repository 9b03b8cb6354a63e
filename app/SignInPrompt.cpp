// A lapsed OAuth 2.0 sign-in: a box that does not wait, and the sign-in in the browser.
#include "app/NotifierDlg.h"

#include "config/StoredValues.h"
#include "oauth/OAuthClient.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <QPointer>
#include <QPushButton>

namespace {
using namespace std::chrono_literals;
// The user may need a while to find the password of the provider's page.
constexpr auto signInTimeLimit = 10min;
} // namespace

// Shows the box and returns at once; the answer arrives through the finished signal. m_signInAsked
// holds each slot to one box or one running sign-in, however often this is called.
void CNotifierDlg::AskToSignInAgain(int slot) {
    if (m_signInAsked[slot])
        return;
    m_signInAsked[slot] = true;
    const CMailConfig& config = m_slots[slot]->Config();
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Kerbo"),
        QStringLiteral("The sign-in of \"%1\" no longer works (%2).\nSign in again in your "
                       "browser to go on watching this mailbox.")
            .arg(config.Name(), m_slots[slot]->LoginProblem()),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("signInBox"));
    box->setProperty("slot", slot);
    QPushButton* signIn = box->addButton(QStringLiteral("&Sign In..."), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Close);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the box clears the flag, so a later call asks again. Choosing to sign in leaves it
    // set until SignInAgain has its result, so no second box appears meanwhile.
    connect(box, &QMessageBox::finished, this, [this, box, signIn, slot] {
        if (box->clickedButton() == signIn)
            SignInAgain(slot);
        else
            m_signInAsked[slot] = false;
    });
    box->show();
}

QCoro::Task<> CNotifierDlg::SignInAgain(int slot) {
    QPointer<CNotifierDlg> self(this);
    // A copy, since configurations may be reloaded while the browser sign-in is awaited.
    const CMailConfig config = m_slots[slot]->Config();
    const OAuthGrant grant = co_await SignInWithBrowser(
        OAuthSettingsOf(config), [](const QUrl& url) { Desktop().OpenUrl(url); }, signInTimeLimit);
    // The window may be gone after a wait of minutes, so no member is touched before this test.
    if (!self)
        co_return;
    m_signInAsked[slot] = false;
    // Storing is tried only after a successful grant, so a grant that succeeded in this branch
    // means the token could not be stored.
    if (!grant.Succeeded() || !StoreRefreshToken(m_store, config.Name(), grant.refreshToken)) {
        co_await ShowMessageBox(this,
                                QStringLiteral("The sign-in of \"%1\" did not succeed: %2")
                                    .arg(config.Name(), grant.Succeeded()
                                                            ? QStringLiteral("it could not be "
                                                                             "stored.")
                                                            : grant.error),
                                QMessageBox::Warning);
        co_return;
    }
    // The next poll connects again and signs in with the new refresh token.
    LoadConfigurations();
    // PollCycle connects only slots without a connection, so the old one has to go.
    m_slots[slot]->DropConnection();
}
