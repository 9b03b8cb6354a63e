#pragma once

#include <QLoggingCategory>

// The IMAP client's diagnostics, "kerbo.imap": connections, encryption, sign-in outcomes, IDLE.
// Off but for warnings unless turned on (QT_LOGGING_RULES="kerbo.*=true"); never a password, a
// token or what a sign-in sends.
Q_DECLARE_LOGGING_CATEGORY(lcImap)
