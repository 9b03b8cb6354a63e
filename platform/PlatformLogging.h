#pragma once

#include <QLoggingCategory>

// The platform layer's diagnostics, "kerbo.platform": files and programs the desktop could not
// open.
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a secret.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
