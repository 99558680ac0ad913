/*
 * Defines the main dialog's shared state and the page objects, one of which g_currentPage points
 * to once a tab is selected; the message strings stay empty until the dialog's LoadTexts fills
 * them.
 */
#include "app/globals.h"

#include "pages/about_tab.h"
#include "pages/configuration_tab.h"
#include "pages/profile_tab.h"
#include "pages/site_survey_tab.h"
#include "pages/statistics_tab.h"
#include "pages/status_tab.h"

CTabPage* g_currentPage = nullptr;

int g_isWindowsXP = 0;
int g_hasSystemManager = 0;
int g_reducedTabs = 0;
int g_prevReducedTabs = 0;
int g_adapterStartCount = 0;

std::string g_msgAdhocNeedsSsid;
std::string g_msgNeedWepKeys;
std::string g_msgPassphraseTooShort;
std::string g_msgWep64Length;
std::string g_msgWep128Length;

CStatusTab g_statusTab;
CConfigurationTab g_configurationTab;
CProfileTab g_profileTab;
CSiteSurveyTab g_siteSurveyTab;
CStatisticsTab g_statisticsTab;
CAboutTab g_aboutTab;
