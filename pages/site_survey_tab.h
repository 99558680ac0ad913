#pragma once

// The networks of the last survey, of the network mode in force; Rescan surveys again, and
// Connect (or a double-click) takes a network into the working settings.
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "adapter/adapter.h"
#include "pages/page_state.h"
#include "pages/tab_page.h"
#include "platform/controls.h"

namespace survey {

// The six cells of a network's row. The WEP and mode cells are keys of "Site Survey Tab".
struct Cells {
    std::string ssid;
    std::string mac;
    std::string channel;
    std::string signal;
    const char* wepKey;
    const char* modeKey;
};
Cells CellsOf(const SurveyEntry& entry);

// An SSID as the list shows it. The name comes from the air: UTF-8 stays as it is; a byte
// that is not UTF-8 shows as \xHH, and a control or direction-changing character as \u+HHHH
// (line breaks, tabs and escapes included), so every name is readable and stays on its row.
std::string ReadableSsid(const char* ssid);

// The working settings after choosing `network`: its channel, mode and SSID, no keys, and
// the radio settings on automatic.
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
