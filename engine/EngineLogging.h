#pragma once

#include <QLoggingCategory>

// The engine's diagnostics, "kerbo.engine": checks, failed sign-ins, the pauses before quiet
// reconnection, the network going and coming, the machine waking up.
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a secret.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
