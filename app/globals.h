#pragma once

// Program-wide state of the main dialog. What the pages share with it is theirs
// (pages/page_state.h, pages/page_host.h); the adapter's records live in adapter/adapter.h,
// the settings values in settings/, the page objects with their classes.
#include <string>

#include "pages/page_host.h"
#include "pages/page_state.h"

class CTabPage;

extern CTabPage* g_currentPage;  // the page whose window exists

extern int g_isWindowsXP;
// The system has a wireless manager of its own (set at each adapter start from the library).
extern int g_hasSystemManager;
extern int g_reducedTabs;  // the system's own wireless manager holds the adapter
extern int g_prevReducedTabs;
extern int g_adapterStartCount;

extern std::string g_msgAdhocNeedsSsid;
extern std::string g_msgNeedWepKeys;
extern std::string g_msgPassphraseTooShort;
extern std::string g_msgWep64Length;
extern std::string g_msgWep128Length;
