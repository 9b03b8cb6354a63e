/*
 * Runs the options dialog: it builds the tabs, moves page values to and from the settings store,
 * and decides when the sheet may close. A tab change or Apply first lets the active page copy its
 * controls into its members. Apply then asks each created page for a store request, collapses
 * these into one flag, and writes the members of all four pages in a single commit. A failed write
 * is kept in a flag until ReportStoreFailure shows it and clears it.
 */
#include "options/OptionsSheet.h"

#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "platform/Autostart.h"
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
// The square is centred across the strip: 25 before it, 50 of its own and 25 after it make the 100
// of the strip's width, so the three numbers change together.
constexpr int ExtraWidth = 100;
constexpr int PanelOffset = 25;
constexpr int PanelSize = 50;
} // namespace

CSheetPanel::CSheetPanel() {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedSize(PanelSize, PanelSize);
}

// The pages get the store parameter, not m_store: they are declared before m_store and so are
// built before that reference is bound.
CMyPropertySheet::CMyPropertySheet(CSettingsStore& store, QWidget* parent)
    : QDialog(parent), m_pageServer(store), m_pageConfig(store), m_store(store) {
    setWindowTitle(QStringLiteral("Kerbo"));
    m_tabs = new QTabWidget;
    m_tabs->setUsesScrollButtons(false); // every tab shows: the sheet is made wide enough
    for (CPropertyPage* page : Pages()) {
        m_tabs->addTab(page, page->windowTitle());
        connect(page, &CPropertyPage::modifiedChanged, this, &CMyPropertySheet::UpdateApplyButton);
        connect(page, &CPropertyPage::applyRequested, this, &CMyPropertySheet::OnApplyRequested);
    }
    connect(&m_pageConfig, &CMyConfigPropertyPage::configurationLoaded, this,
            &CMyPropertySheet::FillPages);
    // A save asked for by the configuration page reports its failure at once, so the flag is not
    // left set for a later Apply.
    connect(&m_pageConfig, &CMyConfigPropertyPage::saveRequested, this,
            [this](const QString& name, const CSettingsBatch& batch) {
                OnSaveConfig(name, batch);
                ReportStoreFailure();
            });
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
    // The panel is a member with a Qt parent. As a member it is destroyed before the QDialog base
    // deletes its children, and it leaves the strip then, so it is not deleted twice.
    m_panel.setParent(strip);
    m_panel.move(PanelOffset, PanelOffset);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(body);
    row->addWidget(strip);

    // Connected only after the tabs were added: adding the first tab already emits currentChanged,
    // and no page is to be activated before the sheet is shown.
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

// This order is also the tab order, so index 0, the first page activated, is the configuration
// page.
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

// Setting index 0 does not activate the page, since OnTabChanged ignores an index equal to
// m_nActive; hence the direct OnSetActive. The size is fixed after that page has run its own
// set-up, and the centring comes last because it uses the final size.
void CMyPropertySheet::OnInitDialog() {
    m_nActive = 0;
    m_tabs->setCurrentIndex(0);
    GetActivePage()->OnSetActive();
    setFixedSize(sizeHint());
    setWindowTitle(tr("Options"));
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
}

CPropertyPage* CMyPropertySheet::GetActivePage() const {
    return static_cast<CPropertyPage*>(m_tabs->widget(m_nActive));
}

// currentChanged arrives when the tab widget has already switched, so m_nActive still names the
// page being left, and GetActivePage goes by it rather than by the current widget.
void CMyPropertySheet::OnTabChanged(int index) {
    if (m_bRefusingTabChange || index == m_nActive)
        return;
    if (!GetActivePage()->OnKillActive()) {
        // The page refused a field: it stays in front until the user corrects it.
        m_bRefusingTabChange = true;
        // This emits currentChanged again; the nested call returns at the top and does not
        // validate the page a second time.
        m_tabs->setCurrentIndex(m_nActive);
        m_bRefusingTabChange = false;
        return;
    }
    m_nActive = index;
    GetActivePage()->OnSetActive();
}

// Only the active page needs its controls read here; the others gave theirs back when they were
// left. OK closes the sheet only on true, so a refused field or a failed write keeps it open with
// its changes still marked.
bool CMyPropertySheet::Apply() {
    if (!GetActivePage()->OnKillActive() || !m_pageConfig.CheckNameBox())
        return false;
    // Every created page asks for the same store; it is made once.
    m_bSaveRequested = false;
    // OnOK reaches OnApplyRequested through a direct signal, so m_bSaveRequested is settled when
    // the loop ends.
    for (CPropertyPage* page : Pages()) {
        if (page->IsCreated())
            page->OnOK();
    }
    if (m_bSaveRequested && !m_pageConfig.NameBoxText().isEmpty())
        OnSaveConfig(m_pageConfig.NameBoxText());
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
                   tr("Kerbo could not store the settings in %1.\nYour changes "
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

void CMyPropertySheet::OnApplyRequested() {
    m_bSaveRequested = true;
}

void CMyPropertySheet::OnSaveConfig(const QString& name, const CSettingsBatch& batch) {
    if (SaveConfiguration(name, batch))
        emit stored();
    else
        m_bStoreFailed = true;
}

void CMyPropertySheet::FillPages(const CMailConfig& config, const CAppSettings& settings) {
    // Start at login shows the desktop's own record, which the installer writes too.
    CAppSettings shown = settings;
    shown.Autostart = StartsAtLogin() ? 1 : 0;
    for (CPropertyPage* page : Pages())
        page->Fill(config, shown);
}

// Pages that were never opened are collected too, which works because Fill has set their members.
// The batch is taken by value, so what is added here does not reach the caller's copy.
bool CMyPropertySheet::SaveConfiguration(const QString& name, CSettingsBatch batch) {
    if (!CSettingsStore::IsValidConfigurationName(name))
        return false;
    CMailConfig config;
    CAppSettings settings;
    for (const CPropertyPage* page : Pages())
        page->Collect(config, settings);
    WriteMailConfig(batch, name, config);
    WriteAppSettings(batch, settings);
    if (!m_store.Commit(batch))
        return false;
    // The session's start entry follows the stored choice.
    const QString failure = SetStartAtLogin(settings.Autostart != 0);
    // A start entry that could not be changed is only reported: the settings are already
    // committed, so the result stays true.
    if (!failure.isEmpty())
        ShowMessageBox(this, failure, QMessageBox::Warning);
    return true;
}
