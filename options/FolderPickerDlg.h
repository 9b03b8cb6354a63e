#pragma once

#include "config/MailConfig.h"
#include "imap/ImapSession.h"

#include <QCoroTask>
#include <QDialog>

class CSettingsStore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The folder picker: the further folders a configuration watches besides its Mail Box, ticked
// in a tree of the account's folders as the server lists them (in their hierarchy, whatever its
// delimiter; Junk, Trash, Sent and Drafts only on request), or typed by name. It lists them on
// a connection of its own with the values it was given, in the background and within a time
// limit; a certificate that fails verification is asked about on the way.
class CFolderPickerDlg : public QDialog {
    Q_OBJECT
public:
    // config: the server page's values, its further folders those chosen so far.
    CFolderPickerDlg(CSettingsStore& store, CMailConfig config, QWidget* parent = nullptr);

    // The further folders ticked: those chosen before first, in their order, then the others in
    // the tree's order.
    QStringList Folders() const;
    // Lists the account's folders; resumes when the listing has ended. The listing ends by
    // itself within its time limit, so a picker closed meanwhile leaves nothing waiting: the
    // listing then touches nothing of it.
    QCoro::Task<> ListFolders();

signals:
    // The user trusted the server's certificate on the way: the configuration is to keep it.
    void certificateTrusted(const QString& fingerprint);
    // The provider replaced the refresh token while signing in: the old one is spent.
    void refreshTokenReplaced(const QString& refreshToken);

private:
    void ShowFolders();
    QTreeWidgetItem* FolderItem(const QString& name, QChar delimiter);
    void OnAddFolder();

    CSettingsStore& m_store;
    CMailConfig m_config;
    QStringList m_chosen; // the folders ticked when the tree was last filled
    QList<ImapFolder> m_listedFolders;
    bool m_bListing = false;

    QLabel* m_lblIntro = nullptr;
    QTreeWidget* m_treeFolders = nullptr;
    QLineEdit* m_editFolder = nullptr;
    QPushButton* m_btnAddFolder = nullptr;
    QCheckBox* m_chkAllFolders = nullptr;
    QPushButton* m_btnListFolders = nullptr;
    QLabel* m_lblState = nullptr;
};
