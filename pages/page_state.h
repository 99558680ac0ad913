#pragma once

// Program-wide state that the pages share with each other and with the main dialog. A page
// that changes what another shows changes it here; the other reads it when it next shows.
#include <string>
#include <vector>

#include "adapter/adapter.h"

// 1: the Configuration page masks the passphrase, WEP key and WPA passphrase fields.
extern int g_maskPassphrase;
extern int g_maskWepKey;
extern int g_maskWpaPassphrase;

extern int g_profileStatus;  // what the Profile page reports as pending; 0 nothing
extern int g_currentProfile;
extern int g_tabWidth;  // pixels, for centring the logos

extern std::string g_warningTitle;

// True until a refresh finds the link up; Apply and Connect set it again, so the channel is
// noted anew when the next link comes up.
extern bool g_awaitingLink;

// The last survey: how many entries of g_surveyEntries it filled, and those entries sorted
// into ad hoc and infrastructure networks, each in survey order.
struct SurveyResults {
    int count = 0;
    std::vector<SurveyEntry> adHoc;
    std::vector<SurveyEntry> infrastructure;
};
extern SurveyResults g_surveyResults;
