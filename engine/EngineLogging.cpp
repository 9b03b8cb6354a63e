/*
 * Defines the engine's log category, letting warnings and above through by default.
 */
#include "engine/EngineLogging.h"

Q_LOGGING_CATEGORY(lcEngine, "kerbo.engine", QtWarningMsg)
