#pragma once

#include <QLoggingCategory>

// The notifications' diagnostics, "kerbo.notify": what the desktop's notification service
// answered.
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a secret.
Q_DECLARE_LOGGING_CATEGORY(lcNotify)
