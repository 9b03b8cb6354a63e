#pragma once

#include "config/MailConfig.h"
#include "options/PropertyPage.h"

#include <QCoroTask>

class CSettingsStore;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Server Information page: login, mailbox and connection security of one configuration.
// Any change the user makes here is a connection change, which open connections do not see,
// but for the further folders, which they watch from the next check on. The folder picker
// lists the account's folders on a connection of its own, with the values the page shows.
class CMyPropertyPage1 : public CPropertyPage {
    Q_OBJECT
public:
    // The store the folder picker's sign-in reads the stored refresh token from and writes a
    // replaced one to.
    explicit CMyPropertyPage1(CSettingsStore& store);

    QString m_strPassword;
    int m_nPort = 0;
    QString m_strServer;
    QString m_strUsername;
    QString m_strMailBoxName;
    int m_bConnectionChanged = 0;
    int m_nEncryption = 0;           // an Encryption value, as stored in "Encryption"
    QString m_strTrustedCertificate; // SHA-256 fingerprint in hex, or empty
    int m_bUseIdle = 1;              // as stored in "UseIdle"
    // How the configuration signs in, as stored in "Authentication" (a SignInMethod), and
    // what OAuth 2.0 and the token command need; the refresh token comes from "Sign in...".
    int m_nAuthentication = 0;
    int m_nOAuthProvider = 0;
    QString m_strOAuthAuthorizationUrl;
    QString m_strOAuthTokenUrl;
    QString m_strOAuthScopes;
    QString m_strOAuthClientId;
    QString m_strOAuthClientSecret;
    QString m_strOAuthRefreshToken; // a new one from "Sign in...", else empty
    bool m_bSignedIn = false;       // a refresh token is stored or was obtained
    QString m_strTokenCommand;
    QString m_strMoreMailBoxNames; // the further folders, one a line, as stored

    bool IsConnectionChanged() const { return m_bConnectionChanged != 0; }

    void Fill(const CMailConfig& config, const CAppSettings& settings) override;
    void Collect(CMailConfig& config, CAppSettings& settings) const override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnChangeServerInfo();
    QCoro::Task<> OnEncryptionChosen(int index);
    void OnForgetCertificate();
    void ShowTrustedCertificate();
    // The sign-in method and its fields (ServerSignIn.cpp).
    void BuildSignInControls(QFormLayout* form);
    void ExchangeSignIn(CDataExchange& dx);
    void OnSignInMethodChosen(int index);
    void OnProviderChosen();
    QCoro::Task<> OnSignIn();
    void ShowSignInFields();
    // The further folders and their picker (ServerFolders.cpp).
    void BuildFolderControls(QFormLayout* form);
    void ShowChosenFolders();
    QCoro::Task<> OnChooseFolders();
    // The configuration as the page shows it, with what the page does not show as stored.
    CMailConfig ShownConfig() const;

    QLineEdit* m_editUsername = nullptr;
    QLineEdit* m_editPassword = nullptr;
    QLineEdit* m_editServer = nullptr;
    QLineEdit* m_editPort = nullptr;
    QLineEdit* m_editMailBox = nullptr;
    QComboBox* m_cbEncryption = nullptr;
    QLineEdit* m_editCertificate = nullptr;
    QPushButton* m_btnForget = nullptr;
    QCheckBox* m_chkUseIdle = nullptr;
    int m_nShownEncryption = 0; // the choice in the box before the user's latest pick
    QComboBox* m_cbAuthentication = nullptr;
    int m_nShownAuthentication = 0; // the method in the box before the user's latest pick
    QGroupBox* m_grpOAuth = nullptr;
    QComboBox* m_cbProvider = nullptr;
    QLineEdit* m_editAuthorizationUrl = nullptr;
    QLineEdit* m_editTokenUrl = nullptr;
    QLineEdit* m_editScopes = nullptr;
    QLineEdit* m_editClientId = nullptr;
    QLineEdit* m_editClientSecret = nullptr;
    QPushButton* m_btnSignIn = nullptr;
    QLabel* m_lblSignIn = nullptr;
    QGroupBox* m_grpTokenCommand = nullptr;
    QLineEdit* m_editTokenCommand = nullptr;
    QLineEdit* m_editFolders = nullptr;
    QPushButton* m_btnFolders = nullptr;

    CSettingsStore& m_store;
    QString m_strSection; // of the configuration the page shows
};
