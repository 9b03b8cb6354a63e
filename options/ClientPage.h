#pragma once

#include "options/PropertyPage.h"

class QLineEdit;
class QPushButton;

// The E-Mail Client page: the mail client program, its working directory and the title of
// its main window. Everything here applies to all configurations.
class MyPropertyPage3 : public CPropertyPage {
    Q_OBJECT
public:
    MyPropertyPage3();

    QPushButton* m_btnBrowseClient = nullptr;
    QString m_strMailClientWindowName;
    QString m_strMailClient;
    QString m_strMailClientWorkingDirectory;

    void Fill(const CMailConfig& config, const CAppSettings& settings) override;
    void Collect(CMailConfig& config, CAppSettings& settings) const override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnChangeOption();
    void OnBrowseMailClient();

    QLineEdit* m_editMailClient = nullptr;
    QLineEdit* m_editWorkingDirectory = nullptr;
    QLineEdit* m_editWindowName = nullptr;
};
