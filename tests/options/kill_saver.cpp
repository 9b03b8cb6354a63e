// Saves configurations through the options sheet without end, for the kill test: each save
// fills the pages with the values of the next generation (KillSaveGenerations.h) and stores
// them with Apply, or with Save for a new configuration. Once the sheet is open it prints
// "ready"; before each save "saving GENERATION", after it "saved GENERATION" or
// "failed GENERATION".
//
//   kill_saver SETTINGS_FILE FIRST_GENERATION

#include "KillSaveGenerations.h"
#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 || !InitPasswordProtection(KeyBackend::KeyFile))
        return 2;
    CSettingsStore store(QString::fromLocal8Bit(argv[1]));
    CMyPropertySheet sheet(store);
    sheet.show();
    QPushButton* save = SheetTest::Control<QPushButton>(&sheet.m_pageConfig, "save");
    QPushButton* apply = SheetTest::SheetButton(sheet, QDialogButtonBox::Apply);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int generation = std::atoi(argv[2]);; ++generation) {
        const QString name = KillSave::NameOf(generation);
        sheet.FillPages(KillSave::ConfigOf(generation), KillSave::AppOf(generation));
        sheet.m_pageConfig.m_cbConfiguration->setEditText(name);
        std::printf("saving %d\n", generation);
        std::fflush(stdout);
        if (name == KillSave::NewName) {
            save->click();
        } else {
            sheet.m_pageServer.SetModified();
            apply->click();
        }
        const bool stored = store.GetProfileInt(CSettingsStore::ConfigurationsPrefix + name, "Port",
                                                0) == generation;
        std::printf("%s %d\n", stored ? "saved" : "failed", generation);
        std::fflush(stdout);
        if (!stored)
            return 1;
    }
}
