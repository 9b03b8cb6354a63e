/*
 * Shows and edits how a mailbox is reached: account, server, encryption, trusted certificate and
 * IDLE. A table pairs page members with CMailConfig fields, and Fill and Collect copy along it,
 * while DoDataExchange moves the same members to and from the controls. Handlers for user edits
 * mark the page modified and the connection changed. The refresh token stays outside the table and
 * is handled by Fill and Collect themselves.
 */
#include "options/ServerPage.h"

#include "imap/ConnectionSecurity.h"
#include "options/CertificateDlg.h"
#include "options/PageValues.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Page = CMyPropertyPage1;
// The refresh token is not among them: only a sign-in on the page replaces it (Fill, Collect).
const CPageValue<Page> PageValueList[] = {
    Shows(&Page::m_nPort, &CMailConfig::Port),
    Shows(&Page::m_strPassword, &CMailConfig::Password),
    Shows(&Page::m_strServer, &CMailConfig::Server),
    Shows(&Page::m_strUsername, &CMailConfig::Username),
    Shows(&Page::m_strMailBoxName, &CMailConfig::MailBoxName),
    Shows(&Page::m_nEncryption, &CMailConfig::Encryption),
    Shows(&Page::m_strTrustedCertificate, &CMailConfig::TrustedCertificate),
    Shows(&Page::m_bUseIdle, &CMailConfig::UseIdle),
    Shows(&Page::m_nAuthentication, &CMailConfig::Authentication),
    Shows(&Page::m_nOAuthProvider, &CMailConfig::OAuthProvider),
    Shows(&Page::m_strOAuthAuthorizationUrl, &CMailConfig::OAuthAuthorizationUrl),
    Shows(&Page::m_strOAuthTokenUrl, &CMailConfig::OAuthTokenUrl),
    Shows(&Page::m_strOAuthScopes, &CMailConfig::OAuthScopes),
    Shows(&Page::m_strOAuthClientId, &CMailConfig::OAuthClientId),
    Shows(&Page::m_strOAuthClientSecret, &CMailConfig::OAuthClientSecret),
    Shows(&Page::m_strTokenCommand, &CMailConfig::TokenCommand),
    Shows(&Page::m_strMoreMailBoxNames, &CMailConfig::MoreMailBoxNames),
};
} // namespace

// Form rows appear in the order they are added, so the calls that build the folder and sign-in
// controls stand where their rows belong.
CMyPropertyPage1::CMyPropertyPage1(CSettingsStore& store)
    : CPropertyPage(tr("Server Information")), m_store(store) {
    // Created in tab order.
    m_editUsername = Named("username", new QLineEdit(this));
    m_editPassword = Named("password", new QLineEdit(this));
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_editServer = Named("server", new QLineEdit(this));
    m_editPort = Named("port", new QLineEdit(this));
    m_editPort->setMaximumWidth(80);
    m_editMailBox = Named("mailbox", new QLineEdit(this));
    // The entries in the order of the Encryption values: the index is the stored value.
    m_cbEncryption = Named("encryption", new QComboBox(this));
    // A new entry belongs at the end: one put in between would shift the later indexes and give
    // values already stored another meaning.
    m_cbEncryption->addItems({tr("Automatic"), tr("SSL/TLS"), tr("STARTTLS"), tr("None")});
    m_cbEncryption->setToolTip(tr("Automatic: SSL/TLS on port 993, STARTTLS on every other port.\n"
                                  "None sends your password across the network unencrypted."));
    // Read-only because it shows a formatted text; the member keeps the fingerprint itself, and
    // DoDataExchange does not read this field back.
    m_editCertificate = Named("certificate", new QLineEdit(this));
    m_editCertificate->setReadOnly(true);
    m_editCertificate->setPlaceholderText(tr("None"));
    m_btnForget = Named("forget", new QPushButton(tr("&Forget"), this));
    m_chkUseIdle = Named("useIdle", new QCheckBox(tr("Use IDLE"), this));
    m_chkUseIdle->setToolTip(
        tr("Let the server announce new mail at once where it can, between polls."));

    auto* certificate = new QHBoxLayout;
    certificate->addWidget(m_editCertificate, 1);
    certificate->addWidget(m_btnForget);
    auto* form = new QFormLayout;
    form->addRow(tr("Username:"), m_editUsername);
    form->addRow(tr("Password:"), m_editPassword);
    form->addRow(tr("IMAP Server:"), m_editServer);
    form->addRow(tr("Port:"), m_editPort);
    form->addRow(tr("Mail Box:"), m_editMailBox);
    BuildFolderControls(form);
    form->addRow(tr("Encryption:"), m_cbEncryption);
    auto* certificateLabel = new QLabel(tr("Trusted certificate:"), this);
    certificateLabel->setBuddy(m_editCertificate);
    form->addRow(certificateLabel, certificate);
    form->addRow(QString(), m_chkUseIdle);
    BuildSignInControls(form);
    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addStretch();

    // textEdited, activated and clicked come from the user's actions only, not from setText,
    // setCurrentIndex or setChecked. Filling the controls therefore does not mark the page
    // modified, as textChanged or toggled would.
    for (QLineEdit* edit :
         {m_editUsername, m_editPassword, m_editServer, m_editPort, m_editMailBox})
        connect(edit, &QLineEdit::textEdited, this, &CMyPropertyPage1::OnChangeServerInfo);
    connect(m_cbEncryption, &QComboBox::activated, this, &CMyPropertyPage1::OnEncryptionChosen);
    connect(m_btnForget, &QPushButton::clicked, this, &CMyPropertyPage1::OnForgetCertificate);
    connect(m_chkUseIdle, &QCheckBox::clicked, this, &CMyPropertyPage1::OnChangeServerInfo);
}

// The port is the one number among the fields listed here. If it is refused, the password has
// already been taken into its member, while the server, username and the fields after them keep
// their old values.
void CMyPropertyPage1::DoDataExchange(CDataExchange& dx) {
    dx.Text(m_editPassword, m_strPassword);
    dx.Integer(m_editPort, m_nPort, tr("Port"));
    dx.Text(m_editServer, m_strServer);
    dx.Text(m_editUsername, m_strUsername);
    dx.Text(m_editMailBox, m_strMailBoxName);
    dx.Choice(m_cbEncryption, m_nEncryption);
    dx.Check(m_chkUseIdle, m_bUseIdle);
    ExchangeSignIn(dx);
    if (!dx.IsSaving())
        ShowChosenFolders();
    if (!dx.IsSaving()) {
        // Taken from the box and not from m_nEncryption, because Choice shows the first entry for
        // an index it does not have: a stored 7 shows as 0, and 0 is then what a later choice is
        // compared with.
        m_nShownEncryption = m_cbEncryption->currentIndex();
        ShowTrustedCertificate();
    }
}

// For edits that alter how the server is reached. A new choice of further folders calls
// SetModified alone and leaves m_bConnectionChanged as it is.
void CMyPropertyPage1::OnChangeServerInfo() {
    SetModified(true);
    m_bConnectionChanged = 1;
}

// While the question is open the box already shows the new entry, but m_nShownEncryption still
// holds the last accepted one. Going from STARTTLS (2) to None and answering No therefore puts the
// box back to 2, with nothing marked as changed.
QCoro::Task<> CMyPropertyPage1::OnEncryptionChosen(int index) {
    // activated also fires when the entry already shown is picked again; that is no change.
    if (index == m_nShownEncryption)
        co_return;
    if (index == int(Encryption::None)) {
        QPointer<CMyPropertyPage1> self(this);
        const QMessageBox::StandardButton answer = co_await ShowMessageBox(
            this,
            tr("Without encryption your password crosses the network unencrypted, "
               "where others can read it.\nConnect without encryption?"),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No);
        // The page may have been destroyed while the question was open, so no member is touched
        // before this check.
        if (!self)
            co_return;
        if (answer != QMessageBox::Yes) {
            // Setting the index in code does not emit activated, so this does not start the
            // handler again.
            m_cbEncryption->setCurrentIndex(m_nShownEncryption);
            co_return;
        }
    }
    m_nShownEncryption = index;
    OnChangeServerInfo();
}

// Clears only the page's member; the stored certificate stays until the pages are saved.
void CMyPropertyPage1::OnForgetCertificate() {
    m_strTrustedCertificate.clear();
    ShowTrustedCertificate();
    OnChangeServerInfo();
}

// Called after each change of the fingerprint, so that the text, the tooltip and the Forget button
// agree: the button is enabled only while there is a fingerprint to forget.
void CMyPropertyPage1::ShowTrustedCertificate() {
    m_editCertificate->setText(FormatFingerprint(m_strTrustedCertificate));
    m_editCertificate->setToolTip(m_editCertificate->text());
    m_editCertificate->setCursorPosition(0);
    m_btnForget->setEnabled(!m_strTrustedCertificate.isEmpty());
}

void CMyPropertyPage1::Fill(const CMailConfig& config, const CAppSettings& settings) {
    FillValues<Page>(*this, PageValueList, config, settings);
    // Kept so that ShownConfig can read the stored configuration again when the folder picker
    // needs a complete one.
    m_strSection = config.Section;
    // Only a sign-in here replaces the stored refresh token: the program may have replaced it
    // with a newer one meanwhile.
    m_strOAuthRefreshToken.clear();
    // The token itself is not kept, only the fact that one is stored, so the page can tell a
    // signed-in account without holding its token.
    m_bSignedIn = !config.OAuthRefreshToken.isEmpty();
}

// The token handed over is empty unless one was obtained since the last Fill. A caller that needs
// the stored one has to save it beforehand, as ShownConfig does.
void CMyPropertyPage1::Collect(CMailConfig& config, CAppSettings& settings) const {
    CollectValues<Page>(*this, PageValueList, config, settings);
    config.OAuthRefreshToken = m_strOAuthRefreshToken;
}
