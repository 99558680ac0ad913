#pragma once

// The program's one top-level window: the six pages on a tab control, Apply, OK and
// Cancel, the tray icon, and the timers that start the adapter and watch it. It is created
// hidden and lives until the program ends; OK, Cancel and the close box only hide it.
#include <array>
#include <memory>

#include "adapter/adapter.h"
#include "controls/system_tray.h"
#include "pages/page_host.h"
#include "platform/app.h"
#include "platform/dialog.h"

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
    void UpdateTabSet();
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
    UINT_PTR m_statusTimer = 0;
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
