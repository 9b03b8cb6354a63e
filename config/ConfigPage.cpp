/*
 * Lets the user pick, save and delete named configurations and choose the default one, through two
 * name boxes over the settings store. Each box is refilled from the store when its list opens and
 * acted on when it closes: the first loads a whole configuration into the page's members and tells
 * the sheet, the second only notes the default's name. Save and Delete take the text of the first
 * box and check it before they touch the store. m_pSheet must be set before a load or a save,
 * since both call it.
 */
#include "config/ConfigPage.h"

#include "config/OptionsSheet.h"
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "platform/DropDownComboBox.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
CDropDownComboBox* MakeNameBox(QWidget* parent) {
    auto* box = new CDropDownComboBox(parent);
    // The width follows the 24 characters set below, not the entries, so a long configuration name
    // does not widen the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}
} // namespace

CMyConfigPropertyPage::CMyConfigPropertyPage(CSettingsStore& store)
    : CPropertyPage(QStringLiteral("Configuration")), m_store(store) {
    // Created in tab order.
    m_cbConfiguration = Named("configuration", MakeNameBox(this));
    auto* nameLabel = new QLabel(QStringLiteral("Configuration:"), this);
    nameLabel->setBuddy(m_cbConfiguration);
    m_btnSave = Named("save", new QPushButton(QStringLiteral("&Save"), this));
    m_btnDelete = Named("delete", new QPushButton(QStringLiteral("&Delete"), this));
    auto* defaultLabel = new QLabel(QStringLiteral("Default Configuration at Start:"), this);
    m_cbDefaultConfiguration = Named("defaultConfiguration", MakeNameBox(this));
    defaultLabel->setBuddy(m_cbDefaultConfiguration);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_cbConfiguration, 1, 0);
    grid->addWidget(m_btnSave, 1, 1);
    grid->addWidget(m_btnDelete, 2, 1);
    grid->addWidget(defaultLabel, 3, 0);
    grid->addWidget(m_cbDefaultConfiguration, 4, 0);
    grid->setColumnStretch(0, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addStretch();

    connect(m_btnSave, &QPushButton::clicked, this, &CMyConfigPropertyPage::OnSave);
    connect(m_btnDelete, &QPushButton::clicked, this, &CMyConfigPropertyPage::OnDelete);
    connect(m_cbConfiguration, &CDropDownComboBox::dropDown, this,
            &CMyConfigPropertyPage::OnDropdownConfiguration);
    connect(m_cbConfiguration, &CDropDownComboBox::closeUp, this,
            &CMyConfigPropertyPage::OnCloseupConfiguration);
    connect(m_cbDefaultConfiguration, &CDropDownComboBox::dropDown, this,
            &CMyConfigPropertyPage::OnDropdownDefaultConfiguration);
    connect(m_cbDefaultConfiguration, &CDropDownComboBox::closeUp, this,
            &CMyConfigPropertyPage::OnCloseupDefaultConfiguration);
}

QString CMyConfigPropertyPage::NameBoxText() const {
    return m_cbConfiguration->currentText();
}

QString CMyConfigPropertyPage::NameRuleBroken(const QString& name) {
    // The store splits a section path at "\" and accepts no "/" in a component, so "a\b" would
    // become key b inside key a and never be listed under that name.
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return QStringLiteral("A configuration name cannot contain \"\\\" or \"/\".");
    // EnumConfigurations skips names over the same limit, so a longer one would be stored but
    // never listed.
    if (name.size() > CSettingsStore::MaxNameLength) {
        return QStringLiteral("A configuration name can have at most %1 characters; this one has "
                              "%2.")
            .arg(CSettingsStore::MaxNameLength)
            .arg(name.size());
    }
    return {};
}

// Returns true when the name may be used. Otherwise shows the broken rule with the consequence on
// the next line, and returns false.
bool CMyConfigPropertyPage::RefuseBrokenName(const QString& name, const QString& consequence) {
    const QString rule = NameRuleBroken(name);
    if (rule.isEmpty())
        return true;
    ShowMessageBox(this, rule + QLatin1Char('\n') + consequence, QMessageBox::Warning);
    return false;
}

bool CMyConfigPropertyPage::CheckNameBox() {
    const QString name = NameBoxText();
    // An empty box passes without a message, since it names nothing to store.
    return name.isEmpty() || RefuseBrokenName(name, QStringLiteral("Nothing was stored."));
}

void CMyConfigPropertyPage::OnInitDialog() {
    if (!FillList(m_cbConfiguration) || !FillList(m_cbDefaultConfiguration))
        return; // no Configurations key: the other pages keep what they were given
    m_cbConfiguration->setCurrentIndex(0);
    m_cbDefaultConfiguration->setCurrentIndex(0);
    LoadSelectedConfiguration();
}

bool CMyConfigPropertyPage::FillList(CDropDownComboBox* box) {
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    // The box stays as it was. A Configurations key without children is a different case: it gives
    // an empty list, which clears the box and returns true.
    if (!names)
        return false;
    box->clear();
    for (const QString& name : *names)
        box->AddSorted(name);
    return true;
}

void CMyConfigPropertyPage::LoadSelectedConfiguration() {
    // With no name the path ends in "\", whose empty last component the store rejects, so the
    // reads from this section give their defaults.
    const QString s = CSettingsStore::ConfigurationsPrefix + m_cbConfiguration->SelectedText();
    // An empty section addresses the store's root, so the values read through it are shared by all
    // configurations.
    const QString a;
    const CSettingsStore& store = m_store;
    m_strServer = store.GetProfileString(s, QStringLiteral("Server"));
    m_strUsername = store.GetProfileString(s, QStringLiteral("Username"));
    m_strPassword = store.GetProfileString(s, QStringLiteral("Password"));
    // The default also applies to text that is not a number: "abc" gives 143, while "993" gives
    // 993.
    m_nPort = store.GetProfileInt(s, QStringLiteral("Port"), 143);
    m_nQueryTime = store.GetProfileInt(a, QStringLiteral("Query Time"), 5);
    m_bBeep = store.GetProfileInt(s, QStringLiteral("Beep"), 0);
    m_bFlashWindow = store.GetProfileInt(s, QStringLiteral("FlashWindow"), 0);
    m_bPlaySound = store.GetProfileInt(s, QStringLiteral("PlaySound"), 0);
    m_strSoundFilename = store.GetProfileString(s, QStringLiteral("SoundFilename"));
    m_bRunMailClient = store.GetProfileInt(s, QStringLiteral("RunMailClient"), 0);
    m_strMailClient = store.GetProfileString(a, QStringLiteral("MailClient"));
    m_strMailClientWindowName = store.GetProfileString(a, QStringLiteral("MailClientWindowName"));
    m_strMailClientWorkingDirectory =
        store.GetProfileString(a, QStringLiteral("MailClientWorkingDirectory"));
    m_strMailBoxName =
        store.GetProfileString(s, QStringLiteral("MailBoxName"), QStringLiteral("INBOX"));
    m_bDisplayMBox = store.GetProfileInt(s, QStringLiteral("DisplayMBox"), 0);
    m_bMailClientForeground = store.GetProfileInt(a, QStringLiteral("MailClientForeground"), 0);
    m_strNewMailIconFilename = store.GetProfileString(s, QStringLiteral("NewMailIconFilename"));
    m_strNoMailIconFilename = store.GetProfileString(s, QStringLiteral("NoMailIconFilename"));
    m_nEncryption = store.GetProfileInt(s, QStringLiteral("Encryption"), 0);
    m_strTrustedCertificate = store.GetProfileString(s, QStringLiteral("TrustedCertificate"));
    m_bUseIdle = store.GetProfileInt(s, QStringLiteral("UseIdle"), 1);
    // Until here the member holds the stored form. Text that cannot be decrypted becomes an empty
    // password.
    m_strPassword = UnprotectPassword(m_strPassword);
    m_pSheet->OnConfigLoaded();
}

void CMyConfigPropertyPage::OnDropdownConfiguration() {
    // The store is read again at each opening, so names saved or deleted since, also by another
    // program, show up.
    FillList(m_cbConfiguration);
}

void CMyConfigPropertyPage::OnCloseupConfiguration() {
    LoadSelectedConfiguration();
}

void CMyConfigPropertyPage::OnDropdownDefaultConfiguration() {
    FillList(m_cbDefaultConfiguration);
}

void CMyConfigPropertyPage::OnCloseupDefaultConfiguration() {
    m_strDefaultConfiguration = m_cbDefaultConfiguration->SelectedText();
}

void CMyConfigPropertyPage::ChangeNumConfigs(int by) {
    const QString a;
    // A missing count starts at 0, so the first save writes 1; with 3 stored, a deletion writes 2.
    m_store.WriteProfileInt(a, QStringLiteral("NumConfigs"),
                            m_store.GetProfileInt(a, QStringLiteral("NumConfigs"), 0) + by);
}

void CMyConfigPropertyPage::OnSave() {
    const QString name = NameBoxText();
    if (name.isEmpty() ||
        !RefuseBrokenName(name, QStringLiteral("The configuration was not saved.")))
        return;
    m_cbDefaultConfiguration->AddSorted(name);
    // This one value makes the configuration's section exist, which is what lets
    // EnumConfigurations list the name.
    m_store.WriteProfileInt(CSettingsStore::ConfigurationsPrefix + name, QStringLiteral("Config"),
                            1);
    ChangeNumConfigs(+1);
    m_strDefaultConfiguration = m_cbDefaultConfiguration->currentText();
    m_pSheet->OnSaveConfig(name);
    m_pSheet->ReportStoreFailure();
}

void CMyConfigPropertyPage::OnDelete() {
    const QString name = NameBoxText();
    if (name.isEmpty() || !RefuseBrokenName(name, QStringLiteral("No configuration was deleted.")))
        return;
    // Only the entry of exactly this name leaves the default box, not one it is a prefix of.
    const int entry = m_cbDefaultConfiguration->findText(name, Qt::MatchFixedString);
    // findText gives -1 when no entry fits. MatchFixedString ignores case, so "work" removes
    // "Work"; the store, too, falls back to a name that differs only in case.
    if (entry >= 0)
        m_cbDefaultConfiguration->removeItem(entry);
    // Deleting the last configuration leaves the Configurations key in place, so FillList then
    // gets an empty list, not a missing one.
    m_store.DeleteConfiguration(name);
    ChangeNumConfigs(-1);
}
