#pragma once

#include <QLoggingCategory>

// The settings store's diagnostics, "kerbo.config": a file that cannot be read or written,
// where the password key is kept and what the Secret Service answered.
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a secret.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
