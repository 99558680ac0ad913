#pragma once

// The main dialog shown on one of the pages that watch the adapter (Status, Statistics,
// About), in an environment with one network of each kind.
#include <algorithm>
#include <string>

#include "app/main_dialog_fixture.h"

namespace test {

inline const std::string kPageEnvironment =
    "[Adapter]\nPresent=1\nMAC=02-0A-0B-3C-04-5E\nDriverVersion=2.4.1.7\n"
    "[Network-1]\nSSID=HomeNet\nBSSID=02-0A-2B-3C-4D-05\nChannel=6\nSignal=80\nTraffic=800\n"
    "[Network-2]\nSSID=Office\nBSSID=02-00-00-00-00-02\nChannel=11\nSignal=60\nPrivacy=WEP\n"
    "Key=0123456789\n"
    "[Network-3]\nSSID=Secure\nBSSID=02-00-00-00-00-03\nChannel=3\nSignal=70\nPrivacy=WPA-PSK\n"
    "Key=correct horse\n"
    "[Network-4]\nSSID=Cell\nBSSID=02-00-00-00-00-04\nChannel=9\nSignal=50\nMode=Ad-Hoc\n";

class MonitorPageTest : public MainDialogTest {
protected:
    MonitorPageTest() { WlanSim_LoadConfigText(kPageEnvironment.c_str()); }

    // The dialog on its Status page, as a click on the tray icon shows it.
    void Open(const std::string& domain = "United States") {
        SettingsAfterFirstRun(domain);
        CreateDialog();
        dialog->ShowWindow(SW_SHOW);
    }
    // Lets the adapter associate, then polls once.
    void Settle() {
        WlanSim_AdvanceMs(1500);
        Tick(1);
    }
    // Joins `ssid` with the working settings as `change` leaves them.
    template <typename Change>
    void Join(const std::string& ssid, Change change) {
        g_workingSettings.ssid = ssid;
        change(g_workingSettings);
        dialog->ApplyWorkingSettings();
        Settle();
    }
    int Count(const std::string& call) const {
        const auto calls = Journal();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

inline std::string TextOf(CWnd& page, int id) {
    CWnd* control = page.GetDlgItem(id);
    return control == nullptr ? "(none)" : control->GetWindowText();
}

}  // namespace test
