#pragma once

#include "options/ClientPage.h"
#include "options/ConfigPage.h"
#include "options/NotifyPage.h"
#include "options/ServerPage.h"

#include <QCoroTask>
#include <QDialog>
#include <array>

class CSettingsStore;
class QDialogButtonBox;
class QTabWidget;

// The blank square in the strip by which the sheet is wider than its pages: it only shows
// the sheet's background.
class CSheetPanel : public QWidget {
    Q_OBJECT
public:
    CSheetPanel();
};

// The options sheet: four pages in tabs with OK, Cancel and Apply. OK and Apply store the
// values of all pages under the name in the configuration page's name box, in one write;
// Cancel stores nothing (what Save and Delete did stays done).
class CMyPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CMyPropertySheet(CSettingsStore& store, QWidget* parent = nullptr);
    ~CMyPropertySheet() override;

    CMyPropertyPage1 m_pageServer;
    CMyPropertyPage2 m_pageNotify;
    MyPropertyPage3 m_pageClient;
    CMyConfigPropertyPage m_pageConfig;
    CSheetPanel m_panel;

    // Shows the sheet application-modal without a nested event loop and completes with
    // QDialog::Accepted or QDialog::Rejected when it closes.
    QCoro::Task<int> DoModal();

    // Puts a configuration and the program-wide values into the members of all pages.
    void FillPages(const CMailConfig& config, const CAppSettings& settings);
    // All pages are to be stored under the given configuration name, with the values in batch.
    void OnSaveConfig(const QString& name, const CSettingsBatch& batch = {});
    // Tells the user, once, when a store since the last call could not be written; false then.
    bool ReportStoreFailure();
    // Writes the members of all pages, and the values in batch, into the store under the name
    // in one replacement of the file; a name that breaks the naming rule is not written.
    // Once stored, the start at login follows the stored choice. False when nothing could be
    // stored.
    bool SaveConfiguration(const QString& name, CSettingsBatch batch = {});

    CPropertyPage* GetActivePage() const;

signals:
    // The settings were written to the store (OK, Apply or a page's Save).
    void stored();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<CPropertyPage*, 4> Pages();
    void OnInitDialog();
    void OnTabChanged(int index);
    void OnApplyRequested();
    bool Apply();
    void UpdateApplyButton();

    CSettingsStore& m_store;
    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    int m_nActive = 0;
    bool m_bInitialized = false;
    bool m_bRefusingTabChange = false;
    bool m_bStoreFailed = false;
    bool m_bSaveRequested = false; // a page's OK asked for the pages to be stored
};
