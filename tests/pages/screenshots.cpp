// Pictures of the Configuration page in its four security states and of the Advanced
// settings dialog, in the light and a dark palette, for looking at by eye:
//   pages_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// writes PNG files to $CORVANE_SCREENSHOTS (default: the working directory of the run).
#include <QImage>
#include <cstdlib>
#include <optional>

#include "page_fixture.h"
#include "pages/advanced_settings_dlg.h"
#include "pages/site_survey_tab.h"
#include "platform/dc.h"
#include "wlandll/wlansim_control.h"

#include <chrono>
#include <thread>

namespace {

using namespace platform::testing;
using test::PageTest;

void Save(CWnd& window, const std::string& name) {
    const Image shot = GrabWindow(window);
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const COLORREF c = shot.At(x, y);
            // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are
            // carried over one by one.
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    // getenv gives null when the variable is not set, which must not reach std::string. The
    // directory has to exist already, since QImage::save does not create it.
    const char* dir = std::getenv("CORVANE_SCREENSHOTS");
    image.save(QString::fromStdString((dir ? std::string(dir) : std::string(".")) + "/" + name));
}

// Used as one set, so that light text always comes with the dark faces behind it.
struct Dark {
    SystemColor face{COLOR_BTNFACE, RGB(45, 45, 48)};
    SystemColor window{COLOR_WINDOW, RGB(30, 30, 30)};
    SystemColor text{COLOR_WINDOWTEXT, RGB(230, 230, 230)};
    SystemColor buttonText{COLOR_BTNTEXT, RGB(230, 230, 230)};
    SystemColor grayText{COLOR_GRAYTEXT, RGB(120, 120, 120)};
};

TEST_F(PageTest, DISABLED_Screenshots) {
    for (bool dark : {false, true}) {
        std::optional<Dark> palette;
        // Set before Start, so that the dialog is created under the dark colours; in the light
        // round the optional stays empty.
        if (dark)
            palette.emplace();
        const std::string suffix = dark ? "-dark.png" : "-light.png";
        Start([](ProfileRecord& r) { r.wpaPassphrase = "stored passphrase"; });
        ShowConfiguration();
        Save(*dialog, "configuration-off" + suffix);
        // Each security state is reached from the one before it, so the order of these clicks and
        // pictures matters.
        Click(Page(), res::config_tab::IDC_ENABLE_ENCRYPTION);
        TypeText(Page(), res::config_tab::IDC_KEY, "0123456789");
        Save(*dialog, "configuration-manual" + suffix);
        Click(Page(), res::config_tab::IDC_CREATE_WITH_PASSPHRASE);
        TypeText(Page(), res::config_tab::IDC_PASSPHRASE, "corvane");
        Save(*dialog, "configuration-passphrase" + suffix);
        Click(Page(), res::config_tab::IDC_WPA_PSK);
        TypeText(Page(), res::config_tab::IDC_WPA_PASSPHRASE, "long enough");
        Save(*dialog, "configuration-wpa" + suffix);
        // Queued before the click, because the click does not return until the modal dialog has
        // closed. The action runs while that dialog is up.
        modals.QueueAction([&](CWnd& advanced) {
            PressKey(advanced, res::advanced_dlg::IDC_RTS, VK_LEFT);
            // Lets the repaint caused by the key finish before the picture is taken.
            ProcessEvents();
            Save(advanced, "advanced" + suffix);
        });
        Click(Page(), res::config_tab::IDC_ADVANCED_SETTINGS);
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }
}

// The Profile and Site Survey pages with a dozen networks around, during a rescan and after.
TEST_F(PageTest, DISABLED_SurveyAndProfileScreenshots) {
    std::string environment = "[Adapter]\nPresent=1\nScanMs=700\n";
    // The doubled backslashes put escapes such as \xE9 into the configuration as plain text. The
    // name of 32 characters has the greatest length an SSID may have.
    const char* ssids[] = {"HomeNet",
                           "Office",
                           "caf\\xE9 corner",
                           "Library Guest",
                           "Lab\\x09Net",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
                           "Printer-5F",
                           "Train WiFi",
                           "\\xE2\\x98\\x95 Coffee",
                           "\\x00\\x00\\x00\\x00",
                           "Hotel Lobby",
                           "Backyard"};  // one hidden
    // Network 4 gets channel 5, signal 67 and ad-hoc mode without privacy. Network 12 gets channel
    // 2 and signal 11; it meets both privacy conditions, and the one for WEP is tested first.
    for (int n = 1; n <= 12; ++n) {
        environment += "[Network-" + std::to_string(n) + "]\nSSID=" + ssids[n - 1] +
                       "\nChannel=" + std::to_string(1 + n % 11) +
                       "\nSignal=" + std::to_string(95 - 7 * n) + (n == 4 ? "\nMode=Ad-Hoc" : "") +
                       (n % 3 == 0   ? "\nPrivacy=WEP\nKey=0123456789"
                        : n % 5 == 2 ? "\nPrivacy=WPA-PSK\nKey=correct horse"
                                     : "") +
                       "\n";
    }
    for (bool dark : {false, true}) {
        std::optional<Dark> palette;
        if (dark)
            palette.emplace();
        const std::string suffix = dark ? "-dark.png" : "-light.png";
        WlanSim_SetManualClock(1);
        WlanSim_LoadConfigText(environment.c_str());
        Start();
        platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kProfileTab);
        SelectAllText(g_profileTab, res::profile_tab::IDC_NAME);
        TypeText(g_profileTab, res::profile_tab::IDC_NAME, dark ? "Office at night" : "Office");
        Save(*dialog, "profile-new" + suffix);
        Click(g_profileTab, res::profile_tab::IDC_SAVE);
        Save(*dialog, "profile-saved" + suffix);

        platform::testing::ClickTab(*dialog, res::main_dlg::IDC_TAB, kSiteSurveyTab);
        Save(*dialog, "survey" + suffix);
        // The rescan runs in real time, so that the progress bar can be caught on its way.
        WlanSim_SetManualClock(0);
        bool shot = false;
        // Called whenever the program sleeps. It takes one picture, the first time the bar has
        // reached 12, and `shot` keeps later calls from overwriting it.
        platform::testing::SetSleepHook([&](DWORD ms) {
            auto* bar = static_cast<CProgressCtrl*>(
                g_siteSurveyTab.GetDlgItem(res::survey_tab::IDC_PROGRESS));
            if (!shot && bar != nullptr && bar->GetPos() >= 12) {
                shot = true;
                Save(*dialog, "survey-scanning" + suffix);
            }
            // The hook stands in for the sleep, so it has to wait itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        Click(g_siteSurveyTab, res::survey_tab::IDC_RESCAN);
        // Replaces the hook above before `shot` and `suffix`, which it holds by reference, go out
        // of scope at the end of the round.
        platform::testing::SetSleepHook([&](DWORD ms) { WlanSim_AdvanceMs(ms); });
        ClickListItem(g_siteSurveyTab, res::survey_tab::IDC_NETWORK_LIST, 2);
        Save(*dialog, "survey-finished" + suffix);
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }
}

}  // namespace
