#pragma once

#include "options/PropertyPage.h"

#include <QCoroTask>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The Server Information page: login, mailbox and connection security of one configuration.
// Any change the user makes here is a connection change, which open connections do not see.
class CMyPropertyPage1 : public CPropertyPage {
    Q_OBJECT
public:
    CMyPropertyPage1();

    QString m_strPassword;
    int m_nPort = 0;
    QString m_strServer;
    QString m_strUsername;
    QString m_strMailBoxName;
    int m_bConnectionChanged = 0;
    int m_nEncryption = 0;           // an Encryption value, as stored in "Encryption"
    QString m_strTrustedCertificate; // SHA-256 fingerprint in hex, or empty
    int m_bUseIdle = 1;              // as stored in "UseIdle"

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
};
