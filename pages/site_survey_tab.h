#pragma once

// The networks of the last survey, of the network mode in force; Rescan surveys again, and
// Connect (or a double-click) takes a network into the working settings.
#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/adapter.h"
#include "pages/page_state.h"
#include "pages/tab_page.h"
#include "platform/controls.h"

namespace survey {

// The six cells of a network's row. The WEP and mode cells are keys of "Site Survey Tab",
// as is "(hidden network)", shown instead of the SSID of a hidden network.
struct Cells {
    std::string ssid;
    std::string mac;
    std::string channel;
    std::string signal;
    const char* wepKey;  // "No", "Yes" (WEP) or "WPA"
    const char* modeKey;
    bool hidden;
};
Cells CellsOf(const SurveyEntry& entry);

// What the network asks for: WPA-PSK when the survey says so, else WEP for any privacy.
NetworkSecurity SecurityOf(const SurveyEntry& entry);

// A network that keeps its name to itself: no SSID, or only NUL bytes in its place.
bool IsHidden(const SurveyEntry& entry);

// An SSID as the list shows it. The name comes from the air: UTF-8 stays as it is; a byte
// that is not UTF-8 shows as \xHH, and a control or direction-changing character as \u+HHHH
// (line breaks, tabs, escapes and NUL bytes included), so every name is readable and stays
// on its row. At most 32 bytes are looked at.
std::string ReadableSsid(std::string_view ssid);

// The working settings after choosing `network`: its channel, mode, SSID (every byte) and
// security, no keys, and the radio settings on automatic.
ProfileRecord Joined(const ProfileRecord& working, const SurveyEntry& network);

// The first `count` entries of a survey, sorted into ad hoc and infrastructure networks.
SurveyResults Split(const std::array<SurveyEntry, kSurveyCapacity>& entries, int count);

// Column header keys and the settings file's default widths.
constexpr std::array<const char*, 6> kColumnKeys{"SSID",   "MAC Address", "Channel",
                                                 "Signal", "WEP",         "Mode"};

}  // namespace survey

class CSiteSurveyTab : public CTabPage {
public:
    CSiteSurveyTab();

    // Sorts the g_surveyResults.count entries of g_surveyEntries into the ad hoc and the
    // infrastructure networks of g_surveyResults (survey::Split).
    void SplitResults();

    std::atomic<int> m_nProgress = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitPage() override;

private:
    void OnRescan();
    void OnListClick();
    void OnListDblClick();
    void OnConnect();
    void OnListKillFocus();
    void OnCtlColor();

    void LoadTexts();
    void FillList(const std::vector<SurveyEntry>& networks);
    const std::vector<SurveyEntry>& NetworksOfMode() const;
    void SelectNetwork(int index);
    void ShowStatus(const char* key);

    std::string m_strStatus;
    CButton m_grpStatus;
    CButton m_btnRescan;
    CButton m_btnConnect;
    CStatic m_stcStatus;
    CProgressCtrl m_progress;
    CListCtrl m_lstNetworks;
};

extern CSiteSurveyTab g_siteSurveyTab;
