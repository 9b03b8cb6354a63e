#pragma once

#include "options/PropertyPage.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QTimeEdit;
class QPushButton;

// The Notification Options page: the poll interval (the same for all configurations), what
// happens on new mail, the tray icon files, and, program-wide, whether the tray icon shows the
// unread count, the quiet hours, whether Kerbo starts at login and whether it writes a protocol
// log.
class CMyPropertyPage2 : public CPropertyPage {
    Q_OBJECT
public:
    CMyPropertyPage2();

    int m_bBeep = 0;
    int m_nQueryTime = 0;
    int m_bFlashWindow = 0;
    int m_bPlaySound = 0;
    QString m_strSoundFilename;
    int m_bRunMailClient = 0;
    int m_bDisplayMBox = 0;
    int m_bDesktopNotification = 0;
    int m_bMailClientForeground = 0;
    int m_bShowMailHeaders = 0;
    QString m_strNewMailIconFilename;
    QString m_strNoMailIconFilename;
    int m_bUnreadCountOnIcon = 0;
    int m_bQuietHours = 0;
    QString m_strQuietFrom;
    QString m_strQuietTo;
    int m_nQuietDays = 0; // bit 0 Monday ... bit 6 Sunday
    int m_bAutostart = 0;
    int m_bProtocolLog = 0;
    QPushButton* m_btnBrowseSound = nullptr;

    void Fill(const CMailConfig& config, const CAppSettings& settings) override;
    void Collect(CMailConfig& config, CAppSettings& settings) const override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnChangeOption();
    QLayout* MakeQuietHours();
    void EnableQuietHours();
    void OnBrowseSound();
    void OnBrowseNewMailIcon();
    void OnBrowseNoMailIcon();

    QLineEdit* m_editQueryTime = nullptr;
    QCheckBox* m_chkBeep = nullptr;
    QCheckBox* m_chkFlashWindow = nullptr;
    QCheckBox* m_chkPlaySound = nullptr;
    QLineEdit* m_editSoundFilename = nullptr;
    QCheckBox* m_chkRunMailClient = nullptr;
    QCheckBox* m_chkMailClientForeground = nullptr;
    QCheckBox* m_chkDisplayMBox = nullptr;
    QCheckBox* m_chkDesktopNotification = nullptr;
    QCheckBox* m_chkShowMailHeaders = nullptr;
    QLineEdit* m_editNewMailIcon = nullptr;
    QLineEdit* m_editNoMailIcon = nullptr;
    QPushButton* m_btnBrowseNewMailIcon = nullptr;
    QPushButton* m_btnBrowseNoMailIcon = nullptr;
    QCheckBox* m_chkUnreadCountOnIcon = nullptr;
    QCheckBox* m_chkQuietHours = nullptr;
    QTimeEdit* m_editQuietFrom = nullptr;
    QTimeEdit* m_editQuietTo = nullptr;
    QList<QAbstractButton*> m_quietDays; // Monday first
    QCheckBox* m_chkAutostart = nullptr;
    QCheckBox* m_chkProtocolLog = nullptr;
};
