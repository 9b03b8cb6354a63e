// A lapsed OAuth 2.0 sign-in: the question, and the sign-in in the browser it leads to.
#include "engine/MailboxTable.h"

#include "oauth/OAuthClient.h"

namespace {
using namespace std::chrono_literals;
// The user may need a while to find the password of the provider's page.
constexpr auto signInTimeLimit = 10min;
} // namespace

void CMailboxTable::AskToSignInAgain(int slot) {
    if (m_signInAsked.test(size_t(slot)))
        return;
    m_signInAsked.set(size_t(slot));
    m_tasks.Start(OfferSignIn(slot));
}

QCoro::Task<> CMailboxTable::OfferSignIn(int slot) {
    const CMailConfig config = Config(slot);
    const bool wanted = co_await m_user.AskToSignInAgain(slot, m_slots[slot]->LoginProblem());
    // Past the question the browser's sign-in runs; the program may end meanwhile.
    std::optional<OAuthGrant> grant;
    if (wanted && !m_bClosing) {
        grant = co_await m_tasks.UnlessClosed(SignInWithBrowser(
            OAuthSettingsOf(config), [this](const QUrl& url) { m_user.OpenSignInPage(url); },
            signInTimeLimit));
    }
    m_signInAsked.reset(size_t(slot));
    if (!grant)
        co_return;
    if (!grant->Succeeded() || !StoreRefreshToken(m_store, config.Name(), grant->refreshToken)) {
        co_await m_user.TellSignInFailed(slot, grant->Succeeded() ? tr("it could not be stored.")
                                                                  : grant->error);
        co_return;
    }
    // The next poll connects again and signs in with the new refresh token.
    LoadConfigurations();
    m_slots[slot]->DropConnection();
}
