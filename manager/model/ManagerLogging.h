#pragma once
// Logging categories of the manager's areas: debug traces of failures kept from the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcManagerModel)
Q_DECLARE_LOGGING_CATEGORY(lcManagerEngine)
Q_DECLARE_LOGGING_CATEGORY(lcManagerUnits)
Q_DECLARE_LOGGING_CATEGORY(lcManagerExplorer)
Q_DECLARE_LOGGING_CATEGORY(lcManagerCrawls)
Q_DECLARE_LOGGING_CATEGORY(lcManagerShell)
