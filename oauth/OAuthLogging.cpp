/*
 * Defines lcOAuth once; the header only declares it for its includers.
 */
#include "oauth/OAuthLogging.h"

Q_LOGGING_CATEGORY(lcOAuth, "kerbo.oauth", QtWarningMsg)
