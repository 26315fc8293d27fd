/*
 * Defines the program-wide state pointers, null until assigned elsewhere.
 */
#include "core/prefs.h"
#include "core/records.h"

AppGlobals *GLOBALS = nullptr;
Preferences *PREFS = nullptr;
