#include "library/LibraryLogging.h"

Q_LOGGING_CATEGORY(lcLibrary, "orvane.library", QtInfoMsg)
