/*
 * Keeps the set of ticked folders in m_chosen and the last successful listing in m_listedFolders,
 * and rebuilds the whole tree from those two in ShowFolders. The tree itself holds the user's
 * latest ticks, so code that rebuilds it first reads them back with Folders(); otherwise they
 * would be lost. ListFolders is a coroutine that repeats the listing for as long as the user
 * accepts the certificates it asks about, and reports accepted certificates and replaced tokens by
 * signal as they occur.
 */
#include "options/FolderPickerDlg.h"

#include "config/SettingsStore.h"
#include "engine/FolderListing.h"
#include "options/CertificateDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
using namespace std::chrono_literals;

// Each pass of the loop in ListFolders gets the full limit, and the time the user spends on a
// certificate question does not count towards it.
constexpr auto ListTimeLimit = 30s;
constexpr int NameRole = Qt::UserRole;     // the folder's full name, on checkable items
constexpr int PathRole = Qt::UserRole + 1; // the path of every item, checkable or not

// INBOX first, the others as the user's language sorts them; each level before its own.
QList<ImapFolder> Sorted(QList<ImapFolder> folders) {
    std::sort(folders.begin(), folders.end(), [](const ImapFolder& a, const ImapFolder& b) {
        const bool inboxA = a.name == QLatin1String("INBOX");
        const bool inboxB = b.name == QLatin1String("INBOX");
        // If just one of the two is INBOX it goes first. Two equal INBOX names fall through to the
        // comparison and count as equal, as the strict ordering std::sort needs demands.
        if (inboxA != inboxB)
            return inboxA;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return folders;
}
} // namespace

// The parameter config has been moved from by the time m_chosen is set, so m_chosen reads
// m_config. This relies on m_config being declared before m_chosen in the class. The store is held
// by reference and must outlive the dialog.
CFolderPickerDlg::CFolderPickerDlg(CSettingsStore& store, CMailConfig config, QWidget* parent)
    : QDialog(parent), m_store(store), m_config(std::move(config)),
      m_chosen(m_config.MoreMailBoxes()) {
    setWindowTitle(tr("More Folders"));
    m_lblIntro = new QLabel(tr("Kerbo watches the Mail Box %1 and the folders ticked here, on "
                               "the same connection.")
                                .arg(m_config.MailBoxName),
                            this);
    m_lblIntro->setWordWrap(true);
    m_treeFolders = new QTreeWidget(this);
    m_treeFolders->setObjectName(QStringLiteral("folders"));
    m_treeFolders->setAccessibleName(tr("Folders"));
    m_treeFolders->setColumnCount(2);
    m_treeFolders->setHeaderLabels({tr("Folder"), tr("Unread")});
    m_treeFolders->header()->setStretchLastSection(false);
    m_treeFolders->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_treeFolders->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_editFolder = new QLineEdit(this);
    m_editFolder->setObjectName(QStringLiteral("folderName"));
    m_editFolder->setAccessibleName(tr("Folder to add"));
    m_editFolder->setPlaceholderText(tr("a folder's name, as the server writes it"));
    m_btnAddFolder = new QPushButton(tr("A&dd"), this);
    m_btnAddFolder->setObjectName(QStringLiteral("addFolder"));
    m_btnAddFolder->setEnabled(false);
    m_btnAddFolder->setAutoDefault(false);
    m_chkAllFolders = new QCheckBox(tr("Show Junk, Trash, Sent, Drafts"), this);
    m_chkAllFolders->setObjectName(QStringLiteral("allFolders"));
    m_btnListFolders = new QPushButton(tr("&List Folders"), this);
    m_btnListFolders->setObjectName(QStringLiteral("listFolders"));
    m_btnListFolders->setAutoDefault(false);
    m_lblState = new QLabel(this);
    m_lblState->setObjectName(QStringLiteral("folderState"));
    m_lblState->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    grid->addWidget(m_editFolder, 0, 0);
    grid->addWidget(m_btnAddFolder, 0, 1);
    grid->addWidget(m_chkAllFolders, 1, 0);
    grid->addWidget(m_btnListFolders, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblIntro);
    layout->addWidget(m_treeFolders, 1);
    layout->addLayout(grid);
    layout->addWidget(m_lblState);
    layout->addWidget(buttons);
    resize(460, 420);

    connect(m_btnListFolders, &QPushButton::clicked, this, &CFolderPickerDlg::ListFolders);
    connect(m_chkAllFolders, &QCheckBox::toggled, this, [this] {
        // Read the ticks before the tree is cleared. A ticked Junk folder therefore stays visible
        // when the box is switched off, while an unticked Trash disappears.
        m_chosen = Folders();
        ShowFolders();
    });
    connect(m_editFolder, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_btnAddFolder->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_editFolder, &QLineEdit::returnPressed, this, &CFolderPickerDlg::OnAddFolder);
    connect(m_btnAddFolder, &QPushButton::clicked, this, &CFolderPickerDlg::OnAddFolder);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing has been listed yet, so this shows the folders chosen so far as a flat list.
    ShowFolders();
}

// Two passes keep the stored order stable. With m_chosen {Work, Archive} and Lists newly ticked,
// the tree yields {Archive, Lists, Work}; the first pass gives Work, Archive and the second
// appends Lists. An unticked folder is missing from the first list and so drops out.
QStringList CFolderPickerDlg::Folders() const {
    QStringList ticked;
    // Items that only stand for a level have no check state, which counts as unchecked, so the
    // iterator passes over them.
    for (QTreeWidgetItemIterator it(m_treeFolders, QTreeWidgetItemIterator::Checked); *it; ++it)
        ticked << (*it)->data(0, NameRole).toString();
    QStringList folders;
    for (const QString& chosen : m_chosen) {
        if (ticked.contains(chosen))
            folders << chosen;
    }
    for (const QString& folder : ticked) {
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// The item of the named folder, made with the levels above it where the name has them.
QTreeWidgetItem* CFolderPickerDlg::FolderItem(const QString& name, QChar delimiter) {
    // Without a delimiter the account has no hierarchy for this name, and it becomes one top-level
    // item.
    const QStringList levels = delimiter.isNull() ? QStringList{name} : name.split(delimiter);
    QTreeWidgetItem* parent = m_treeFolders->invisibleRootItem();
    QString path;
    for (const QString& level : levels) {
        // For "Work/Bills" with "/" the path is first "Work", then "Work/Bills". A later
        // "Work/Taxes" finds the "Work" item by its path and adds just its last level.
        path += (path.isEmpty() ? QString() : QString(delimiter)) + level;
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < parent->childCount() && !found; ++i) {
            if (parent->child(i)->data(0, PathRole).toString() == path)
                found = parent->child(i);
        }
        if (!found) {
            found = new QTreeWidgetItem(parent, {level});
            found->setData(0, PathRole, path);
            // A new level cannot be ticked. ShowFolders makes it checkable if the server lists it
            // as a selectable folder, whether that entry comes before or after its subfolders.
            found->setFlags(Qt::ItemIsEnabled);
        }
        parent = found;
    }
    return parent;
}

// Clearing deletes the items, so no item pointer may be kept across a call, and the ticks must
// already be in m_chosen.
void CFolderPickerDlg::ShowFolders() {
    m_treeFolders->clear();
    const auto checkable = [&](QTreeWidgetItem* item, const QString& name) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(0, NameRole, name);
        item->setToolTip(0, name);
        item->setCheckState(0, m_chosen.contains(name) ? Qt::Checked : Qt::Unchecked);
    };
    QStringList shown;
    for (const ImapFolder& folder : Sorted(m_listedFolders)) {
        // The Mail Box is watched anyway; Junk and the like only when asked for, or chosen.
        if (folder.name == m_config.MailBoxName ||
            (folder.setAside && !m_chkAllFolders->isChecked() && !m_chosen.contains(folder.name)))
            continue;
        QTreeWidgetItem* item = FolderItem(folder.name, folder.delimiter);
        // An unknown count leaves the column blank, whereas a known count of zero is shown as 0.
        if (folder.unseen)
            item->setText(1, QLocale().toString(*folder.unseen));
        // A chosen folder that cannot be selected stays out of shown, so the loop below gives it a
        // top-level item where it can still be unticked.
        if (folder.selectable) {
            checkable(item, folder.name);
            shown << folder.name;
        }
    }
    // Folders chosen or typed that the server did not list (or that were not listed yet).
    for (const QString& name : std::as_const(m_chosen)) {
        if (!shown.contains(name))
            checkable(new QTreeWidgetItem(m_treeFolders, {name}), name);
    }
    m_treeFolders->expandAll();
}

void CFolderPickerDlg::OnAddFolder() {
    const QString name = m_editFolder->text().trimmed();
    if (name.isEmpty())
        return;
    m_chosen = Folders();
    // Typing the name of a listed but unticked folder ticks it, since m_chosen now holds ticked
    // names only. The Mail Box is not added.
    if (!m_chosen.contains(name) && name != m_config.MailBoxName)
        m_chosen << name;
    ShowFolders();
    // Clearing also disables the Add button, through textChanged.
    m_editFolder->clear();
}

QCoro::Task<> CFolderPickerDlg::ListFolders() {
    // A second call while a listing runs returns at once and does not wait for the first.
    if (std::exchange(m_bListing, true))
        co_return;
    // The dialog may be destroyed while the coroutine is suspended. This pointer lives in the
    // coroutine and then turns null, so it has to be checked after each co_await before a member
    // is touched.
    QPointer<CFolderPickerDlg> self(this);
    m_btnListFolders->setEnabled(false);
    m_lblState->setText(tr("Listing the folders on %1...").arg(m_config.Server));
    CFolderListing listing;
    for (;;) {
        listing = co_await ListAccountFolders(m_store, m_config, ListTimeLimit);
        if (!self)
            co_return;
        // Done before the error is looked at, so that a token replaced during a failed listing is
        // still passed on, and the next pass uses the new one.
        if (listing.refreshToken != m_config.OAuthRefreshToken) {
            m_config.OAuthRefreshToken = listing.refreshToken;
            emit refreshTokenReplaced(listing.refreshToken);
        }
        if (listing.error != SessionError::CertificateUntrusted)
            break;
        const QString name = m_config.Name().isEmpty() ? m_config.Server : m_config.Name();
        const bool trusted = co_await AskTrustCertificate(this, listing.certificate, name);
        if (!self)
            co_return;
        if (!trusted)
            break;
        // The next pass carries the accepted fingerprint. If it ends with an untrusted certificate
        // again, the user is asked again.
        m_config.TrustedCertificate = listing.certificate.fingerprint;
        emit certificateTrusted(listing.certificate.fingerprint);
    }
    m_bListing = false;
    m_btnListFolders->setEnabled(true);
    // On failure the tree and the previous listing stay as they were. An empty list from the
    // server is a success and shows a count of 0.
    if (!listing.folders) {
        m_lblState->setText(tr("The folders could not be listed: %1").arg(listing.errorText));
        co_return;
    }
    // The tree stays usable during the listing, so ticks made meanwhile are collected here.
    m_chosen = Folders();
    m_listedFolders = *listing.folders;
    ShowFolders();
    // Counts what the server listed, including the Mail Box and folders the tree hides.
    m_lblState->setText(tr("Folders on the server: %1.").arg(m_listedFolders.size()));
}
