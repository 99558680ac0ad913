/*
 * Defines the pages' shared state; g_pMainDlg starts null, so the Profile page tests it before
 * use.
 */
#include "pages/page_state.h"

#include "pages/page_host.h"

CPageHost* g_pMainDlg = nullptr;

int g_maskPassphrase = 0;
int g_maskWepKey = 0;
int g_maskWpaPassphrase = 0;
ProfileStatus g_profileStatus = kProfileInForce;
int g_currentProfile = 0;
int g_tabWidth = 0;

std::string g_warningTitle;

bool g_awaitingLink = true;

SurveyResults g_surveyResults;
