#pragma once

// What the pages ask of the window that holds them. The main dialog is that window; the
// pages know it only through this, so nothing in pages/ reaches up into app/.
#include <string>

#include "platform/wintypes.h"

// The tabs of the full set, by their place on the tab control.
enum Tab {
    kStatusTab = 0,
    kConfigurationTab = 1,
    kProfileTab = 2,
    kSiteSurveyTab = 3,
    kStatisticsTab = 4,
    kAboutTab = 5,
    kTabCount
};
// While the system's own wireless manager holds the adapter only these three are shown.
enum ReducedTab { kReducedStatusTab = 0, kReducedStatisticsTab = 1, kReducedAboutTab = 2 };
constexpr Tab kReducedTabSet[] = {kStatusTab, kStatisticsTab, kAboutTab};

class CPageHost {
public:
    virtual ~CPageHost() = default;

    // The pages enable Apply whenever the user changes a setting.
    virtual void EnableApply(BOOL enable) = 0;
    // Shows page `index` of the current tab set. The page that asks is gone afterwards.
    virtual void SelectTab(int index) = 0;
    // Saves and applies the working settings without checking them, and shows the Status
    // page. FALSE, with nothing applied and the user told, when the settings file refuses
    // them.
    virtual BOOL ApplyWorkingSettings() = 0;
    // 1 when the default WEP key has an acceptable length; otherwise says so and returns 0.
    virtual int CheckWepKeyLength() = 0;
    // The icon in the notification area, with its tooltip.
    virtual void SetTrayIconAndTip(UINT iconResourceId, const std::string& tip) = 0;
    // The live channel is kept current only while the Status page shows it: called when that
    // may have begun, it is read at once.
    virtual void FollowLiveChannel() = 0;
};

extern CPageHost* g_pMainDlg;
