#pragma once

#include <QLoggingCategory>

// The OAuth 2.0 client's diagnostics, "kerbo.oauth": what the token endpoint answered (never
// the tokens themselves).
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a secret.
Q_DECLARE_LOGGING_CATEGORY(lcOAuth)
