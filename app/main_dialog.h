#pragma once

// The program's one top-level window: the six pages on a tab control, Apply, OK and
// Cancel, the tray icon, and the timers that start the adapter and watch it. It is created
// hidden and lives until the program ends; OK, Cancel and the close box only hide it.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "adapter/adapter.h"
#include "controls/system_tray.h"
#include "pages/page_host.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/periodic_worker.h"
#include "platform/working_set.h"

class CTabPage;

class CMainDlg : public CDialog, public CPageHost {
public:
    // Private messages other programs may post (found by the window title).
    static constexpr UINT kMsgExit = 1177;
    static constexpr UINT kMsgHandOver = 1178;
    static constexpr UINT kMsgShow = 1179;

    explicit CMainDlg(CWnd* parent = nullptr);
    ~CMainDlg() override;

    // The title other programs find the window by: the language's, or the English one when
    // the language file has none (an untitled window could not be found).
    static std::string WindowTitle();

    BOOL OnInitDialog() override;

    // What the pages ask of it (pages/page_host.h).
    void SelectTab(int index) override;
    BOOL ApplyWorkingSettings() override;
    int CheckWepKeyLength() override;
    void EnableApply(BOOL enable) override;
    void SetTrayIconAndTip(UINT iconResourceId, const std::string& tip) override;
    void FollowLiveChannel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

private:
    void LoadTexts();
    void InsertTabs();
    void StartAdapter();
    void FinishStart();
    void SettleDomain();
    void OfferXPConfiguration();
    void OnAdapterLost();
    void UpdateTabSet(int xpConfig);
    void StartSampling();
    bool Sample();
    void TakeSampled();
    bool ValidateWorkingSettings();
    // Whether the settings file can hold the working settings; if not, says what it refuses.
    bool WorkingSettingsStorable();
    // Writes the working settings as profile 0; says so when the settings file refuses. False
    // when they are not to apply: a value the file cannot hold, or the file in another
    // program's turn.
    bool SaveWorkingSettings();
    void OnApply();
    void OnExit();
    void OnHandOver();
    bool LeaveModalRunsFirst(UINT message);
    void ShowScanningTipAndRemoveIcon();
    void KeepLiveChannel(bool shown);
    CTabPage* PageAt(int index) const;

    CSystemTray m_trayIcon;
    // The adapter's presence, statistics and link are read every 500 ms while it runs: on the
    // window thread while the window is shown, and on a thread of their own while it is
    // hidden, when the window thread hears of them only when something it shows would change.
    struct Shown {
        UINT icon = 0;
        std::string tip;  // the SSID when linked
        bool linked = false;
        int xpConfig = -1;
        bool hasChannel = true;
        bool operator==(const Shown&) const = default;
    };
    struct Sampled {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> traffic;  // transmit, receive
        TrafficStatistics statistics{};
        LinkStatus link{};
        bool unplugged = false;
        int xpConfig = 0;
        bool hasChannel = true;
        Shown told;  // what the window thread last heard
    };
    platform::PeriodicWorker m_sampler;
    std::mutex m_sampledMutex;
    Sampled m_sampled;                      // under m_sampledMutex
    TrafficStatistics m_samplerCounters{};  // the sampling thread's own
    platform::HiddenTrimmer m_trimmer;      // the sampling thread's own
    std::atomic<bool> m_shown{false};
    UINT_PTR m_channelTimer = 0;
    UINT_PTR m_startTimer = 0;
    // The start's survey, on a worker: the window answers meanwhile, and the start goes on
    // when it ends.
    std::unique_ptr<CWinThread> m_startSurvey;
    std::array<SurveyEntry, kSurveyCapacity> m_startSurveyEntries{};
    int m_startSurveyFound = 0;
    CButton m_btnCancel;
    CButton m_btnOK;
    CButton m_btnApply;
    CTabCtrl m_tabCtrl;
    HICON m_hIcon;
    bool m_bToldSaveFailure = false;
    bool m_bLeaving = false;  // exit or hand-over under way
};
