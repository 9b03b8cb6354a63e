/*
 * Holds the one definition behind the logging category the header declares.
 */
#include "app/AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "kerbo.app", QtWarningMsg)
