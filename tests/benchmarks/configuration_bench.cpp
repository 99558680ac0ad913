// One character typed into the WEP passphrase field: the key generation and the handlers
// that run with it, on the real page offscreen.
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/main_dialog.h"
#include "pages/configuration_tab.h"
#include "platform/dialog_template.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/testing_input.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"
#include "settings/profile_store.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"
#include "support/scratch_dir.h"
#include "wlandll/wlansim_control.h"

namespace {

using namespace platform::testing;

// Everything up to the loop is setup outside the measured time; keyLength only decides whether the
// key length combo is changed, so any value but 128 leaves the page's own selection.
void TypeIntoPassphrase(benchmark::State& state, int keyLength) {
    test::ScratchDir dir;
    EnsureApplication();
    platform::RegisterDialogTemplates(res::DialogTemplates());
    platform::RegisterMenuTemplates(res::MenuTemplates());
    WlanSim_Reset();
    WlanSim_SetManualClock(1);
    // Sleeps move the simulator's manual clock by the requested milliseconds, so simulated time
    // keeps pace with code that waits.
    SetSleepHook([](DWORD ms) { WlanSim_AdvanceMs(ms); });
    ManualTimers timers;
    g_settingsPath = settings::kSettingsFile;
    g_languageTable.Init();
    settings::EnsureSettingsFile();
    settings::Write(settings::kCurrentSetting, "FirstRun", "No");
    {
        // The inner scope ends the dialog's life while the sleep hook and the timers object are
        // still in place.
        CMainDlg dialog;
        g_pMainDlg = &dialog;
        dialog.Create(res::IDD_MAIN);
        dialog.ShowWindow(SW_SHOW);
        ClickTab(dialog, res::main_dlg::IDC_TAB, 1);
        CWnd& page = g_configurationTab;
        Click(page, res::config_tab::IDC_ENABLE_ENCRYPTION);
        Click(page, res::config_tab::IDC_CREATE_WITH_PASSPHRASE);
        if (keyLength == 128)
            ChooseComboEntry(page, res::config_tab::IDC_KEY_LENGTH, 1);
        int typed = 0;
        for (auto _ : state) {
            TypeText(page, res::config_tab::IDC_PASSPHRASE, "k");
            // Bounds the text so the cost of a keystroke does not grow with the iteration count:
            // the 100th key triggers an untimed clear, and the 101st goes into an empty field.
            if (++typed == 100) {
                state.PauseTiming();
                page.GetDlgItem(res::config_tab::IDC_PASSPHRASE)->SetWindowText("");
                typed = 0;
                state.ResumeTiming();
            }
        }
        dialog.DestroyWindow();
        // Cleared before dialog leaves scope, so the global never points at a destroyed object.
        g_pMainDlg = nullptr;
    }
    SetSleepHook(nullptr);
    WlanSim_Reset();
}

BENCHMARK_CAPTURE(TypeIntoPassphrase, Bits64, 64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypeIntoPassphrase, Bits128, 128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
