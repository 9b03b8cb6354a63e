/*
 * Defines the log category the IMAP sources share.
 */
#include "imap/ImapLogging.h"

// Without QtWarningMsg, debug messages would be enabled by default.
Q_LOGGING_CATEGORY(lcImap, "kerbo.imap", QtWarningMsg)
