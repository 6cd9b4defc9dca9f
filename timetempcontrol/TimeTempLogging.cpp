/*
 * Defines the log category; its QtInfoMsg threshold keeps debug traces off until a logging rule
 * enables them.
 */
#include "timetempcontrol/TimeTempLogging.h"

Q_LOGGING_CATEGORY(lcTimeTemp, "orvane.timetempcontrol", QtInfoMsg)
