#pragma once

#include "config/MailConfig.h"

#include <QString>

class CSettingsStore;

// The values of the configuration in config.Section, each with its default when absent,
// the password unprotected.
void ReadMailConfig(const CSettingsStore& store, CMailConfig& config);

// The settings that apply to all configurations, with their defaults.
struct CAppSettings {
    int QueryTime = 5;
    QString MailClient;
    QString MailClientWindowName;
    QString MailClientWorkingDirectory;
    int MailClientForeground = 0;
    QString DefaultConfiguration;
};
CAppSettings ReadAppSettings(const CSettingsStore& store);
