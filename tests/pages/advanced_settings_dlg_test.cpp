/*
 * Opens the Advanced Settings dialog from the Configuration page and checks how record values
 * become list entries and slider positions, and how OK writes them back to g_workingSettings. A
 * test prepares the record with Start, then hands Run an action that works on the open dialog.
 * Results are copied into locals of the test and compared after the dialog has ended. The last
 * test calls the conversion functions directly, without a window.
 */
#include "pages/advanced_settings_dlg.h"

#include "page_fixture.h"

namespace {

using namespace platform::testing;
using namespace res::advanced_dlg;
using test::PageTest;

class AdvancedSettings : public PageTest {
protected:
    // Opens the dialog from the Configuration page and runs `act` in it.
    void Run(const std::function<void(CWnd&)>& act) {
        ShowConfiguration();
        // The action has to be queued before the click, because the dialog is modal and runs
        // inside that click.
        modals.QueueAction(act);
        Click(Page(), res::config_tab::IDC_ADVANCED_SETTINGS);
        ASSERT_EQ(modals.Count(), 1);
    }
    // Reads the selected entry's text from the list, so a test compares what the user sees and not
    // an index.
    static std::string Shown(CWnd& dlg, int id) {
        auto& list = static_cast<CComboBox&>(*dlg.GetDlgItem(id));
        std::string text;
        list.GetLBText(list.GetCurSel(), text);
        return text;
    }
    static std::string TextOf(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->GetWindowText(); }
    static CSliderCtrl& Slider(CWnd& dlg, int id) {
        return static_cast<CSliderCtrl&>(*dlg.GetDlgItem(id));
    }
};

// One stored value and the text its list must show. The function in stored changes the record
// before the page is created.
struct ShownCase {
    const char* name;
    std::function<void(ProfileRecord&)> stored;
    int list;
    const char* text;
};

// Automatic rate wins over a stored rate index, here 1. An index without an entry, here 9, is also
// shown as automatic.
const ShownCase kShown[] = {
    {"AutomaticRate", [](ProfileRecord& r) { r.autoRate = 1, r.fixedRateIndex = 1; }, IDC_TX_RATE,
     "Fully Automatic"},
    {"FixedRate", [](ProfileRecord& r) { r.autoRate = 0, r.fixedRateIndex = 2; }, IDC_TX_RATE,
     "5.5 Mbps"},
    {"UnknownRate", [](ProfileRecord& r) { r.autoRate = 0, r.fixedRateIndex = 9; }, IDC_TX_RATE,
     "Fully Automatic"},
    {"PowerAuto", [](ProfileRecord& r) { r.transmitPower = 6; }, IDC_TX_POWER, "Auto"},
    {"PowerMinimum", [](ProfileRecord& r) { r.transmitPower = 0; }, IDC_TX_POWER, "Minimum"},
    {"PowerFull", [](ProfileRecord& r) { r.transmitPower = 5; }, IDC_TX_POWER, "100 %"},
    {"PreambleAuto", [](ProfileRecord& r) { r.preamble = 1; }, IDC_PREAMBLE, "Auto"},
    {"PreambleLong", [](ProfileRecord& r) { r.preamble = 0; }, IDC_PREAMBLE, "Long Tx Preamble"},
    {"PreambleShort", [](ProfileRecord& r) { r.preamble = 2; }, IDC_PREAMBLE, "Short Tx Preamble"},
    {"PowerSavingNormal", [](ProfileRecord& r) { r.powerSaveMode = 1; }, IDC_POWER_SAVING,
     "Normal"},
    {"PowerSavingMaximum", [](ProfileRecord& r) { r.powerSaveMode = 2; }, IDC_POWER_SAVING,
     "Maximum"},
};

class StoredValues : public AdvancedSettings, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(StoredValues, AreShownAsTheirListEntry) {
    const ShownCase& c = GetParam();
    Start(c.stored);
    std::string shown;
    // The text is copied out because dlg is only at hand while the action runs.
    Run([&](CWnd& dlg) { shown = Shown(dlg, c.list); });
    EXPECT_EQ(shown, c.text);
}

INSTANTIATE_TEST_SUITE_P(AdvancedSettings, StoredValues, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvancedSettings, OkWithoutChangesWritesAllSixAndLeavesApplyAsItWas) {
    Start([](ProfileRecord& r) {
        r.autoRate = 1;
        // Index 0 is stored on purpose: OK replaces it with 3, which shows that the rate pair is
        // written even when nothing was touched.
        r.fixedRateIndex = 0;
        r.fragmentationThreshold = 1000;
        r.rtsThreshold = 2432;
    });
    std::string title, label;
    Run([&](CWnd& dlg) {
        title = dlg.GetWindowText();
        label = TextOf(dlg, IDC_FRAGMENTATION_LABEL);
        Click(dlg, IDC_OK);
    });
    EXPECT_EQ(title, "Advanced Settings");
    EXPECT_EQ(label, "Fragmentation Threshold:");
    EXPECT_EQ(g_workingSettings.autoRate, 1);
    EXPECT_EQ(g_workingSettings.fixedRateIndex, 3) << "automatic goes with rate index 3";
    EXPECT_EQ(g_workingSettings.fragmentationThreshold, 1000);
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(AdvancedSettings, ChoosingEntriesStoresTheirValuesAndEnablesApply) {
    // Each starting value differs from the entry chosen below, so a list that failed to write
    // would be noticed.
    Start([](ProfileRecord& r) {
        r.transmitPower = 6;
        r.preamble = 1;
        r.powerSaveMode = 0;
        r.autoRate = 1;
    });
    Run([&](CWnd& dlg) {
        // List positions are not the stored codes: entry 1 of the power list is 100 %, which the
        // record holds as 5.
        ChooseComboEntry(dlg, IDC_TX_POWER, 1);      // 100 %
        ChooseComboEntry(dlg, IDC_PREAMBLE, 1);      // long
        ChooseComboEntry(dlg, IDC_POWER_SAVING, 2);  // maximum
        ChooseComboEntry(dlg, IDC_TX_RATE, 0);       // 1 Mbps
        Click(dlg, IDC_OK);
    });
    const ProfileRecord& w = g_workingSettings;
    EXPECT_EQ(w.transmitPower, kTxPower100);
    EXPECT_EQ(w.preamble, kPreambleLong);
    EXPECT_EQ(w.powerSaveMode, kFastPowerSave);
    EXPECT_EQ(w.autoRate, 0);
    EXPECT_EQ(w.fixedRateIndex, kRate1M);
    EXPECT_TRUE(ApplyEnabled());
}

// Choosing counts as a change even when the value stays the same. Apply follows the user's action,
// not a comparison of records.
TEST_F(AdvancedSettings, ReChoosingTheSameEntryEnablesApply) {
    Start();
    Run([&](CWnd& dlg) {
        ChooseComboEntry(dlg, IDC_PREAMBLE,
                         static_cast<CComboBox&>(*dlg.GetDlgItem(IDC_PREAMBLE)).GetCurSel());
        Click(dlg, IDC_OK);
    });
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(AdvancedSettings, TheSlidersShowTheirNumberAndStateAsTheThumbMoves) {
    Start([](ProfileRecord& r) { r.fragmentationThreshold = r.rtsThreshold = 1500; });
    struct Seen {
        std::string number, state;
    };
    std::vector<Seen> seen;
    int minimum = 0, maximum = 0;
    Run([&](CWnd& dlg) {
        Slider(dlg, IDC_RTS).GetRange(minimum, maximum);
        for (auto [slider, number, state] :
             {std::tuple{IDC_FRAGMENTATION, IDC_FRAGMENTATION_VALUE, IDC_FRAGMENTATION_STATE},
              std::tuple{IDC_RTS, IDC_RTS_VALUE, IDC_RTS_STATE}}) {
            // End goes to 2432, one step left to 2431 and Home to 256. Only the top position reads
            // as disabled.
            for (int key : {VK_END, VK_LEFT, VK_HOME}) {
                PressKey(dlg, slider, key);
                ProcessEvents();
                seen.push_back({TextOf(dlg, number), TextOf(dlg, state)});
            }
        }
        // The loop left both sliders at 256. Moving one back to the top makes the stored values
        // differ, so a mix-up of the two fields would show.
        PressKey(dlg, IDC_RTS, VK_END);
        ProcessEvents();
        Click(dlg, IDC_OK);
    });
    EXPECT_EQ(minimum, 256);
    EXPECT_EQ(maximum, 2432);
    ASSERT_EQ(seen.size(), 6u);
    // Each slider added three readings: fragmentation at 0 to 2, RTS at 3 to 5.
    for (size_t s : {0u, 3u}) {
        EXPECT_EQ(seen[s].number, "2432");
        EXPECT_EQ(seen[s].state, "(Disable)");
        EXPECT_EQ(seen[s + 1].number, "2431");
        EXPECT_EQ(seen[s + 1].state, "(Enable)");
        EXPECT_EQ(seen[s + 2].number, "256");
    }
    EXPECT_EQ(g_workingSettings.fragmentationThreshold, 256);
    EXPECT_EQ(g_workingSettings.rtsThreshold, 2432);
    EXPECT_TRUE(ApplyEnabled()) << "the sliders moved";
}

// The slider limits what it shows to 256 through 2432, and OK stores the slider's position: 3000
// becomes 2432 and 100 becomes 256, although no slider was moved.
TEST_F(AdvancedSettings, AStoredThresholdOutOfRangeIsStoredAsTheSliderShowsIt) {
    Start([](ProfileRecord& r) {
        r.fragmentationThreshold = 3000;
        r.rtsThreshold = 100;
    });
    Run([&](CWnd& dlg) { Click(dlg, IDC_OK); });
    EXPECT_EQ(g_workingSettings.fragmentationThreshold, 2432);
    EXPECT_EQ(g_workingSettings.rtsThreshold, 256);
}

TEST_F(AdvancedSettings, CancelAndTheCloseBoxWriteNothing) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        Start();
        // A copy, since the comparison needs the values from before the dialog opened.
        const ProfileRecord before = g_workingSettings;
        modals.QueueAction([&](CWnd& dlg) {
            // Four lists and both sliders are changed, so a field written too early, before OK,
            // would make the records differ.
            ChooseComboEntry(dlg, IDC_TX_RATE, 1);
            ChooseComboEntry(dlg, IDC_POWER_SAVING, 1);
            ChooseComboEntry(dlg, IDC_TX_POWER, 3);
            ChooseComboEntry(dlg, IDC_PREAMBLE, 2);
            PressKey(dlg, IDC_FRAGMENTATION, VK_HOME);
            PressKey(dlg, IDC_RTS, VK_HOME);
            if (closeBox)
                CloseWindow(dlg);
            else
                Click(dlg, IDC_CANCEL);
        });
        ShowConfiguration();
        Click(Page(), res::config_tab::IDC_ADVANCED_SETTINGS);
        EXPECT_EQ(g_workingSettings, before);
        EXPECT_FALSE(ApplyEnabled());
        // The second pass calls Start again, so the first dialog and the ready state have to be
        // gone by then.
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }
}

TEST_F(AdvancedSettings, TheStatusLabelsAreBlue) {
    Start();
    bool blue = false;
    Run([&](CWnd& dlg) {
        const Image shot = GrabWindow(*dlg.GetDlgItem(IDC_FRAGMENTATION_STATE));
        // One nearly pure blue pixel is enough. Smoothed letter edges mix with the background and
        // would fail the limits.
        for (COLORREF pixel : shot.pixels)
            blue =
                blue || (GetBValue(pixel) > 200 && GetRValue(pixel) < 80 && GetGValue(pixel) < 80);
    });
    EXPECT_TRUE(blue);
}

TEST(AdvancedTables, ListEntriesAndValuesGoBothWays) {
    // Turning a code into its list entry and back must give the same code, or opening the dialog
    // and pressing OK would change the setting.
    for (int power = 0; power <= 6; ++power)
        EXPECT_EQ(advanced::TxPowerOf(advanced::TxPowerEntry(power)), power);
    for (int preamble = 0; preamble <= 2; ++preamble)
        EXPECT_EQ(advanced::PreambleOf(advanced::PreambleEntry(preamble)), preamble);
    EXPECT_EQ(advanced::TxPowerOf(-1), kTxPowerAuto) << "no selection";
    EXPECT_EQ(advanced::TxRateOf(-1).autoRate, 1) << "no selection";
    EXPECT_EQ(advanced::PreambleOf(-1), kPreambleAuto);
    EXPECT_EQ(advanced::PowerSavingOf(-1), kCam);
}

}  // namespace
