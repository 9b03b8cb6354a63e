#pragma once

#include "config/PropertyPage.h"

class CDropDownComboBox;
class CSettingsStore;
class QPushButton;

// The first page of the options sheet: lists the stored configurations, loads the chosen
// one into all pages, saves the pages under a name (which creates a configuration), deletes
// configurations and picks the one the main window selects at start. It is the only page
// that reads the store.
class CMyConfigPropertyPage : public CPropertyPage {
    Q_OBJECT
public:
    explicit CMyConfigPropertyPage(CSettingsStore& store);

    QString m_strDefaultConfiguration; // empty until the default box is used or Save pressed

    // The configuration last loaded, relayed by the sheet to the other pages.
    QString m_strServer;
    QString m_strUsername;
    QString m_strPassword; // plain
    QString m_strSoundFilename;
    QString m_strMailClient;
    QString m_strMailClientWindowName;
    QString m_strMailClientWorkingDirectory;
    QString m_strMailBoxName;
    QString m_strNewMailIconFilename;
    QString m_strNoMailIconFilename;
    int m_nPort = 0;
    int m_nQueryTime = 0;
    int m_bBeep = 0;
    int m_bFlashWindow = 0;
    int m_bPlaySound = 0;
    int m_bRunMailClient = 0;
    int m_bDisplayMBox = 0;
    int m_bMailClientForeground = 0;
    int m_nEncryption = 0;
    QString m_strTrustedCertificate;
    int m_bUseIdle = 1;

    CDropDownComboBox* m_cbDefaultConfiguration = nullptr;
    CDropDownComboBox* m_cbConfiguration = nullptr;

    // The text shown in the name box.
    QString NameBoxText() const;
    // Empty when the name may be stored, else a message that names the rule it breaks.
    static QString NameRuleBroken(const QString& name);
    // For OK and Apply: false, after telling the user, when the name box holds a name that
    // cannot be stored.
    bool CheckNameBox();

    void OnSave();
    void OnDelete();
    void OnDropdownConfiguration();
    void OnCloseupConfiguration();
    void OnDropdownDefaultConfiguration();
    void OnCloseupDefaultConfiguration();

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange&) override {}

private:
    // Refills the list from the store; false (list untouched) without a Configurations key.
    bool FillList(CDropDownComboBox* box);
    void LoadSelectedConfiguration();
    void ChangeNumConfigs(int by);
    // Shows the rule the name breaks and returns false; true for a storable name.
    bool RefuseBrokenName(const QString& name, const QString& consequence);

    CSettingsStore& m_store;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnDelete = nullptr;
};
