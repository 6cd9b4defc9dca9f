#include "manager/model/ManagerLogging.h"

Q_LOGGING_CATEGORY(lcManagerModel, "orvane.manager.model")
Q_LOGGING_CATEGORY(lcManagerEngine, "orvane.manager.engine")
Q_LOGGING_CATEGORY(lcManagerUnits, "orvane.manager.units")
Q_LOGGING_CATEGORY(lcManagerExplorer, "orvane.manager.explorer")
Q_LOGGING_CATEGORY(lcManagerCrawls, "orvane.manager.crawls")
Q_LOGGING_CATEGORY(lcManagerShell, "orvane.manager.shell")
