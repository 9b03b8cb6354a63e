#include "config/OptionsSheet.h"

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "platform/MessageBox.h"

#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int ExtraWidth = 100;
constexpr int PanelOffset = 25;
constexpr int PanelSize = 50;

// Writes values one after another; each write stands alone, so a failed one does not stop
// the rest. ok tells whether all of them were stored.
struct StoreWriter {
    CSettingsStore& store;
    bool ok = true;

    void Text(const QString& section, const char* name, const QString& value) {
        ok = store.WriteProfileString(section, QLatin1String(name), value) && ok;
    }
    void Number(const QString& section, const char* name, int value) {
        ok = store.WriteProfileInt(section, QLatin1String(name), value) && ok;
    }
};
} // namespace

CSheetPanel::CSheetPanel() {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedSize(PanelSize, PanelSize);
}

CMyPropertySheet::CMyPropertySheet(CSettingsStore& store, QWidget* parent)
    : QDialog(parent), m_pageConfig(store), m_store(store) {
    setWindowTitle(QStringLiteral("Kerbo"));
    m_tabs = new QTabWidget;
    m_tabs->setUsesScrollButtons(false); // every tab shows: the sheet is made wide enough
    for (CPropertyPage* page : Pages()) {
        page->m_pSheet = this;
        m_tabs->addTab(page, page->windowTitle());
        connect(page, &CPropertyPage::modifiedChanged, this, &CMyPropertySheet::UpdateApplyButton);
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                     QDialogButtonBox::Apply);
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);

    // The pages and buttons keep their natural size; the strip beside them widens the sheet.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(m_tabs);
    column->addWidget(m_buttons);
    auto* strip = new QWidget;
    strip->setFixedWidth(ExtraWidth);
    m_panel.setParent(strip);
    m_panel.move(PanelOffset, PanelOffset);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(body);
    row->addWidget(strip);

    connect(m_tabs, &QTabWidget::currentChanged, this, &CMyPropertySheet::OnTabChanged);
    connect(m_buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &CMyPropertySheet::Apply);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CMyPropertySheet::~CMyPropertySheet() {
    // The pages are members and leave the tab widget before it goes; its tab changes must
    // not reach a half-destroyed sheet.
    disconnect(m_tabs, nullptr, this, nullptr);
}

std::array<CPropertyPage*, 4> CMyPropertySheet::Pages() {
    return {&m_pageConfig, &m_pageServer, &m_pageNotify, &m_pageClient};
}

QCoro::Task<int> CMyPropertySheet::DoModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    co_return co_await qCoro(this, &QDialog::finished);
}

void CMyPropertySheet::showEvent(QShowEvent* event) {
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CMyPropertySheet::OnInitDialog() {
    m_nActive = 0;
    m_tabs->setCurrentIndex(0);
    GetActivePage()->OnSetActive();
    setFixedSize(sizeHint());
    setWindowTitle(QStringLiteral("Options"));
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
}

CPropertyPage* CMyPropertySheet::GetActivePage() const {
    return static_cast<CPropertyPage*>(m_tabs->widget(m_nActive));
}

void CMyPropertySheet::OnTabChanged(int index) {
    if (m_bRefusingTabChange || index == m_nActive)
        return;
    if (!GetActivePage()->OnKillActive()) {
        // The page refused a field: it stays in front until the user corrects it.
        m_bRefusingTabChange = true;
        m_tabs->setCurrentIndex(m_nActive);
        m_bRefusingTabChange = false;
        return;
    }
    m_nActive = index;
    GetActivePage()->OnSetActive();
}

bool CMyPropertySheet::Apply() {
    if (!GetActivePage()->OnKillActive() || !m_pageConfig.CheckNameBox())
        return false;
    for (CPropertyPage* page : Pages()) {
        if (page->IsCreated())
            page->OnOK();
    }
    if (!ReportStoreFailure())
        return false;
    for (CPropertyPage* page : Pages())
        page->SetModified(false);
    return true;
}

bool CMyPropertySheet::ReportStoreFailure() {
    if (!m_bStoreFailed)
        return true;
    m_bStoreFailed = false;
    ShowMessageBox(this,
                   QStringLiteral("Kerbo could not store the settings in %1.\nYour changes "
                                  "are not saved.")
                       .arg(m_store.FileName()),
                   QMessageBox::Warning);
    return false;
}

void CMyPropertySheet::UpdateApplyButton() {
    bool modified = false;
    for (CPropertyPage* page : Pages())
        modified = modified || page->IsModified();
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(modified);
}

void CMyPropertySheet::OnSaveConfig(const QString& name) {
    if (!SaveConfiguration(name))
        m_bStoreFailed = true;
}

void CMyPropertySheet::OnConfigLoaded() {
    const CMyConfigPropertyPage& c = m_pageConfig;
    m_pageServer.m_strServer = c.m_strServer;
    m_pageServer.m_strUsername = c.m_strUsername;
    m_pageServer.m_nPort = c.m_nPort;
    m_pageServer.m_strPassword = c.m_strPassword;
    m_pageServer.m_strMailBoxName = c.m_strMailBoxName;
    m_pageServer.m_nEncryption = c.m_nEncryption;
    m_pageServer.m_strTrustedCertificate = c.m_strTrustedCertificate;
    m_pageServer.m_bUseIdle = c.m_bUseIdle;

    m_pageNotify.m_bDisplayMBox = c.m_bDisplayMBox;
    m_pageNotify.m_bBeep = c.m_bBeep;
    m_pageNotify.m_nQueryTime = c.m_nQueryTime;
    m_pageNotify.m_bFlashWindow = c.m_bFlashWindow;
    m_pageNotify.m_bMailClientForeground = c.m_bMailClientForeground;
    m_pageNotify.m_strNewMailIconFilename = c.m_strNewMailIconFilename;
    m_pageNotify.m_strNoMailIconFilename = c.m_strNoMailIconFilename;
    m_pageNotify.m_bRunMailClient = c.m_bRunMailClient;
    m_pageNotify.m_bPlaySound = c.m_bPlaySound;
    m_pageNotify.m_strSoundFilename = c.m_strSoundFilename;

    m_pageClient.m_strMailClientWindowName = c.m_strMailClientWindowName;
    m_pageClient.m_strMailClient = c.m_strMailClient;
    m_pageClient.m_strMailClientWorkingDirectory = c.m_strMailClientWorkingDirectory;
}

bool CMyPropertySheet::SaveConfiguration(const QString& name) {
    if (!CSettingsStore::IsValidConfigurationName(name))
        return false;
    const QString s = CSettingsStore::ConfigurationsPrefix + name;
    const QString a;
    StoreWriter w{m_store};
    w.Text(s, "Server", m_pageServer.m_strServer);
    w.Text(s, "Username", m_pageServer.m_strUsername);
    w.Text(s, "Password", ProtectPassword(m_pageServer.m_strPassword));
    w.Number(s, "Port", m_pageServer.m_nPort);
    w.Text(s, "MailBoxName", m_pageServer.m_strMailBoxName);
    w.Number(a, "Query Time", m_pageNotify.m_nQueryTime);
    w.Number(s, "Beep", m_pageNotify.m_bBeep);
    w.Number(s, "FlashWindow", m_pageNotify.m_bFlashWindow);
    w.Number(s, "PlaySound", m_pageNotify.m_bPlaySound);
    w.Number(s, "RunMailClient", m_pageNotify.m_bRunMailClient);
    w.Text(s, "SoundFilename", m_pageNotify.m_strSoundFilename);
    w.Number(s, "DisplayMBox", m_pageNotify.m_bDisplayMBox);
    w.Number(a, "MailClientForeground", m_pageNotify.m_bMailClientForeground);
    w.Text(s, "NewMailIconFilename", m_pageNotify.m_strNewMailIconFilename);
    w.Text(s, "NoMailIconFilename", m_pageNotify.m_strNoMailIconFilename);
    w.Text(a, "MailClient", m_pageClient.m_strMailClient);
    w.Text(a, "MailClientWindowName", m_pageClient.m_strMailClientWindowName);
    w.Text(a, "MailClientWorkingDirectory", m_pageClient.m_strMailClientWorkingDirectory);
    w.Text(a, "DefaultConfiguration", m_pageConfig.m_strDefaultConfiguration);
    w.Number(s, "Encryption", m_pageServer.m_nEncryption);
    w.Text(s, "TrustedCertificate", m_pageServer.m_strTrustedCertificate);
    w.Number(s, "UseIdle", m_pageServer.m_bUseIdle);
    return w.ok;
}
