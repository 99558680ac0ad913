#include "app/main_dialog.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "adapter/adapter.h"
#include "app/globals.h"
#include "pages/about_tab.h"
#include "pages/configuration_tab.h"
#include "pages/country_selector_dlg.h"
#include "pages/page_helpers.h"
#include "pages/page_state.h"
#include "pages/profile_tab.h"
#include "pages/site_survey_tab.h"
#include "pages/statistics_tab.h"
#include "pages/status_tab.h"
#include "pages/xp_config_dlg.h"
#include "platform/message_filter.h"
#include "platform/profile_string.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"
#include "settings/settings_file.h"

namespace {

constexpr UINT_PTR kChannelTimer = 2;      // the live channel
constexpr UINT_PTR kStartTimer = 3;        // retries the adapter start while there is none
constexpr UINT_PTR kStartSurveyTimer = 4;  // looks whether the start's survey has ended
constexpr UINT_PTR kPauseTimer = 5;        // the pause after a loss, before the retries
constexpr UINT kStartSurveyPollMs = 50;
// A survey that ends within this (the simulation's, a card's cached results) finishes the start
// at once.
constexpr unsigned kStartSurveyInlineMs = 100;
constexpr UINT kStatusMs = 500;
constexpr UINT kChannelMs = 100;
constexpr UINT kStartMs = 5000;
constexpr UINT kPauseAfterLossMs = 3000;

constexpr const char* kTabKeys[kTabCount] = {"Status",      "Configuration", "Profile",
                                             "Site Survey", "Statistics",    "About"};

std::string TabText(int page) {
    return g_languageTable.Lookup("Tab Ctrl Name", kTabKeys[page]);
}

void MaskSecretFields() {
    g_maskPassphrase = g_maskWepKey = g_maskWpaPassphrase = 1;
}

constexpr const char* kMsgCannotSave =
    "The settings cannot be saved in %s. Changes last only until the utility ends.";
constexpr const char* kMsgFileAtFault =
    "The settings cannot be saved: %s is not a plain file of yours. Changes last only until "
    "the utility ends.";
constexpr const char* kMsgSettingsInUse =
    "The settings were not saved: another program is using the settings file %s. Try again "
    "in a moment.";
constexpr const char* kMsgLanguageFileRefused =
    "%s cannot be read as a language file. The texts are shown in English.";

std::string AbsolutePath(const char* path) {
    std::error_code error;
    std::filesystem::path absolute =
        std::filesystem::absolute(platform::NativePath(path), error).lexically_normal();
    std::string text = error ? std::string(path) : absolute.string();
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A translated text with its "%s" filled in; nothing else in it is a format.
void Warn(CWnd& owner, const char* key, const std::string& detail) {
    std::string text = WarningText(key);
    if (size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, detail);
    // Told before LoadTexts: the title is looked up here.
    owner.MessageBox(text.c_str(), WarningText("Warning Title").c_str(), MB_ICONEXCLAMATION);
}

}  // namespace

CMainDlg::CMainDlg(CWnd* parent) : CDialog(res::IDD_MAIN, parent) {
    m_hIcon = LoadIcon(res::IDI_APP);

    using namespace res::main_dlg;
    OnNotify(IDC_TAB, TCN_SELCHANGE, [this] { SelectTab(m_tabCtrl.GetCurSel()); });
    OnNotify(IDC_APPLY, BN_CLICKED, [this] { OnApply(); });
    OnCommand(res::ID_TRAY_OPEN, [this] {
        SelectTab(kStatusTab);
        ShowWindow(SW_SHOW);
    });
    OnCommand(res::ID_TRAY_ABOUT, [this] {
        SelectTab(g_reducedTabs == 1 ? int(kReducedAboutTab) : int(kAboutTab));
        ShowWindow(SW_SHOW);
    });
    OnCommand(res::ID_TRAY_EXIT, [this] { OnExit(); });
    OnMessage(kMsgExit, [this](WPARAM, LPARAM) {
        OnExit();
        return 0;
    });
    OnMessage(kMsgHandOver, [this](WPARAM, LPARAM) {
        if (g_adapterReady == 0 && !m_startSurvey)
            OnHandOver();
        return 0;
    });
    OnMessage(kMsgShow, [this](WPARAM, LPARAM) {
        // Also while the start's survey runs: the icon is there already.
        if (g_adapterReady == 1 || m_startSurvey)
            ShowWindow(SW_RESTORE);
        return 0;
    });
    platform::AcceptFromOtherPrograms(*this, {kMsgExit, kMsgHandOver, kMsgShow});
    // Unplugging is noticed by the adapter's 500 ms reading; a removal query is never refused.
    OnMessage(WM_DEVICECHANGE, [](WPARAM, LPARAM) { return TRUE; });
    OnMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        m_shown = shown != FALSE;
        // Shown, every reading reaches the window: a thread reading first would only add a
        // wakeup to each.
        m_sampler.OnWindowThread(shown != FALSE);
        // What was read while hidden shows at once: the histograms are whole.
        if (shown != FALSE && m_sampler.Running())
            TakeSampled();
        KeepLiveChannel(shown != FALSE);
        return 0;
    });
}

CMainDlg::~CMainDlg() {
    m_sampler.Stop();
    settings::SetSaveFailureHandler(nullptr);  // it tells through this dialog
}

void CMainDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    using namespace res::main_dlg;
    DDX_Control(pDX, IDC_CANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_OK, m_btnOK);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_TAB, m_tabCtrl);
}

BOOL CMainDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    if (m_tabCtrl.GetSafeHwnd()) {
        CRect tab;
        m_tabCtrl.GetWindowRect(tab);
        g_tabWidth = tab.Width();
    }

    settings::RemoveStaleTemporaryFiles();
    g_languageTable.Init();
    SetWindowText(WindowTitle());
    if (platform::ProfileFileCondition(kLanguageFile) == platform::FileCondition::kRefused)
        Warn(*this, kMsgLanguageFileRefused, AbsolutePath(kLanguageFile));
    settings::SetSaveFailureHandler([this](settings::SaveFailure failure) {
        if (m_bLeaving)
            return;  // no message to hold up an end asked for
        if (failure == settings::SaveFailure::kInUse) {
            // Every time: the next save may find the file free again.
            Warn(*this, kMsgSettingsInUse, AbsolutePath(g_settingsPath.c_str()));
        } else if (!m_bToldSaveFailure) {
            // Once: every later save would fail the same way.
            m_bToldSaveFailure = true;
            const std::string fault = platform::ProfileFileAtFault();
            if (fault.empty())
                Warn(*this, kMsgCannotSave, AbsolutePath("."));
            else
                Warn(*this, kMsgFileAtFault, AbsolutePath(fault.c_str()));
        }
    });

    g_adapterReady = 0;
    g_profileStatus = kProfileInForce;
    MaskSecretFields();
    g_reducedTabs = g_prevReducedTabs = 0;
    g_adapterStartCount = 0;

    settings::EnsureSettingsFile();
    settings::ReadXPSettings();
    settings::ReadProfileListWidths();
    settings::ReadSiteSurveyListWidths();

    g_aboutTab.m_logo.LoadBitmaps(res::IDB_LOGO, res::IDB_LOGO_MASK);
    g_aboutTab.m_banner.LoadBitmaps(res::IDB_BANNER, res::IDB_BANNER_MASK);
    g_statusTab.m_logo.LoadBitmaps(res::IDB_LOGO, res::IDB_LOGO_MASK);

    InsertTabs();

    if (!m_trayIcon.Create(CSystemTray::kCallbackMessage, "Vorlanx",
                           LoadIcon(res::IDI_TRAY_NO_LINK), res::IDR_TRAY_MENU))
        return FALSE;
    LoadTexts();
    // No icon until the adapter is up; the hidden window stays for later.
    m_trayIcon.RemoveIcon(res::IDI_TRAY_NO_LINK);
    // The retry runs only while there is no adapter: a successful start ends it.
    m_startTimer = SetTimer(kStartTimer, kStartMs);
    StartAdapter();

    EnableApply(FALSE);
    SelectTab(kStatusTab);
    return TRUE;
}

void CMainDlg::LoadTexts() {
    m_btnOK.SetWindowText(g_languageTable.Lookup("Main Dialog", "OK"));
    m_btnCancel.SetWindowText(g_languageTable.Lookup("Main Dialog", "Cancel"));
    m_btnApply.SetWindowText(g_languageTable.Lookup("Main Dialog", "Apply"));

    g_warningTitle = WarningText("Warning Title");
    g_msgAdhocNeedsSsid = WarningText("Station can't start a Ad-hoc without a SSID.");
    g_msgNeedWepKeys = WarningText("Please input WEP keys.");
    g_msgPassphraseTooShort = WarningText("Please input more than 8 characters.");
    g_msgWep64Length = WarningText("WEP64Length");
    g_msgWep128Length = WarningText("WEP128Length");
}

void CMainDlg::InsertTabs() {
    m_tabCtrl.DeleteAllItems();
    if (g_reducedTabs == 1) {
        for (int i = 0; i < int(std::size(kReducedTabSet)); ++i)
            m_tabCtrl.InsertItem(i, TabText(kReducedTabSet[i]).c_str());
    } else {
        for (int i = 0; i < kTabCount; ++i)
            m_tabCtrl.InsertItem(i, TabText(i).c_str());
    }
}

CTabPage* CMainDlg::PageAt(int index) const {
    static CTabPage* const kPages[kTabCount] = {&g_statusTab,     &g_configurationTab,
                                                &g_profileTab,    &g_siteSurveyTab,
                                                &g_statisticsTab, &g_aboutTab};
    if (g_reducedTabs == 1) {
        if (index < 0 || index >= int(std::size(kReducedTabSet)))
            return nullptr;
        index = kReducedTabSet[index];
    }
    return (index >= 0 && index < kTabCount) ? kPages[index] : nullptr;
}

void CMainDlg::SelectTab(int index) {
    if (g_currentPage != nullptr && g_currentPage->GetSafeHwnd())
        g_currentPage->DestroyWindow();
    if (CTabPage* page = PageAt(index)) {
        page->CreatePage(this);
        g_currentPage = page;
    }
    m_tabCtrl.SetCurSel(index);
}

void CMainDlg::EnableApply(BOOL enable) {
    m_btnApply.EnableWindow(enable);
}

void CMainDlg::StartAdapter() {
    if (g_adapterReady != 0 || m_startSurvey || g_adapter.CheckAdapter() != 1)
        return;
    KillTimer(kStartTimer);
    SettleDomain();
    if (m_bLeaving || !g_adapter.CanStart())
        return;

    ++g_adapterStartCount;
    // Only a system with a wireless manager of its own has one to hand the adapter over from.
    g_hasSystemManager = g_adapter.HasSystemManager() == 1 ? 1 : 0;
    if (g_hasSystemManager == 1)
        OfferXPConfiguration();
    if (m_bLeaving)
        return;
    m_trayIcon.AddIcon(LoadIcon(res::IDI_TRAY_NO_LINK), res::IDR_TRAY_MENU);

    g_currentProfile = g_profileTab.ReadCurrentProfile();
    g_adapter.ReadAdapterInfo();
    g_profileTab.ReadProfile(g_currentProfile, g_workingSettings);
    g_profileTab.ReadProfile(g_currentProfile, g_savedSettings);

    m_startSurvey = AfxBeginThread([this] {
        m_startSurveyFound = g_adapter.SiteSurvey(m_startSurveyEntries.data());
        return 0u;
    });
    if (m_startSurvey->WaitFor(kStartSurveyInlineMs))
        FinishStart();
    else
        SetTimer(kStartSurveyTimer, kStartSurveyPollMs);
}

// The rest of the start, once its survey has ended: the survey's networks come before the
// first apply.
void CMainDlg::FinishStart() {
    KillTimer(kStartSurveyTimer);
    m_startSurvey.reset();
    g_surveyEntries = m_startSurveyEntries;
    g_surveyResults = survey::Split(g_surveyEntries, m_startSurveyFound);

    g_adapter.ApplySettings(g_workingSettings);
    g_statistics = {};  // a new start counts from its own first read
    g_adapterReady = 1;
    StartSampling();
    // Without a notification area there is no icon to open the window from. Posted: the
    // first start runs while the dialog is being made, which hides it afterwards.
    if (!platform::NotificationAreaPresent())
        PostMessage(kMsgShow);
}

void CMainDlg::SettleDomain() {
    if (settings::ConsumeFirstRun()) {
        CCountrySelectorDlg selector;
        selector.DoModal();
        // Ended by an exit, the selector made no choice: the next start asks again.
        if (m_bLeaving) {
            settings::ReopenFirstRun();
            return;
        }
        settings::ReadDomain();
        if (const std::optional<int> code = settings::ApplyDomain())
            g_adapter.SetChannelPlanByCountry(*code);
        Sleep(500);  // gives the adapter time to switch its channel plan
    } else {
        settings::LoadDomain();
    }
}

void CMainDlg::OfferXPConfiguration() {
    if (g_xpDialogEnabled == 1) {
        // Only at the first start of a run: a re-plug does not ask again.
        if (g_adapterStartCount == 1 && g_adapter.IsXPConfig() == 1) {
            CXPConfigDlg dialog;
            dialog.DoModal();
        }
    } else if (g_adapter.EnableZeroConfig(g_xpZeroConfig == 1 ? 1 : 0) != 1) {
        ShowWarningFor(*this, kMsgHandOverRefused);
    }
}

void CMainDlg::OnTimer(UINT_PTR id) {
    switch (id) {
        case kChannelTimer:
            if (g_adapterReady == 1)
                g_adapter.RefreshChannel(&g_linkStatus);
            break;
        case kStartTimer:
            StartAdapter();
            break;
        case kPauseTimer:
            KillTimer(kPauseTimer);
            m_startTimer = SetTimer(kStartTimer, kStartMs);
            break;
        case kStartSurveyTimer:
            if (m_startSurvey && m_startSurvey->IsFinished())
                FinishStart();
            break;
    }
    CDialog::OnTimer(id);
}

void CMainDlg::StartSampling() {
    m_samplerCounters = g_statistics;
    {
        std::lock_guard lock(m_sampledMutex);
        m_sampled = {};
    }
    m_sampler.Start(
        std::chrono::milliseconds(kStatusMs), [this] { return Sample(); },
        [this] { TakeSampled(); });
}

// One reading: presence, then statistics and link as the window's tick read them. On the
// sampling thread while the window is hidden, on the window thread while it is shown. True
// when the window thread is to hear of it.
bool CMainDlg::Sample() {
    // Samples kept for a hidden window are handed over now and then, however quiet the link.
    constexpr size_t kTrafficKept = 1024;
    const bool unplugged = g_adapter.IsUnplugged() == 1;
    int counted = 0;
    LinkStatus link{};
    int xpConfig = 0;
    bool hasChannel = true;
    if (!unplugged) {
        counted = g_adapter.ReadStatistics(&m_samplerCounters);
        g_adapter.RefreshLinkStatus(&link);
        xpConfig = g_adapter.IsXPConfig();
        // Without a channel the adapter is not operating: nothing to show.
        hasChannel = g_adapter.HasChannel(&link) == 1;
    }
    const UINT icon = TrayIconFor(link.networkMode, link.signalStrength);
    const Shown shown{icon, icon == res::IDI_TRAY_NO_LINK ? std::string() : link.ssid,
                      link.linkState == kLinkInfrastructure, xpConfig, hasChannel};
    // Hidden, only this thread wakes, twice a second: each wakeup costs less with fewer pages
    // mapped, and trimming here, not on the window thread, maps back only what this runs.
    if (m_shown)
        m_trimmer.Shown();
    else
        m_trimmer.WhileHidden(std::chrono::steady_clock::now());
    std::lock_guard lock(m_sampledMutex);
    if (counted == 1)
        m_sampled.traffic.emplace_back(m_samplerCounters.txBytesDelta,
                                       m_samplerCounters.rxBytesDelta);
    m_sampled.statistics = m_samplerCounters;
    m_sampled.link = link;
    m_sampled.unplugged = unplugged;
    m_sampled.xpConfig = xpConfig;
    m_sampled.hasChannel = hasChannel;
    const bool tell =
        m_shown || unplugged || shown != m_sampled.told || m_sampled.traffic.size() >= kTrafficKept;
    if (tell)
        m_sampled.told = shown;
    return tell;
}

// What the sampling thread read since the window thread last heard: every traffic sample in
// order, then presence and link as they are now.
void CMainDlg::TakeSampled() {
    Sampled taken;
    {
        std::lock_guard lock(m_sampledMutex);
        taken.traffic.swap(m_sampled.traffic);
        taken.statistics = m_sampled.statistics;
        taken.link = m_sampled.link;
        taken.unplugged = m_sampled.unplugged;
        taken.xpConfig = m_sampled.xpConfig;
        taken.hasChannel = m_sampled.hasChannel;
    }
    if (g_adapterReady != 1)
        return;
    if (taken.unplugged) {
        OnAdapterLost();
        return;
    }
    for (const auto& [tx, rx] : taken.traffic)
        g_statisticsTab.AddTrafficSample(tx, rx);
    g_statistics = taken.statistics;
    const int connectChannel = g_linkStatus.connectChannel;  // the Status page's own note
    g_linkStatus = taken.link;
    g_linkStatus.connectChannel = connectChannel;
    g_statusTab.FollowLinkState();
    g_statusTab.UpdateTrayIcon(g_linkStatus.signalStrength);
    UpdateTabSet(taken.xpConfig);
    if (!taken.hasChannel) {
        ShowWindow(SW_HIDE);
        return;
    }
    // The page first: a Status page that notes a new link's channel ends the live one.
    if (g_currentPage != nullptr && g_currentPage->GetSafeHwnd())
        g_currentPage->TakeReading();
    FollowLiveChannel();
}

void CMainDlg::FollowLiveChannel() {
    KeepLiveChannel(IsWindowVisible() != FALSE);
}

// The live channel is shown only on the Status page, and only while no link has noted its
// own: it is read only then, and at once when it comes into view, so a hidden dialog or a
// steady link costs nothing.
void CMainDlg::KeepLiveChannel(bool shown) {
    const bool wanted = shown && ShowsLiveChannel(g_linkStatus.linkState, g_awaitingLink);
    if (wanted == (m_channelTimer != 0))
        return;
    if (wanted) {
        if (g_adapterReady == 1)
            g_adapter.RefreshChannel(&g_linkStatus);
        m_channelTimer = SetTimer(kChannelTimer, kChannelMs);
    } else {
        KillTimer(kChannelTimer);
        m_channelTimer = 0;
    }
}

void CMainDlg::ShowScanningTipAndRemoveIcon() {
    const std::string description(g_driverDescription, strnlen(g_driverDescription, 14));
    m_trayIcon.SetIconAndTip(res::IDI_TRAY_NO_LINK, description + "Scanning");
    m_trayIcon.RemoveIcon(res::IDI_TRAY_NO_LINK);
}

void CMainDlg::OnAdapterLost() {
    m_sampler.Stop();
    g_adapterReady = 0;
    OnCancel();
    SelectTab(kStatusTab);
    ShowWindow(SW_HIDE);
    ShowScanningTipAndRemoveIcon();
    g_adapter.Stop();
    // The pause runs on a timer, so the window still takes 1177 and 1179 meanwhile.
    SetTimer(kPauseTimer, kPauseAfterLossMs);
}

void CMainDlg::UpdateTabSet(int xpConfig) {
    if (xpConfig == 1) {
        g_reducedTabs = 1;
        if (g_prevReducedTabs != 1) {
            InsertTabs();
            SelectTab(kStatusTab);
        }
    } else {
        g_reducedTabs = 0;
        if (g_prevReducedTabs != 0) {
            InsertTabs();
            SelectTab(kStatusTab);
            // The adapter is ours again: give it our settings. Noted first, so that ticks
            // during a refusal's message do not apply them again.
            g_prevReducedTabs = 0;
            ApplyWorkingSettings();
        }
    }
    g_prevReducedTabs = g_reducedTabs;
}

bool CMainDlg::ValidateWorkingSettings() {
    if (!configuration::IsSsidValid(g_workingSettings)) {
        ShowWarning(*this, g_msgAdhocNeedsSsid);
        return false;
    }
    if (g_workingSettings.encryptionMode == kWep &&
        !configuration::IsDefaultKeyValid(g_workingSettings)) {
        ShowWarning(*this, g_msgNeedWepKeys);
        return false;
    }
    if (g_workingSettings.encryptionMode == kTkip || g_workingSettings.encryptionMode == kAes) {
        if (!configuration::IsWpaPassphraseValid(g_workingSettings)) {
            ShowWarning(*this, g_msgPassphraseTooShort, Beep::kNo);
            return false;
        }
        g_workingSettings.authenticationMode =
            g_workingSettings.networkMode == kAdHoc ? kWpaNone : kWpaPsk;
    }
    return WorkingSettingsStorable();
}

bool CMainDlg::WorkingSettingsStorable() {
    const char* refusal = CProfileStore::StoreRefusal(g_workingSettings);
    if (refusal == nullptr)
        return true;
    ShowWarningFor(*this, refusal);
    return false;
}

bool CMainDlg::SaveWorkingSettings() {
    if (!WorkingSettingsStorable())
        return false;
    // A file that takes no writes has been reported, once, as keeping nothing beyond this
    // run: the settings still apply, for this run. A file another program holds has been
    // reported too, and nothing applies: the user tries again once it is free.
    return g_profileTab.WriteProfile(0, g_workingSettings) ||
           settings::LastSaveFailure() == settings::SaveFailure::kUnwritable;
}

void CMainDlg::OnApply() {
    if (g_adapterReady == 0)
        return;
    g_awaitingLink = true;
    if (!ValidateWorkingSettings())
        return;
    SelectTab(kProfileTab);  // the Profile page's change detection runs before the apply
    // Settings the file refused never reach the adapter.
    if (!SaveWorkingSettings())
        return;
    if (g_profileStatus != kProfileInForce && g_currentProfile == 0) {
        g_profileStatus = kProfileInForce;
        g_profileTab.WriteCurrentProfile(0);
        g_currentProfile = 0;
    }
    g_adapter.ApplySettings(g_workingSettings);
    SelectTab(kStatusTab);
    MaskSecretFields();
    EnableApply(FALSE);
}

void CMainDlg::OnOK() {
    if (g_adapterReady == 0)
        return;
    if (g_profileStatus != kProfileInForce) {
        if (!SaveWorkingSettings())
            return;
        g_profileTab.WriteCurrentProfile(0);
        g_profileStatus = kProfileInForce;
        g_currentProfile = 0;
    }
    if (!ValidateWorkingSettings())
        return;
    if (m_btnApply.IsWindowEnabled()) {
        OnApply();
        // Not saved, and not applied: the window stays for another try.
        if (m_btnApply.IsWindowEnabled())
            return;
    }
    SelectTab(kStatusTab);
    EndDialog(IDOK);
}

void CMainDlg::OnCancel() {
    if (g_profileStatus != kProfileInForce) {
        g_profileStatus = kProfileInForce;
        g_profileTab.WriteCurrentProfile(0);
        g_currentProfile = 0;
    }
    g_profileTab.ReadProfile(g_currentProfile, g_workingSettings);
    g_profileTab.ReadProfile(g_currentProfile, g_savedSettings);
    MaskSecretFields();
    SelectTab(kStatusTab);
    EndDialog(IDCANCEL);
}

BOOL CMainDlg::ApplyWorkingSettings() {
    if (!SaveWorkingSettings())
        return FALSE;
    g_adapter.ApplySettings(g_workingSettings);
    SelectTab(kStatusTab);
    MaskSecretFields();
    EnableApply(FALSE);
    return TRUE;
}

int CMainDlg::CheckWepKeyLength() {
    if (configuration::IsWepKeyLengthValid(g_workingSettings))
        return 1;
    // Only a 64 or a 128 bit key fails.
    const std::string& message =
        g_workingSettings.keyLength == 64 ? g_msgWep64Length : g_msgWep128Length;
    ShowWarning(*this, message);
    return 0;
}

void CMainDlg::SetTrayIconAndTip(UINT iconResourceId, const std::string& tip) {
    m_trayIcon.SetIconAndTip(iconResourceId, tip);
}

// A dialog or message box may be open, with code of this dialog under it that must not find
// the window gone: end them all, and come back once their loops have unwound.
bool CMainDlg::LeaveModalRunsFirst(UINT message) {
    m_bLeaving = true;
    if (!platform::AnyModalRunOpen())
        return false;
    platform::EndModalRuns();
    PostMessage(message);
    return true;
}

std::string CMainDlg::WindowTitle() {
    constexpr std::string_view kSection = "Main Dialog", kKey = "Wireless Configuration Utility";
    const std::string title = g_languageTable.Lookup(std::string(kSection), std::string(kKey));
    if (!title.empty() && title != kKey)
        return title;
    for (size_t i = 0; i < language::kDefaultEntryCount; ++i) {
        const language::DefaultEntry& e = language::kDefaultEntries[i];
        if (e.section == kSection && e.key == kKey)
            return e.value;
    }
    return title;
}

void CMainDlg::OnExit() {
    if (LeaveModalRunsFirst(kMsgExit))
        return;
    const settings::WithoutWaiting leaving;
    OnCancel();
    m_sampler.Stop();
    g_adapter.Stop();
    m_trayIcon.Dispose();
    DestroyWindow();
}

void CMainDlg::OnHandOver() {
    if (LeaveModalRunsFirst(kMsgHandOver))
        return;
    const settings::WithoutWaiting leaving;
    OnCancel();
    SelectTab(kStatusTab);
    ShowWindow(SW_HIDE);
    ShowScanningTipAndRemoveIcon();
    m_sampler.Stop();
    g_adapter.Stop();
    m_trayIcon.Dispose();
    DestroyWindow();
    Sleep(kPauseAfterLossMs);
}
