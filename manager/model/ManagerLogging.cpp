/*
 * Defines the manager's logging categories, which by default pass info messages and above; debug
 * lines appear only once a logging rule enables them.
 */
#include "manager/model/ManagerLogging.h"

Q_LOGGING_CATEGORY(lcManagerModel, "orvane.manager.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcManagerEngine, "orvane.manager.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcManagerUnits, "orvane.manager.units", QtInfoMsg)
Q_LOGGING_CATEGORY(lcManagerExplorer, "orvane.manager.explorer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcManagerCrawls, "orvane.manager.crawls", QtInfoMsg)
Q_LOGGING_CATEGORY(lcManagerShell, "orvane.manager.shell", QtInfoMsg)
