// The Server Information page's further folders: the ones chosen, and the picker that
// chooses them.
#include "options/ServerPage.h"

#include "config/StoredValues.h"
#include "options/FolderPickerDlg.h"

#include <QCoroSignal>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// The field is read-only and DoDataExchange does not read it back: the list changes through the
// picker, and the field is only a view of it.
void CMyPropertyPage1::BuildFolderControls(QFormLayout* form) {
    m_editFolders = Named("moreFolders", new QLineEdit(this));
    m_editFolders->setReadOnly(true);
    m_editFolders->setPlaceholderText(tr("None"));
    m_btnFolders = Named("chooseFolders", new QPushButton(tr("F&olders..."), this));
    m_btnFolders->setToolTip(tr("Choose more folders of this account to watch, on the same "
                                "connection."));
    auto* row = new QHBoxLayout;
    row->addWidget(m_editFolders, 1);
    row->addWidget(m_btnFolders);
    auto* label = new QLabel(tr("More folders:"), this);
    // A form row whose field is a layout gets no buddy by itself, so the label is tied to the
    // field here.
    label->setBuddy(m_editFolders);
    form->addRow(label, row);
    connect(m_btnFolders, &QPushButton::clicked, this, &CMyPropertyPage1::OnChooseFolders);
}

// A temporary CMailConfig is filled so that the splitting of the names stays with MoreMailBoxes
// and is not repeated here. The cursor goes to the start so that a long list shows its beginning.
void CMyPropertyPage1::ShowChosenFolders() {
    CMailConfig config;
    config.MailBoxName = m_strMailBoxName;
    config.MoreMailBoxNames = m_strMoreMailBoxNames;
    const QStringList folders = config.MoreMailBoxes();
    m_editFolders->setText(folders.join(QStringLiteral(", ")));
    m_editFolders->setToolTip(folders.join(QLatin1Char('\n')));
    m_editFolders->setCursorPosition(0);
}

// Starts from the stored configuration and lays the page's values over it, so settings this page
// does not show keep their stored values. With an empty section nothing is read and the defaults
// remain.
CMailConfig CMyPropertyPage1::ShownConfig() const {
    CMailConfig config;
    config.Section = m_strSection;
    if (!m_strSection.isEmpty())
        ReadMailConfig(m_store, config);
    // Collect overwrites the token with the page's own, which is empty unless a sign-in replaced
    // it. Stored "A" with an empty page token gives "A"; with "B" on the page it gives "B".
    const QString storedToken = config.OAuthRefreshToken;
    CAppSettings unused;
    Collect(config, unused);
    if (config.OAuthRefreshToken.isEmpty())
        config.OAuthRefreshToken = storedToken;
    return config;
}

// The typed values are read first, because ShownConfig works from the members. Page and picker may
// both be gone when the wait ends, so each is held by a QPointer and checked before use.
QCoro::Task<> CMyPropertyPage1::OnChooseFolders() {
    if (!UpdateData(true))
        co_return;
    QPointer<CMyPropertyPage1> self(this);
    QPointer<CFolderPickerDlg> picker = new CFolderPickerDlg(m_store, ShownConfig(), this);
    picker->setWindowModality(Qt::ApplicationModal);
    // A certificate accepted in the picker stays on the page even when the folder choice is then
    // cancelled.
    connect(picker, &CFolderPickerDlg::certificateTrusted, this, [this](const QString& trusted) {
        m_strTrustedCertificate = trusted;
        ShowTrustedCertificate();
        OnChangeServerInfo();
    });
    // Only a new refresh token is the page's to keep; one the program stored is stored.
    connect(picker, &CFolderPickerDlg::refreshTokenReplaced, this, [this](const QString& token) {
        m_strOAuthRefreshToken = token;
        m_bSignedIn = true;
        SetModified(true);
    });
    picker->show();
    picker->ListFolders();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    if (!self || !picker)
        co_return;
    // The folders are read before the dialog is given up, and it is given up before the result is
    // looked at, so Cancel does not leave it behind.
    const QStringList folders = picker->Folders();
    picker->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    const QString chosen = folders.join(QLatin1Char('\n'));
    // exchange stores the new list and returns the old one, so an unchanged choice ends here
    // without marking the page modified.
    if (chosen == std::exchange(m_strMoreMailBoxNames, chosen))
        co_return;
    ShowChosenFolders();
    SetModified(true);
}
