#pragma once

#include <QLoggingCategory>

// The application's diagnostics, "kerbo.app": its start.
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a secret.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
