#pragma once

// The program's one top-level window: the six pages on a tab control, Apply, OK and
// Cancel, the tray icon, and the timers that start the adapter and watch it. It is created
// hidden and lives until the program ends; OK, Cancel and the close box only hide it.
#include "controls/system_tray.h"
#include "platform/dialog.h"

class CTabPage;

class CMainDlg : public CDialog {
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

    // Shows page `index` of the current tab set.
    void SelectTab(int index);
    // Saves and applies the working settings without checking them. FALSE, with nothing
    // applied and the user told, when the settings file refuses them.
    BOOL ApplyWorkingSettings();
    // 1 when the default WEP key has an acceptable length; otherwise says so and returns 0.
    int CheckWepKeyLength();
    // The pages enable Apply whenever the user changes a setting.
    void EnableApply(BOOL enable);

    CSystemTray m_trayIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

private:
    void LoadTexts();
    void InsertTabs();
    void StartAdapter();
    void SettleDomain();
    void OfferXPConfiguration();
    void OnAdapterLost();
    void UpdateTabSet();
    bool ValidateWorkingSettings();
    // Whether the settings file can hold the working settings; if not, says what it refuses.
    bool WorkingSettingsStorable();
    // Writes the working settings as profile 0; says so when the settings file refuses.
    bool SaveWorkingSettings();
    void OnApply();
    void OnExit();
    void OnHandOver();
    bool LeaveModalRunsFirst(UINT message);
    void ShowScanningTipAndRemoveIcon();
    CTabPage* PageAt(int index) const;

    UINT_PTR m_statusTimer = 0;
    UINT_PTR m_channelTimer = 0;
    UINT_PTR m_startTimer = 0;
    CButton m_btnCancel;
    CButton m_btnOK;
    CButton m_btnApply;
    CTabCtrl m_tabCtrl;
    HICON m_hIcon;
    bool m_bToldSaveFailure = false;
    bool m_bLeaving = false;  // exit or hand-over under way
};
