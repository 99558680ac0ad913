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

// What the Profile page reports as pending; its status line and buttons follow from it
// (profile::kStatusRows).
enum ProfileStatus {
    kProfileInForce = 0,          // nothing pending: the settings in force are shown
    kProfileCreating = 1,         // a new name is typed: remember to save
    kProfileSaved = 2,            // just saved: press Activate to apply it
    kProfileShown = 3,            // a stored profile, as it is stored
    kProfileModified = 4,         // the working settings differ from the profile shown
    kProfileBuiltInModified = 5,  // they differ from the built-in profile
    kProfileStatusCount
};
extern ProfileStatus g_profileStatus;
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
