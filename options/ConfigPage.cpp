/*
 * Lets the user choose, save and delete named configurations and pick the one used at start.
 * Choosing a name reads that configuration from the store and emits configurationLoaded with it.
 * OnSave hands its batch out through saveRequested, while OnDelete commits its batch itself. The
 * default name lives in m_strDefaultConfiguration, which Collect passes on, so a default that is
 * missing from the list is not lost. OnInitDialog has to read it before ShowDefaultConfiguration
 * uses it.
 */
#include "options/ConfigPage.h"

#include "platform/Accessibility.h"
#include "platform/DropDownComboBox.h"
#include "platform/MessageBox.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
CDropDownComboBox* MakeNameBox(QWidget* parent) {
    auto* box = new CDropDownComboBox(parent);
    // The width follows the 24 characters set below and not the longest entry, so a long
    // configuration name cannot widen the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}
} // namespace

CMyConfigPropertyPage::CMyConfigPropertyPage(CSettingsStore& store)
    : CPropertyPage(tr("Configuration")), m_store(store) {
    // Created in tab order.
    m_cbConfiguration = Named("configuration", MakeNameBox(this));
    auto* nameLabel = new QLabel(tr("Configuration:"), this);
    SetLabel(nameLabel, m_cbConfiguration);
    m_btnSave = Named("save", new QPushButton(tr("&Save"), this));
    m_btnDelete = Named("delete", new QPushButton(tr("&Delete"), this));
    m_lblDamaged = Named("damaged", new QLabel(this));
    m_lblDamaged->setWordWrap(true);
    // The label quotes text from the settings file; as plain text, markup in it is shown and not
    // rendered.
    m_lblDamaged->setTextFormat(Qt::PlainText);
    m_lblDamaged->hide();
    auto* defaultLabel = new QLabel(tr("Default Configuration at Start:"), this);
    m_cbDefaultConfiguration = Named("defaultConfiguration", MakeNameBox(this));
    SetLabel(defaultLabel, m_cbDefaultConfiguration);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_cbConfiguration, 1, 0);
    grid->addWidget(m_btnSave, 1, 1);
    grid->addWidget(m_btnDelete, 2, 1);
    grid->addWidget(m_lblDamaged, 2, 0);
    grid->addWidget(defaultLabel, 3, 0);
    grid->addWidget(m_cbDefaultConfiguration, 4, 0);
    grid->setColumnStretch(0, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addStretch();

    // A name typed is a change like any other: OK and Apply store the pages under it.
    connect(m_cbConfiguration->lineEdit(), &QLineEdit::textEdited, this,
            [this] { SetModified(true); });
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

// Gives the message for the first rule the name breaks, or an empty string when it keeps both. A
// name of exactly MaxNameLength characters passes.
QString CMyConfigPropertyPage::NameRuleBroken(const QString& name) {
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return tr("A configuration name cannot contain \"\\\" or \"/\".");
    if (name.size() > CSettingsStore::MaxNameLength) {
        return tr("A configuration name can have at most %L1 characters; this one "
                  "has %L2.")
            .arg(CSettingsStore::MaxNameLength)
            .arg(name.size());
    }
    return {};
}

// Returns true when the name can be used, and false after telling the user which rule it breaks
// and, through consequence, what was not done.
bool CMyConfigPropertyPage::RefuseBrokenName(const QString& name, const QString& consequence) {
    const QString rule = NameRuleBroken(name);
    if (rule.isEmpty())
        return true;
    ShowMessageBox(this, rule + QLatin1Char('\n') + consequence, QMessageBox::Warning);
    return false;
}

bool CMyConfigPropertyPage::CheckNameBox() {
    const QString name = NameBoxText();
    // An empty box passes without a message, as there is no name to check.
    return name.isEmpty() || RefuseBrokenName(name, tr("Nothing was stored."));
}

void CMyConfigPropertyPage::OnInitDialog() {
    // The sheet opens ready for a name to be typed or chosen.
    m_cbConfiguration->setFocus();
    // OK and Apply store the default as it is unless the user picks another.
    m_strDefaultConfiguration = ReadAppSettings(m_store).DefaultConfiguration;
    if (!FillList(m_cbConfiguration) || !FillList(m_cbDefaultConfiguration)) {
        ShowDefaultConfiguration();
        return; // no Configurations key: the other pages keep what they were given
    }
    m_cbConfiguration->setCurrentIndex(0);
    ShowDefaultConfiguration();
    LoadSelectedConfiguration();
}

void CMyConfigPropertyPage::ShowDefaultConfiguration() {
    // MatchFixedString compares whole texts without regard to case, so a stored "work" selects the
    // entry "Work".
    const int entry =
        m_cbDefaultConfiguration->findText(m_strDefaultConfiguration, Qt::MatchFixedString);
    if (entry >= 0 || m_strDefaultConfiguration.isEmpty()) {
        // An empty default makes the main window start with the first entry.
        m_cbDefaultConfiguration->setCurrentIndex(std::max(entry, 0));
        return;
    }
    // A default that names no configuration any more is kept, and shown as it is stored.
    m_cbDefaultConfiguration->setCurrentIndex(-1);
    m_cbDefaultConfiguration->setEditText(m_strDefaultConfiguration);
}

bool CMyConfigPropertyPage::FillList(CDropDownComboBox* box) {
    // The names are read before the box is cleared, so a failed read leaves the old entries in
    // place.
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names)
        return false;
    box->clear();
    for (const QString& name : *names)
        box->AddSorted(name);
    // The default box is done here and gets no damaged entries from the loop below.
    if (box != m_cbConfiguration)
        return true;
    // A damaged configuration is listed too, marked, so that the user can mend it by saving.
    for (const CSettingsStore::DamagedConfiguration& damaged : m_store.DamagedConfigurations()) {
        box->AddSorted(damaged.name);
        // AddSorted decides the position, so the entry is looked up afterwards; the case-sensitive
        // match keeps the mark off a name that differs just in case.
        const int entry =
            box->findText(damaged.name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        box->setItemIcon(entry, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        box->setItemData(entry, DamageNote(damaged), Qt::ToolTipRole);
    }
    return true;
}

QString CMyConfigPropertyPage::DamageNote(const CSettingsStore::DamagedConfiguration& damaged) {
    constexpr qsizetype shownLength = 80;
    const QString line = damaged.text.size() > shownLength
                             ? damaged.text.left(shownLength) + QStringLiteral("...")
                             : damaged.text;
    // The file's text goes in last, so a "%1" or "%2" inside it is not taken for a placeholder.
    return tr("Line %1 of the settings file is damaged: %2\nKerbo does not watch this "
              "configuration; saving it replaces its lines.")
        .arg(damaged.line)
        .arg(line);
}

void CMyConfigPropertyPage::ShowDamage() {
    const QString name = m_cbConfiguration->SelectedText();
    for (const CSettingsStore::DamagedConfiguration& damaged : m_store.DamagedConfigurations()) {
        // The comparison heeds case, unlike the lookup of the default. With nothing selected no
        // entry matches, and the label is hidden below.
        if (!name.isEmpty() && damaged.name == name) {
            m_lblDamaged->setText(DamageNote(damaged));
            m_lblDamaged->show();
            return;
        }
    }
    m_lblDamaged->hide();
}

// Runs for the first entry when the page opens and again whenever the list closes, so the note on
// damage and the emitted values follow the same selection.
void CMyConfigPropertyPage::LoadSelectedConfiguration() {
    ShowDamage();
    CMailConfig config;
    config.Section = CSettingsStore::ConfigurationsPrefix + m_cbConfiguration->SelectedText();
    ReadMailConfig(m_store, config);
    emit configurationLoaded(config, ReadAppSettings(m_store));
}

void CMyConfigPropertyPage::Collect(CMailConfig&, CAppSettings& settings) const {
    settings.DefaultConfiguration = m_strDefaultConfiguration;
}

void CMyConfigPropertyPage::OnDropdownConfiguration() {
    // Read anew on each opening, so configurations added or removed since the last one show up.
    FillList(m_cbConfiguration);
}

void CMyConfigPropertyPage::OnCloseupConfiguration() {
    LoadSelectedConfiguration();
}

void CMyConfigPropertyPage::OnDropdownDefaultConfiguration() {
    FillList(m_cbDefaultConfiguration);
}

void CMyConfigPropertyPage::OnCloseupDefaultConfiguration() {
    const QString chosen = m_cbDefaultConfiguration->SelectedText();
    if (!chosen.isEmpty())
        m_strDefaultConfiguration = chosen;
    else
        ShowDefaultConfiguration(); // closed without a choice: the default stays
}

// Works from the count in the store, not from the entries in the box: with 3 stored, +1 gives 4.
// Nothing is written here; the caller puts the result into its batch.
int CMyConfigPropertyPage::NumConfigsChangedBy(int by) const {
    return m_store.GetProfileInt(QString(), NumConfigsValue, 0) + by;
}

void CMyConfigPropertyPage::OnSave() {
    const QString name = NameBoxText();
    if (name.isEmpty() || !RefuseBrokenName(name, tr("The configuration was not saved.")))
        return;
    m_cbDefaultConfiguration->AddSorted(name);
    // The marker and the new count are just collected here; they are not in the store when this
    // method emits the signal.
    CSettingsBatch batch;
    batch.WriteProfileInt(CSettingsStore::ConfigurationsPrefix + name, ConfigMarkerValue, 1);
    batch.WriteProfileInt(QString(), NumConfigsValue, NumConfigsChangedBy(+1));
    // Read after the name was added, so it takes what the default box shows by then.
    m_strDefaultConfiguration = m_cbDefaultConfiguration->currentText();
    emit saveRequested(name, batch);
}

void CMyConfigPropertyPage::OnDelete() {
    const QString name = NameBoxText();
    if (name.isEmpty() || !RefuseBrokenName(name, tr("No configuration was deleted.")))
        return;
    // Only the entry of exactly this name leaves the default box, not one it is a prefix of.
    const int entry = m_cbDefaultConfiguration->findText(name, Qt::MatchFixedString);
    if (entry >= 0)
        m_cbDefaultConfiguration->removeItem(entry);
    // The removal and the new count share one batch, so they reach the store through a single
    // Commit.
    CSettingsBatch batch;
    batch.DeleteConfiguration(name);
    batch.WriteProfileInt(QString(), NumConfigsValue, NumConfigsChangedBy(-1));
    m_store.Commit(batch);
}
