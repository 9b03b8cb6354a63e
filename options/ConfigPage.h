#pragma once

#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "options/PropertyPage.h"

class CDropDownComboBox;
class QLabel;
class QPushButton;

// The first page of the options sheet: lists the stored configurations, loads the chosen
// one into all pages, saves the pages under a name (which creates a configuration), deletes
// configurations and picks the one the main window selects at start. It is the only page
// that reads the store; the sheet loads and stores the other pages on its signals.
class CMyConfigPropertyPage : public CPropertyPage {
    Q_OBJECT
public:
    explicit CMyConfigPropertyPage(CSettingsStore& store);

    // The default configuration to be stored: the stored one until the user picks another
    // entry in the default box or presses Save.
    QString m_strDefaultConfiguration;

    CDropDownComboBox* m_cbDefaultConfiguration = nullptr;
    CDropDownComboBox* m_cbConfiguration = nullptr;

    // The text shown in the name box.
    QString NameBoxText() const;
    // Empty when the name may be stored, else a message that names the rule it breaks.
    static QString NameRuleBroken(const QString& name);
    // For OK and Apply: false, after telling the user, when the name box holds a name that
    // cannot be stored.
    bool CheckNameBox();

    void OnSave();
    void OnDelete();
    void OnDropdownConfiguration();
    void OnCloseupConfiguration();
    void OnDropdownDefaultConfiguration();
    void OnCloseupDefaultConfiguration();

    // Its only value of a record is the default configuration.
    void Fill(const CMailConfig&, const CAppSettings&) override {}
    void Collect(CMailConfig& config, CAppSettings& settings) const override;

signals:
    // A configuration, with the program-wide values, has been read from the store.
    void configurationLoaded(const CMailConfig& config, const CAppSettings& settings);
    // Save: all pages are to be stored under name, together with the values in batch.
    void saveRequested(const QString& name, const CSettingsBatch& batch);

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange&) override {}

private:
    // Refills the list from the store; false (list untouched) without a Configurations key.
    bool FillList(CDropDownComboBox* box);
    void LoadSelectedConfiguration();
    // What the label and the list's tip say of a damaged configuration.
    static QString DamageNote(const CSettingsStore::DamagedConfiguration& damaged);
    // The label shows whether the configuration chosen is damaged, and where.
    void ShowDamage();
    // Shows m_strDefaultConfiguration in the default box: its entry, the first entry for an
    // empty default, else the stored text.
    void ShowDefaultConfiguration();
    // "NumConfigs" changed by the given amount.
    int NumConfigsChangedBy(int by) const;
    // Shows the rule the name breaks and returns false; true for a storable name.
    bool RefuseBrokenName(const QString& name, const QString& consequence);

    CSettingsStore& m_store;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QLabel* m_lblDamaged = nullptr;
};
