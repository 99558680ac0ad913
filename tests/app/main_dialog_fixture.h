/*
 * Sets up and tears down one main dialog per test, with the process-wide globals and the simulator
 * put back to known values around it. The simulated clock stands still until a test advances it or
 * code under test sleeps, so results do not depend on real time. A test prepares files, scripts
 * and simulator state first, then calls CreateDialog, because the adapter start runs inside that
 * call.
 */
#pragma once

// The main dialog on the simulated adapter, offscreen, with every outside effect scripted:
// message boxes, beeps, modal dialogs, menus, timers and waits.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/adapter.h"
#include "app/globals.h"
#include "app/main_dialog.h"
#include "app/utility_app.h"
#include "pages/status_tab.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/testing_input.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"
#include "settings/profile_store.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"
#include "support/journal.h"
#include "support/scratch_dir.h"
#include "wlandll/wlansim_control.h"

namespace test {

// The last BSSID byte is written as a 0 followed by n, so n has to be a single digit: 2 gives
// 02-00-00-00-00-02.
inline std::string Network(int n, const std::string& ssid, int channel, int signal,
                           const std::string& privacy = "None", const std::string& key = "") {
    std::ostringstream s;
    s << "[Network-" << n << "]\nSSID=" << ssid << "\nBSSID=02-00-00-00-00-0" << n
      << "\nChannel=" << channel << "\nSignal=" << signal
      << "\nMode=Infrastructure\nPrivacy=" << privacy << "\nKey=" << key << "\nTraffic=500\n";
    return s.str();
}

// Tests count on these values: two infrastructure networks in a survey, and Office on channel 11
// accepting only its own WEP key.
inline const std::string kEnvironment = "[Adapter]\nPresent=1\nDescription=Test Adapter 802.11b\n" +
                                        Network(1, "HomeNet", 6, 80) +
                                        Network(2, "Office", 11, 60, "WEP", "0123456789");

class MainDialogTest : public ::testing::Test, protected JournalReader {
protected:
    MainDialogTest() {
        platform::testing::EnsureApplication();
        platform::RegisterDialogTemplates(res::DialogTemplates());
        platform::RegisterMenuTemplates(res::MenuTemplates());
        ::unsetenv("WLANSIM_CONFIG");
        ::unsetenv("WLANSIM_JOURNAL");
        WlanSim_Reset();
        WlanSim_SetManualClock(1);
        WlanSim_LoadConfigText(kEnvironment.c_str());
        // A sleep costs no real time: 500 ms is recorded and moves the simulated clock on by 500
        // ms.
        platform::testing::SetSleepHook([this](DWORD ms) {
            sleeps.push_back(ms);
            WlanSim_AdvanceMs(ms);
        });
        // These globals outlive a test, so each one starts from the same values whatever ran
        // before.
        g_settingsPath = settings::kSettingsFile;
        g_isWindowsXP = 0;
        g_hasSystemManager = 0;
        g_adapterReady = 0;
        g_linkStatus = {};
        g_statistics = {};
        g_workingSettings = g_savedSettings = ProfileRecord{};
        g_currentPage = nullptr;
        g_awaitingLink = true;
    }

    // The window goes first, while the simulator and the sleep hook still serve its shutdown. The
    // hook captures this object and must not outlive it. A test may have ended the window already,
    // hence the handle check.
    ~MainDialogTest() override {
        if (dialog) {
            if (dialog->GetSafeHwnd())
                dialog->DestroyWindow();
            dialog.reset();
        }
        g_pMainDlg = nullptr;
        theApp.m_pMainWnd = nullptr;
        WlanSim_SetJournal(nullptr);
        WlanSim_Reset();
        platform::testing::SetSleepHook(nullptr);
    }

    // A settings file whose first run is over, so no country selector comes up.
    void SettingsAfterFirstRun(const std::string& domain = "United States") {
        g_languageTable.Init();
        settings::EnsureSettingsFile();
        settings::Write(settings::kCurrentSetting, "FirstRun", "No");
        settings::Write(settings::kCurrentSetting, "Domain", domain);
    }

    void CreateDialog() {
        dialog = std::make_unique<CMainDlg>();
        // Both pointers are set before Create, so that code running inside it can reach the dialog
        // through them.
        g_pMainDlg = dialog.get();
        theApp.m_pMainWnd = dialog.get();
        ASSERT_TRUE(dialog->Create(res::IDD_MAIN));
        dialog->ShowWindow(SW_HIDE);
    }

    // Timer 1 is the adapter's reading, every 500 ms on a worker of the dialog's.
    void Tick(UINT_PTR timer = 1) {
        // The other timer numbers belong to the window and are fired by hand, whatever their
        // interval.
        if (timer == 1)
            platform::testing::FireWorkers();
        else
            platform::testing::FireTimer(*dialog, timer);
    }

    std::vector<platform::testing::TrayIconRecord> Icons() {
        return platform::testing::TrayIcons();
    }

    ScratchDir dir;
    platform::testing::ManualTimers timers;
    platform::testing::MessageBoxScript boxes;
    platform::testing::BeepRecorder beeps;
    platform::testing::ModalDialogScript modals;
    platform::testing::MenuScript menus;
    std::vector<DWORD> sleeps;
    std::unique_ptr<CMainDlg> dialog;
};

}  // namespace test
