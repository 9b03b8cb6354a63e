#pragma once

#include <QLoggingCategory>

// The IMAP client's diagnostics, "kerbo.imap": connections, encryption, sign-in outcomes and
// IDLE. Only warnings show unless the user turns more on (QT_LOGGING_RULES="kerbo.*=true").
// Never a password, a token or what a sign-in sends.
Q_DECLARE_LOGGING_CATEGORY(lcImap)
