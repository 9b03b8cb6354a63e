/*
 * Defines lcNotify once; the header only declares it for its includers.
 */
#include "notify/NotifyLogging.h"

Q_LOGGING_CATEGORY(lcNotify, "kerbo.notify", QtWarningMsg)
