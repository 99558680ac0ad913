#pragma once

// Program-wide state shared by the main dialog and the pages. The adapter's records live in
// adapter/adapter.h, the settings values in settings/, the page objects with their classes.
#include <string>

class CMainDlg;
class CTabPage;

extern CMainDlg* g_pMainDlg;
extern CTabPage* g_currentPage;  // the page whose window exists

extern int g_isWindowsXP;
extern int g_reducedTabs;  // the system's own wireless manager holds the adapter
extern int g_prevReducedTabs;
extern int g_adapterStartCount;

// 1: the Configuration page masks the passphrase, WEP key and WPA passphrase fields.
extern int g_maskPassphrase;
extern int g_maskWepKey;
extern int g_maskWpaPassphrase;

extern int g_profileStatus;  // what the Profile page reports as pending; 0 nothing
extern int g_currentProfile;
extern int g_tabWidth;  // pixels, for centring the logos

extern std::string g_warningTitle;
extern std::string g_msgAdhocNeedsSsid;
extern std::string g_msgNeedWepKeys;
extern std::string g_msgPassphraseTooShort;
extern std::string g_msgWep64Length;
extern std::string g_msgWep128Length;
