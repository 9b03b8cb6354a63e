// The Server Information page's folder picker: the further folders to watch, checked in a tree
// of the account's folders as the server lists them, or typed by name.
#include "options/ServerPage.h"

#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "engine/FolderListing.h"
#include "options/CertificateDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace {
using namespace std::chrono_literals;

constexpr auto ListTimeLimit = 30s;
constexpr int NameRole = Qt::UserRole; // the folder's full name, on checkable items
constexpr int SetAsideRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2; // the path of every item, checkable or not

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

void CMyPropertyPage1::BuildFolderControls(QFormLayout* form) {
    m_treeFolders = Named("folders", new QTreeWidget(this));
    m_treeFolders->setColumnCount(2);
    m_treeFolders->setHeaderLabels({tr("Folder"), tr("Unread")});
    m_treeFolders->header()->setStretchLastSection(false);
    m_treeFolders->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_treeFolders->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_treeFolders->setRootIsDecorated(true);
    m_treeFolders->setMinimumHeight(110);
    m_treeFolders->setToolTip(
        tr("The folders ticked here are watched beside the Mail Box, on the same connection."));
    m_btnListFolders = Named("listFolders", new QPushButton(tr("&List Folders"), this));
    m_chkAllFolders =
        Named("allFolders", new QCheckBox(tr("Show Junk, Trash, Sent, Drafts"), this));
    m_editFolder = Named("folderName", new QLineEdit(this));
    m_editFolder->setPlaceholderText(tr("a folder's name, as the server writes it"));
    m_editFolder->setAccessibleName(tr("Folder to add"));
    m_btnAddFolder = Named("addFolder", new QPushButton(tr("A&dd"), this));
    m_btnAddFolder->setEnabled(false);
    m_lblFolders = Named("folderState", new QLabel(this));
    m_lblFolders->setWordWrap(true);

    auto* picker = new QGridLayout;
    picker->addWidget(m_treeFolders, 0, 0, 1, 2);
    picker->addWidget(m_editFolder, 1, 0);
    picker->addWidget(m_btnAddFolder, 1, 1);
    picker->addWidget(m_btnListFolders, 2, 1);
    picker->addWidget(m_chkAllFolders, 2, 0);
    picker->addWidget(m_lblFolders, 3, 0, 1, 2);
    picker->setColumnStretch(0, 1);
    auto* label = new QLabel(tr("More folders:"), this);
    label->setBuddy(m_treeFolders);
    form->addRow(label, picker);

    connect(m_treeFolders, &QTreeWidget::itemChanged, this, &CMyPropertyPage1::OnFolderChecked);
    connect(m_btnListFolders, &QPushButton::clicked, this, &CMyPropertyPage1::OnListFolders);
    connect(m_chkAllFolders, &QCheckBox::toggled, this, [this] {
        m_strMoreMailBoxNames = CheckedFolders().join(QLatin1Char('\n'));
        ShowFolders();
    });
    connect(m_editFolder, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_btnAddFolder->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_editFolder, &QLineEdit::returnPressed, this, &CMyPropertyPage1::OnAddFolder);
    connect(m_btnAddFolder, &QPushButton::clicked, this, &CMyPropertyPage1::OnAddFolder);
}

void CMyPropertyPage1::ExchangeFolders(CDataExchange& dx) {
    if (dx.IsSaving())
        m_strMoreMailBoxNames = CheckedFolders().join(QLatin1Char('\n'));
    else
        ShowFolders();
}

// The folders stored first, in their order, then those ticked since in the tree's order.
QStringList CMyPropertyPage1::CheckedFolders() const {
    QStringList ticked;
    for (QTreeWidgetItemIterator it(m_treeFolders, QTreeWidgetItemIterator::Checked); *it; ++it)
        ticked << (*it)->data(0, NameRole).toString();
    QStringList folders;
    for (const QString& stored : Lines(m_strMoreMailBoxNames)) {
        if (ticked.contains(stored) && !folders.contains(stored))
            folders << stored;
    }
    for (const QString& folder : ticked) {
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// The item of the named folder, made with the levels above it where the name has them.
QTreeWidgetItem* CMyPropertyPage1::FolderItem(const QString& name, QChar delimiter) {
    const QStringList levels =
        delimiter.isNull() ? QStringList{name} : name.split(delimiter, Qt::KeepEmptyParts);
    QTreeWidgetItem* parent = m_treeFolders->invisibleRootItem();
    QString path;
    for (const QString& level : levels) {
        path += (path.isEmpty() ? QString() : QString(delimiter)) + level;
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < parent->childCount() && !found; ++i) {
            if (parent->child(i)->data(0, PathRole).toString() == path)
                found = parent->child(i);
        }
        if (!found) {
            found = new QTreeWidgetItem(parent, {level});
            found->setData(0, PathRole, path);
            found->setFlags(Qt::ItemIsEnabled);
        }
        parent = found;
    }
    return parent;
}

void CMyPropertyPage1::ShowFolders() {
    m_bShowingFolders = true;
    m_treeFolders->clear();
    const QStringList stored = Lines(m_strMoreMailBoxNames);
    const auto checkable = [&](QTreeWidgetItem* item, const QString& name) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(0, NameRole, name);
        item->setToolTip(0, name);
        item->setCheckState(0, stored.contains(name) ? Qt::Checked : Qt::Unchecked);
    };
    // INBOX first, the others as the user's language sorts them; each level before its own.
    QList<ImapFolder> listed = m_listedFolders;
    std::sort(listed.begin(), listed.end(), [](const ImapFolder& a, const ImapFolder& b) {
        const bool inboxA = a.name == QLatin1String("INBOX");
        const bool inboxB = b.name == QLatin1String("INBOX");
        if (inboxA != inboxB)
            return inboxA;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    QStringList shown;
    for (const ImapFolder& folder : std::as_const(listed)) {
        // Junk, Trash, Sent and Drafts only when asked for, or where they are watched already.
        if (folder.setAside && !m_chkAllFolders->isChecked() && !stored.contains(folder.name))
            continue;
        QTreeWidgetItem* item = FolderItem(folder.name, folder.delimiter);
        if (folder.unseen)
            item->setText(1, QString::number(*folder.unseen));
        item->setData(0, SetAsideRole, folder.setAside);
        if (folder.selectable) {
            checkable(item, folder.name);
            shown << folder.name;
        }
    }
    // Folders stored or typed that the server did not list (or that were not listed yet).
    for (const QString& name : stored) {
        if (!shown.contains(name))
            checkable(new QTreeWidgetItem(m_treeFolders, {name}), name);
    }
    m_treeFolders->expandAll();
    m_bShowingFolders = false;
}

void CMyPropertyPage1::OnFolderChecked() {
    if (!m_bShowingFolders)
        SetModified(true);
}

void CMyPropertyPage1::OnAddFolder() {
    const QString name = m_editFolder->text().trimmed();
    if (name.isEmpty())
        return;
    QStringList folders = CheckedFolders();
    if (!folders.contains(name))
        folders << name;
    m_strMoreMailBoxNames = folders.join(QLatin1Char('\n'));
    ShowFolders();
    m_editFolder->clear();
    SetModified(true);
}

CMailConfig CMyPropertyPage1::ShownConfig() const {
    CMailConfig config;
    config.Section = m_strSection;
    if (!m_strSection.isEmpty())
        ReadMailConfig(m_store, config);
    const QString storedToken = config.OAuthRefreshToken;
    CAppSettings unused;
    Collect(config, unused);
    if (config.OAuthRefreshToken.isEmpty())
        config.OAuthRefreshToken = storedToken;
    return config;
}

QCoro::Task<> CMyPropertyPage1::OnListFolders() {
    if (!UpdateData(true))
        co_return;
    QPointer<CMyPropertyPage1> self(this);
    m_btnListFolders->setEnabled(false);
    m_lblFolders->setText(tr("Listing the folders on %1...").arg(m_strServer));
    CFolderListing listing;
    for (;;) {
        const CMailConfig config = ShownConfig();
        listing = co_await ListAccountFolders(m_store, config, ListTimeLimit);
        if (!self)
            co_return;
        // A provider that replaces refresh tokens has spent the one the page holds.
        if (!m_strOAuthRefreshToken.isEmpty() && listing.refreshToken != config.OAuthRefreshToken) {
            m_strOAuthRefreshToken = listing.refreshToken;
            SetModified(true);
        }
        if (listing.error != SessionError::CertificateUntrusted)
            break;
        const QString name = m_strSection.mid(CSettingsStore::ConfigurationsPrefix.size());
        const bool trusted = co_await AskTrustCertificate(this, listing.certificate,
                                                          name.isEmpty() ? m_strServer : name);
        if (!self)
            co_return;
        if (!trusted)
            break;
        m_strTrustedCertificate = listing.certificate.fingerprint;
        ShowTrustedCertificate();
        OnChangeServerInfo();
    }
    m_btnListFolders->setEnabled(true);
    if (!listing.folders) {
        m_lblFolders->setText(tr("The folders could not be listed: %1").arg(listing.errorText));
        co_return;
    }
    m_strMoreMailBoxNames = CheckedFolders().join(QLatin1Char('\n'));
    m_listedFolders = *listing.folders;
    ShowFolders();
    m_lblFolders->setText(tr("Folders on the server: %1.").arg(m_listedFolders.size()));
}
