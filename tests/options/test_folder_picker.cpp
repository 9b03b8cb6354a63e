// The folder picker of the Server Information page against a private Dovecot: it lists the
// account's folders with the page's values on a connection of its own as it opens, names
// decoded and in their hierarchy, Junk and the like set aside; a certificate that fails
// verification is asked about on the way; ticked and typed folders are stored as the further
// folders.
#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"
#include "imap/ImapSession.h"
#include "options/CertificateDlg.h"
#include "options/FolderPickerDlg.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/ImapDialogue.h"

#include <QLabel>
#include <QTreeWidget>

using namespace SheetTest;

namespace {
const QString Work = CSettingsStore::ConfigurationsPrefix + "Work";

// The tree as "Lists [ ]; Projekte: Ärger [x]": each item, its children after a colon,
// checkable ones with their box.
QString Describe(const QTreeWidgetItem* item) {
    QString text = item->text(0);
    if (item->flags() & Qt::ItemIsUserCheckable)
        text += item->checkState(0) == Qt::Checked ? " [x]" : " [ ]";
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << Describe(item->child(i));
    return children.isEmpty() ? text : text + ": " + children.join(", ");
}
QString Describe(const QTreeWidget* tree) {
    QStringList items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << Describe(tree->topLevelItem(i));
    return items.join("; ");
}
QTreeWidgetItem* Item(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
// Ticks or unticks an item's box by clicking it, as the user does.
void Tick(QTreeWidget* tree, QTreeWidgetItem* item) {
    QVERIFY(item);
    tree->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
}
} // namespace

class TestFolderPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<Fixture> m_f;

    CMyPropertyPage1& ShowServerPage() {
        CMyPropertySheet& sheet = m_f->Show();
        ClickTab(sheet, 1);
        return sheet.m_pageServer;
    }
    void AddWork(const QString& server, int port, int encryption) {
        m_f->AddConfiguration("Work", {{"Server", server},
                                       {"Port", port},
                                       {"Username", "picker"},
                                       {"Encryption", encryption},
                                       {"MoreMailBoxNames", "Lists\nTyped once"}});
        m_f->Store().WriteProfileString(Work, "Password", ProtectPassword("secret"));
        CMailConfig config;
        config.Section = Work;
        ReadMailConfig(m_f->Store(), config);
        m_f->Open().FillPages(config, ReadAppSettings(m_f->Store()));
    }
    // Opens the picker from the page; it lists the folders at once.
    static CFolderPickerDlg* OpenPicker(CMyPropertyPage1& page) {
        Click(Control<QPushButton>(&page, "chooseFolders"));
        CFolderPickerDlg* picker = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                picker = page.findChild<CFolderPickerDlg*>();
                return picker && picker->isVisible();
            },
            5000);
        return shown ? picker : nullptr;
    }
    // Waits for the listing to end; the picker's message.
    static QString Listed(CFolderPickerDlg* picker) {
        auto* button = Control<QPushButton>(picker, "listFolders");
        if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 20000))
            return "(still listing)";
        return Control<QLabel>(picker, "folderState")->text();
    }
    static void Close(CFolderPickerDlg* picker, QDialogButtonBox::StandardButton button) {
        QPointer<CFolderPickerDlg> gone(picker);
        Click(picker->findChild<QDialogButtonBox*>()->button(button));
        QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        m_dovecot =
            std::make_unique<DovecotFixture>(QList<DovecotFixture::User>{{"picker", "secret"}});
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
        for (const char* folder : {"Lists", "Projekte.Ärger", "Junk", "Mit Leerzeichen"})
            QVERIFY(m_dovecot->Doveadm({"mailbox", "create", "-u", "picker", folder}));
        QVERIFY(m_dovecot->Deliver("picker", DovecotFixture::Message("m"), "Projekte.Ärger"));
    }
    void init() { m_f = std::make_unique<Fixture>(); }
    void cleanup() { m_f.reset(); }
    void cleanupTestCase() { m_dovecot.reset(); }

    // The folders chosen show on the page. The picker shows them ticked and lists the
    // server's folders in their hierarchy, keeps a chosen one the server does not have, leaves
    // out the Mail Box, and sets Junk aside until asked. OK gives the page what is ticked, and
    // a name typed in; the sheet's OK stores them. The connection is closed by then.
    void listsTheFoldersAndStoresWhatIsTicked() {
        AddWork("127.0.0.1", m_dovecot->ImapPort(), 2);
        CMyPropertyPage1& page = ShowServerPage();
        QCOMPARE(Control<QLineEdit>(&page, "moreFolders")->text(), "Lists, Typed once");
        CFolderPickerDlg* picker = OpenPicker(page);
        QVERIFY(picker);
        QCOMPARE(picker->windowModality(), Qt::ApplicationModal);
        auto* tree = Control<QTreeWidget>(picker, "folders");
        QCOMPARE(Listed(picker), "Folders on the server: 6.");
        QCOMPARE(Describe(tree), "Lists [x]; Mit Leerzeichen [ ]; Projekte: Ärger [ ]; "
                                 "Typed once [x]");
        QCOMPARE(Item(tree, "Ärger")->text(1), "1");
        Click(Control<QCheckBox>(picker, "allFolders"));
        QVERIFY(Item(tree, "Junk"));

        Tick(tree, Item(tree, "Ärger"));
        Tick(tree, Item(tree, "Typed once"));
        Type(Control<QLineEdit>(picker, "folderName"), "Archiv/2026 Ä");
        Click(Control<QPushButton>(picker, "addFolder"));
        QCOMPARE(picker->Folders(), (QStringList{"Lists", "Projekte.Ärger", "Archiv/2026 Ä"}));
        QVERIFY(!page.IsModified());
        Close(picker, QDialogButtonBox::Ok);
        QCOMPARE(Control<QLineEdit>(&page, "moreFolders")->text(),
                 "Lists, Projekte.Ärger, Archiv/2026 Ä");
        QVERIFY(page.IsModified());
        QVERIFY(!page.IsConnectionChanged());
        Click(SheetButton(m_f->Sheet(), QDialogButtonBox::Ok));
        QCOMPARE(m_f->Store().GetProfileString(Work, "MoreMailBoxNames"),
                 "Lists\nProjekte.Ärger\nArchiv/2026 Ä");
        QByteArray who;
        QVERIFY(m_dovecot->Doveadm({"who", "-1", "picker"}, &who));
        QCOMPARE(who.trimmed().split('\n').size(), 1); // the heading alone
    }

    // Cancel keeps the folders as they were, and the page unchanged.
    void cancelChangesNothing() {
        AddWork("127.0.0.1", m_dovecot->ImapPort(), 2);
        CMyPropertyPage1& page = ShowServerPage();
        CFolderPickerDlg* picker = OpenPicker(page);
        QVERIFY(picker);
        auto* tree = Control<QTreeWidget>(picker, "folders");
        QVERIFY(Listed(picker).startsWith("Folders on the server"));
        Tick(tree, Item(tree, "Lists"));
        Close(picker, QDialogButtonBox::Cancel);
        QCOMPARE(Control<QLineEdit>(&page, "moreFolders")->text(), "Lists, Typed once");
        QVERIFY(!page.IsModified());
    }

    // A certificate that fails verification is shown; trusted, the listing goes on, and the
    // page holds the trust as a change of its own.
    void untrustedCertificateAskedOnTheWay() {
        AddWork("127.0.0.3", m_dovecot->OtherHostPort(), 1);
        CMyPropertyPage1& page = ShowServerPage();
        CFolderPickerDlg* picker = OpenPicker(page);
        QVERIFY(picker);
        CCertificateDlg* dialog = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* d = qobject_cast<CCertificateDlg*>(widget); d && d->isVisible())
                        dialog = d;
                }
                return dialog != nullptr;
            },
            10000));
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "&Trust")
                Click(button);
        }
        QVERIFY(Listed(picker).startsWith("Folders on the server"));
        QVERIFY(!Control<QLineEdit>(&page, "certificate")->text().isEmpty());
        QVERIFY(page.IsConnectionChanged());
        Close(picker, QDialogButtonBox::Ok);
    }

    // A server that cannot be reached, or refuses the login, is told in plain words; the
    // folders chosen stay.
    void failureIsTold_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreachable") << false << "The folders could not be listed: ";
        QTest::newRow("wrong password") << true
                                        << "The folders could not be listed: The server "
                                           "refused the login";
    }
    void failureIsTold() {
        QFETCH(bool, reachable);
        QFETCH(QString, text);
        AddWork("127.0.0.1", reachable ? m_dovecot->ImapPort() : RefusingPort(), 2);
        CMyPropertyPage1& page = ShowServerPage();
        if (reachable)
            Type(Control<QLineEdit>(&page, "password"), "wrong");
        CFolderPickerDlg* picker = OpenPicker(page);
        QVERIFY(picker);
        const QString shown = Listed(picker);
        QVERIFY2(shown.startsWith(text), qPrintable(shown));
        QCOMPARE(Describe(Control<QTreeWidget>(picker, "folders")), "Lists [x]; Typed once [x]");
        Close(picker, QDialogButtonBox::Cancel);
    }
};

QTEST_MAIN(TestFolderPicker)
#include "test_folder_picker.moc"
