/*
 * Drives the main dialog from start to exit and checks what a user or the adapter would notice:
 * windows, boxes, tray icon, stored settings and the journal of adapter calls. Most tests prepare
 * files and simulator state, queue answers for dialogs that open during the start, create the
 * dialog, then advance the simulated clock and fire workers or timers by hand. Journals are
 * started just before the step of interest, so that earlier calls do not count. The box, beep and
 * modal recorders keep counting for a whole test, which is why loops compare with a count taken
 * beforehand.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "controls/logo_static.h"
#include "main_dialog_fixture.h"
#include "pages/about_tab.h"
#include "pages/configuration_tab.h"
#include "pages/profile_tab.h"
#include "pages/site_survey_tab.h"
#include "pages/statistics_tab.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/signals.h"
#include "support/lock_holder.h"

namespace {

using test::MainDialogTest;
using namespace platform::testing;

// ---- start-up ----------------------------------------------------------------------------

using Startup = MainDialogTest;

// The journal starts after the settings are prepared and before the dialog exists, so it holds the
// calls of the start itself. A start that went all the way through ends with the stored SSID being
// sent.
TEST_F(Startup, WithAnAdapterTheIconAppearsAndTheSettingsAreApplied) {
    SettingsAfterFirstRun();
    StartJournal();
    CreateDialog();

    EXPECT_EQ(dialog->GetWindowText(), "VORLANX KX4036E Wireless Configuration Utility");
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(g_adapterReady, 1);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].iconResourceId, UINT(res::IDI_TRAY_NO_LINK));
    EXPECT_EQ(Icons()[0].tip, "VORLANX");
    EXPECT_EQ(Icons()[0].callbackMessage, 1135u);
    EXPECT_EQ(g_currentPage, &g_statusTab);
    EXPECT_FALSE(dialog->GetDlgItem(res::main_dlg::IDC_APPLY)->IsWindowEnabled());
    // The reading shows up as a worker period and not as a window timer. Timers 1, 2 and 3 must
    // all be absent here: 2 belongs to the visible window and 3 to a missing adapter.
    EXPECT_EQ(platform::testing::WorkerPeriods(),
              std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)})
        << "the adapter is read every 500 ms, off the window thread";
    EXPECT_FALSE(TimerInterval(*dialog, 1)) << "the window thread has no periodic timer";
    EXPECT_FALSE(TimerInterval(*dialog, 2)) << "the channel is read only while shown";
    EXPECT_FALSE(TimerInterval(*dialog, 3)) << "no retries once the adapter runs";
    EXPECT_EQ(Journal().back(), "API_SetSSID(\"ANY\")");
    EXPECT_TRUE(test::Exists("OEM.tmp"));
    EXPECT_TRUE(test::Exists("MultiLanguage.tmp"));
    // Both networks of the default environment, so the survey was complete when the start ended.
    EXPECT_EQ(g_surveyResults.infrastructure.size(), 2u);
}

// Hidden, the window thread hears of the adapter's readings only when the tray would change
// or the adapter goes; shown, at every reading.
TEST_F(Startup, HiddenTheWindowThreadHearsOnlyOfWhatItShows) {
    SettingsAfterFirstRun();
    CreateDialog();
    g_workingSettings.ssid = "HomeNet";
    dialog->ApplyWorkingSettings();
    // Time enough on the simulated clock for the link to come up before the next reading.
    WlanSim_AdvanceMs(1500);
    EXPECT_EQ(FireWorkers(), 1) << "the link came: a new icon and tip";
    EXPECT_EQ(Icons()[0].tip, "VORLANX KX4036E Connect to HomeNet");
    // 120 readings 500 ms apart make one simulated minute. Up to two notices are allowed in it,
    // where one per reading would give 120.
    int heard = 0;
    for (int tick = 0; tick < 120; ++tick) {
        WlanSim_AdvanceMs(500);
        heard += FireWorkers();
    }
    EXPECT_LE(heard, 2) << "of 120 readings of a steady link";

    dialog->ShowWindow(SW_SHOW);
    heard = 0;
    for (int tick = 0; tick < 10; ++tick) {
        WlanSim_AdvanceMs(500);
        heard += FireWorkers();
    }
    EXPECT_EQ(heard, 10) << "the pages show every reading";

    dialog->ShowWindow(SW_HIDE);
    // The window is hidden again before the unplug, so the single notice can only come from the
    // adapter's loss and not from the visible pages.
    WlanSim_SetPresent(0);
    WlanSim_AdvanceMs(500);
    EXPECT_EQ(FireWorkers(), 1) << "an unplug is heard at once";
    EXPECT_EQ(g_adapterReady, 0);
    EXPECT_TRUE(WorkerPeriods().empty()) << "no reading without an adapter";
}

// Absence is set before the dialog is created, so the start itself fails to find an adapter and
// leaves retry timer 3 running at 5000 ms. Firing that timer by hand after plugging in does the
// same start as a normal one, icon included.
TEST_F(Startup, WithoutAnAdapterItWaitsAndPlugsInOnTheRetryTimer) {
    SettingsAfterFirstRun();
    WlanSim_SetPresent(0);
    CreateDialog();
    EXPECT_EQ(g_adapterReady, 0);
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(TimerInterval(*dialog, 3), 5000u);

    WlanSim_SetPresent(1);
    Tick(3);
    EXPECT_EQ(g_adapterReady, 1);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].tip, "VORLANX");
}

// The columns are the reported version, which of the two queries fail, the expected return value
// and the expected flag. With the extended query failing, 5.1 is still recognised through the
// basic one. With both failing the result is 0 and the flag keeps its 7.
TEST(OsCheck, OnlyVersionFiveOneIsWindowsXP) {
    struct Case {
        DWORD major, minor;
        bool failExtended, failBasic;
        int result, xp;
    };
    for (const Case& c : {Case{5, 1, false, false, 1, 1}, Case{5, 0, false, false, 1, 0},
                          Case{5, 2, false, false, 1, 0}, Case{5, 1, true, false, 1, 1},
                          Case{5, 1, true, true, 0, 7}}) {
        ReportedVersion version(c.major, c.minor);
        if (c.failExtended)
            version.FailExtendedQuery();
        if (c.failBasic)
            version.FailBasicQuery();
        g_isWindowsXP = 7;  // a failed check leaves it alone
        EXPECT_EQ(CheckOSVersion(), c.result);
        EXPECT_EQ(g_isWindowsXP, c.xp) << c.major << "." << c.minor;
    }
    // This is a plain TEST without the fixture, so nothing else puts the flag back when it ends.
    g_isWindowsXP = 0;
}

// ---- the country selector on the first run ---------------------------------------------------

using FirstRun = MainDialogTest;

// No settings are prepared, which makes this a first run. The click and the answer are queued
// beforehand because the selector and its confirmation both run inside CreateDialog. United States
// is sent to the adapter as number 10, and only then is the first run marked as over.
TEST_F(FirstRun, TheSuggestedCountryConfirmedGoesToTheAdapter) {
    StartJournal();
    modals.QueueAction([](CWnd& selector) { Click(selector, res::country_dlg::IDC_OK); });
    boxes.QueueAnswer(IDYES);
    CreateDialog();
    EXPECT_EQ(modals.Count(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "VORLANX KX4036E Country Selector");
    EXPECT_EQ(boxes.Shown()[0].type, 0x34u);
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "Domain", ""), "United States");
    EXPECT_TRUE(Journalled("API_SetChannelPlanByCountry(10)"));
    // The start pauses for 500 ms on the way. The sleep hook records it, so the test does not
    // really wait.
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 500u), sleeps.end());
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "FirstRun", ""), "No");
}

// One modal action covers both attempts. The first OK is answered No and has to return with the
// selector still open and entry 6 still chosen; the second OK is answered Yes and closes it. Were
// the selector to close on No, the later click would have nothing to store.
TEST_F(FirstRun, NoKeepsTheDialogOpenWithTheChoiceThenYesStoresIt) {
    StartJournal();
    int selectionAfterNo = -1;
    modals.QueueAction([&](CWnd& selector) {
        ChooseComboEntry(selector, res::country_dlg::IDC_COUNTRY, 6);  // Israel
        Click(selector, res::country_dlg::IDC_OK);
        auto* list = static_cast<CComboBox*>(selector.GetDlgItem(res::country_dlg::IDC_COUNTRY));
        selectionAfterNo = list->GetCurSel();
        Click(selector, res::country_dlg::IDC_OK);
    });
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDYES);
    CreateDialog();
    EXPECT_EQ(selectionAfterNo, 6);
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "Domain", ""), "Israel");
    EXPECT_TRUE(Journalled("API_SetChannelPlanByCountry(6)"));
    // The plan number differs from the number sent to the adapter: Israel is sent as 6 but gives
    // plan 7, whose first channel is 3.
    EXPECT_EQ(g_channelPlan, 7);
    EXPECT_EQ(g_domainFirstChannel, 3);
}

// Cancelling asks for no confirmation, yet the adapter is still told the domain already stored,
// number 10 for United States.
TEST_F(FirstRun, CancelKeepsTheStoredDomain) {
    StartJournal();
    CreateDialog();  // no action queued: the selector is cancelled
    EXPECT_EQ(modals.Count(), 1);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "Domain", ""), "United States");
    EXPECT_TRUE(Journalled("API_SetChannelPlanByCountry(10)"));
}

// France still sets plan 4 inside the program, although neither the selector nor the adapter call
// occurs. The journal is searched for the bare function name, so a call with any country number
// would be caught.
TEST_F(FirstRun, LaterRunsNeitherAskNorTellTheAdapter) {
    SettingsAfterFirstRun("France");
    StartJournal();
    CreateDialog();
    EXPECT_EQ(modals.Count(), 0);
    EXPECT_EQ(g_channelPlan, 4);
    for (const std::string& call : Journal())
        EXPECT_EQ(call.find("SetChannelPlanByCountry"), std::string::npos);
}

// ---- files that cannot be used -----------------------------------------------------------

using UnusableFiles = MainDialogTest;

TEST_F(UnusableFiles, SettingsThatCannotBeSavedAreToldOnceWithTheDirectory) {
    std::filesystem::create_directory("OEM.tmp");  // nothing can replace it
    // The usual settings helper is left out because it would try to write the very file that is
    // blocked. Only the language table is needed.
    g_languageTable.Init();
    CreateDialog();
    EXPECT_EQ(g_adapterReady, 1) << "the program goes on";
    EXPECT_EQ(modals.Count(), 0) << "a country choice that cannot be kept is not asked for";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string directory = std::filesystem::current_path().string();
    EXPECT_EQ(boxes.Shown()[0].text, "The settings cannot be saved in " + directory +
                                         ". Changes last only until the utility ends.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Vorlanx KX4036E Wireless Configuration Utility");

    // Two further saves fail, each reporting it through its return value, while the number of
    // boxes stays at one.
    EXPECT_FALSE(g_profileTab.WriteProfile(0, g_workingSettings));
    EXPECT_FALSE(g_profileTab.WriteCurrentProfile(0));
    EXPECT_EQ(boxes.Shown().size(), 1u) << "told once";

    // The settings still apply, for this run.
    dialog->ShowWindow(SW_SHOW);
    g_workingSettings.ssid = "HomeNet";
    // The working settings were changed directly rather than through a page, so the button has to
    // be enabled by hand before the click can count.
    dialog->EnableApply(TRUE);
    StartJournal();
    Click(*dialog, res::main_dlg::IDC_APPLY);
    EXPECT_TRUE(Journalled("API_SetSSID(\"HomeNet\")"));
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// When the lock file or a planted link is what is wrong, the message names that file.
TEST_F(UnusableFiles, AFileAtFaultBesideTheSettingsIsNamed) {
    // Each case builds its faulty file and then names the path the message must contain. The
    // second case redirects the settings path and leaves it so, which is why it stands last.
    struct Case {
        const char* what;
        std::function<bool()> spoil;  // false: cannot be set up here
        const char* named;
    };
    const Case cases[] = {
        {"a FIFO as the lock file",
         [this] {
             // The helper runs first so that the settings are in order, and only the lock file
             // beside them is replaced.
             SettingsAfterFirstRun();
             std::filesystem::remove("OEM.tmp.lock");
             return ::mkfifo("OEM.tmp.lock", 0600) == 0;
         },
         "OEM.tmp.lock"},
        {"another user's link in a shared directory",
         [] {
             std::filesystem::create_directory("shared");
             std::filesystem::permissions("shared", std::filesystem::perms(01777));
             test::WriteFile("victim", "");
             g_settingsPath = "shared/OEM.tmp";
             // The link has to belong to someone else for this case. Giving it to user 65534 takes
             // root, and if the test itself runs as that user the link would be its own, so the
             // case is then reported as impossible to set up.
             return ::symlink("../victim", "shared/OEM.tmp") == 0 &&
                    ::lchown("shared/OEM.tmp", 65534, 65534) == 0 && ::geteuid() != 65534;
         },
         "shared/OEM.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.spoil()) {
            // Skipping returns from the test at once. The first case has been checked by then, and
            // the check of the victim file after the loop is not reached.
            GTEST_SKIP() << "cannot set up " << c.what << " (the second needs root)";
        }
        // Boxes add up over both cases, so one more than before means one for the dialog's start
        // and the save together.
        const size_t before = boxes.Shown().size();
        CreateDialog();
        ProfileRecord changed = g_workingSettings;
        changed.ssid = "Changed";
        EXPECT_FALSE(g_profileTab.WriteProfile(0, changed));
        ASSERT_EQ(boxes.Shown().size(), before + 1) << "told once";
        const std::string named = (std::filesystem::current_path() / c.named).string();
        EXPECT_EQ(boxes.Shown().back().text, "The settings cannot be saved: " + named +
                                                 " is not a plain file of yours. Changes last "
                                                 "only until the utility ends.");
        dialog->DestroyWindow();
        dialog.reset();
    }
    EXPECT_EQ(test::ReadFile("victim"), "") << "nothing reached the file the link led to";
}

TEST_F(UnusableFiles, AFailureLaterInTheRunIsToldWhenItHappens) {
    SettingsAfterFirstRun();
    CreateDialog();
    ASSERT_TRUE(boxes.Shown().empty());
    // The file was usable at the start, which is why no box has appeared yet. Putting a directory
    // in its place makes the next save the first one to fail.
    std::filesystem::remove("OEM.tmp");
    std::filesystem::create_directory("OEM.tmp");
    EXPECT_FALSE(g_profileTab.WriteProfile(0, g_workingSettings));
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// A line break cannot be kept inside a single key line of the file. The save returns false as a
// failed one does, but no box appears, because the fault lies in the value and not in the file or
// its directory.
TEST_F(UnusableFiles, AValueTheFileCannotHoldIsNotTakenForAFailedSave) {
    SettingsAfterFirstRun();
    CreateDialog();
    ProfileRecord record = g_workingSettings;
    record.ssid = "two\nlines";
    EXPECT_FALSE(g_profileTab.WriteProfile(0, record));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(UnusableFiles, WhatKilledWritersLeftIsRemovedAtStart) {
    SettingsAfterFirstRun();
    // The names follow the pattern of a temporary file beside its target: the target's name, then
    // .~ and 16 hex digits. One is left for each of the two files, since both have to be cleared.
    test::WriteFile("OEM.tmp.~0123456789abcdef", "[Profile-0]\r\nWPA PSK=scrambled\r\n");
    test::WriteFile("MultiLanguage.tmp.~fedcba9876543210", "[MultiLanguageSupport]\r\n");
    CreateDialog();
    EXPECT_FALSE(test::Exists("OEM.tmp.~0123456789abcdef"));
    EXPECT_FALSE(test::Exists("MultiLanguage.tmp.~fedcba9876543210"));
}

TEST_F(UnusableFiles, ALanguageFileThatIsAFifoNeitherBlocksNorGoesUnmentioned) {
    SettingsAfterFirstRun();
    std::filesystem::remove("MultiLanguage.tmp");
    // Opening a FIFO for reading normally waits until some writer opens it. With no writer here, a
    // plain open would never return, so getting past CreateDialog is part of the result.
    ASSERT_EQ(::mkfifo("MultiLanguage.tmp", 0600), 0);
    CreateDialog();
    EXPECT_EQ(g_adapterReady, 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              (std::filesystem::current_path() / "MultiLanguage.tmp").string() +
                  " cannot be read as a language file. The texts are "
                  "shown in English.");
}

// ---- the settings file in another program's turn ---------------------------------------------

// Another program holds the lock saves take turns by, as long as it likes: the start goes on
// without it, and a save is refused, told and left to be made again once the file is free.
class SettingsInUse : public MainDialogTest {
protected:
    // The lock is held for as long as the optional has a value; resetting it frees the file.
    // Without the check that the lock was really taken, the tests would pass or fail for the wrong
    // reason.
    void HoldTheFile() {
        other.emplace("OEM.tmp");
        ASSERT_TRUE(other->held());
    }
    // The window open, with a change to apply.
    void OpenWithAChange() {
        // Tests call this in a loop, and an earlier round may have stored the SSID Elsewhere.
        // Starting from a new file makes the change a real one each time.
        std::filesystem::remove("OEM.tmp");
        SettingsAfterFirstRun();
        CreateDialog();
        dialog->ShowWindow(SW_SHOW);
        g_workingSettings.ssid = "Elsewhere";
        dialog->EnableApply(TRUE);
        // Taken after the start, which may write to the file itself, and before the lock or any
        // click.
        before = test::ReadFile("OEM.tmp");
        StartJournal();
    }
    // Ends one round of a loop. The ready flag is cleared by hand, or the next round could take
    // the old 1 for its own success, and the lock is freed so that the next round can prepare its
    // file.
    void Restart() {
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
        other.reset();
    }
    bool ApplyEnabled() const {
        return dialog->GetDlgItem(res::main_dlg::IDC_APPLY)->IsWindowEnabled() != FALSE;
    }
    // The file as it was, and nothing half-made beside it.
    void ExpectUntouched() {
        EXPECT_EQ(test::ReadFile("OEM.tmp"), before);
        // A refused save must not leave its temporary file behind either, so the whole directory
        // is searched for the name pattern.
        for (const auto& e : std::filesystem::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().find("OEM.tmp.~"), std::string::npos);
    }
    // The boxes shown since `from`.
    std::vector<std::string> Told(size_t from) const {
        // The boxes before the given index belong to earlier rounds. With three shown before and
        // one since, the result holds only the fourth.
        std::vector<std::string> texts;
        for (size_t i = from; i < boxes.Shown().size(); ++i)
            texts.push_back(boxes.Shown()[i].text);
        return texts;
    }
    static std::string InUseMessage() {
        // The path is built from the current directory, because the message gives the full path
        // although the tests use relative names.
        return "The settings were not saved: another program is using the settings file " +
               (std::filesystem::current_path() / "OEM.tmp").string() + ". Try again in a moment.";
    }

    std::optional<test::LockHolder> other;
    std::string before;
};

// The start's own writes are made again at the next start: rather than wait for the file, or
// hold the start up with a message, they are left undone.
TEST_F(SettingsInUse, TheStartGoesOnToTheIconAndSaysNothing) {
    struct Case {
        const char* name;
        // Runs before the lock is taken, since it writes the settings file itself.
        std::function<void()> prepare;
        bool firstRun;
    };
    const Case cases[] = {
        {"after the first run", [this] { SettingsAfterFirstRun(); }, false},
        // As a hand-made file may be: the start names the built-in profile.
        {"without the built-in profile's name",
         [] { test::WriteFile("OEM.tmp", "[Current Setting]\r\nFirstRun=No\r\n"); }, false},
        {"the first run", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("OEM.tmp");
        c.prepare();
        HoldTheFile();
        CreateDialog();
        EXPECT_EQ(g_adapterReady, 1);
        EXPECT_EQ(Icons().size(), 1u);
        // Boxes are never cleared between the cases, so an empty list here speaks for the earlier
        // ones too.
        EXPECT_TRUE(boxes.Shown().empty());
        if (c.firstRun) {
            // The country is asked for at a start that can keep the choice.
            EXPECT_EQ(modals.Count(), 0);
            EXPECT_EQ(settings::Read(settings::kCurrentSetting, "FirstRun", ""), "Yes");
        }
        Restart();
    }
}

// Both buttons must take the same way out: one box, the file unchanged, nothing sent to the
// adapter, and the window still open with Apply enabled. OK in particular must not hide the window
// over an unsaved change. Once the lock is gone, a single Apply has to store and send the same
// edit without its being entered again.
TEST_F(SettingsInUse, ApplyAndOkAreRefusedAndTheNextApplySaves) {
    for (const int button : {res::main_dlg::IDC_APPLY, res::main_dlg::IDC_OK}) {
        SCOPED_TRACE(button == res::main_dlg::IDC_OK ? "OK" : "Apply");
        OpenWithAChange();
        HoldTheFile();
        const size_t shown = boxes.Shown().size();
        Click(*dialog, button);
        EXPECT_EQ(Told(shown), std::vector<std::string>{InUseMessage()});
        ExpectUntouched();
        EXPECT_FALSE(Journalled("API_SetSSID(\"Elsewhere\")")) << "nothing applied";
        EXPECT_TRUE(ApplyEnabled()) << "for another try";
        EXPECT_TRUE(dialog->IsWindowVisible());

        other.reset();
        Click(*dialog, res::main_dlg::IDC_APPLY);
        // Still just the one box from the refusal, so the second attempt was made without a
        // message.
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        ProfileRecord stored;
        g_profileTab.ReadProfile(0, stored);
        EXPECT_EQ(stored.ssid, "Elsewhere");
        EXPECT_TRUE(Journalled("API_SetSSID(\"Elsewhere\")"));
        EXPECT_FALSE(ApplyEnabled());
        Restart();
    }
}

// Exit (1177) or a signal while Apply waits: the wait ends, and with it the program, which
// saves nothing and says nothing.
TEST_F(SettingsInUse, AnEndRequestDuringTheWaitEndsTheProgram) {
    // The same end is asked for in two ways: the window's own exit message, posted so that it
    // waits in the queue, and a termination signal.
    const std::function<void()> requests[] = {
        [this] { dialog->PostMessage(CMainDlg::kMsgExit); },
        [] { ::raise(SIGTERM); },
    };
    for (const auto& request : requests) {
        OpenWithAChange();
        HoldTheFile();
        // Has to exist before the signal is raised, as the default action of SIGTERM would end the
        // test program. It turns the signal into the exit message for this window, and lasts for
        // one round.
        const platform::TerminationSignals signals(dialog->GetSafeHwnd(), CMainDlg::kMsgExit);
        request();  // heard only once a loop runs: the wait's
        Click(*dialog, res::main_dlg::IDC_APPLY);
        EXPECT_NE(dialog->GetSafeHwnd(), nullptr) << "the end comes after the handler";
        // The click returns first and the window goes afterwards, so events have to be processed
        // until the handle is gone.
        ASSERT_TRUE(WaitUntil([&] { return dialog->GetSafeHwnd() == nullptr; }));
        EXPECT_TRUE(boxes.Shown().empty()) << "a wait that timed out would have told";
        ExpectUntouched();
        EXPECT_FALSE(Journalled("API_SetSSID(\"Elsewhere\")"));
        // Stopping the adapter is the last thing done to it. A later entry would mean that the
        // interrupted Apply had carried on.
        EXPECT_EQ(Journal().back(), "API_Stop()");
        Restart();
    }
}

// Leaving puts the profile in force back as current: with the file held, that is not kept,
// and a program on its way out says nothing about it.
TEST_F(SettingsInUse, LeavingTellsNothing) {
    OpenWithAChange();
    g_profileStatus = kProfileModified;
    HoldTheFile();
    // A sent message is handled before the call returns, so the window can be checked at once
    // without waiting for events.
    dialog->SendMessage(CMainDlg::kMsgExit);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
    ExpectUntouched();
}

// ---- the XP configuration dialog --------------------------------------------------------------

// A system whose own wireless manager holds the adapter at the start.
class XPConfiguration : public MainDialogTest {
protected:
    // Runs after the base fixture and replaces its two-network environment by one network and an
    // adapter held by the system's manager. The journal starts last, so it contains none of this
    // preparation.
    XPConfiguration() {
        SettingsAfterFirstRun();
        LoadEnvironment("OSManager=1\n");
        StartJournal();
    }

    // The extra keys land in the adapter section, before the network's section begins, so each of
    // them must end with a line break. The text is a temporary that lives until the call has
    // returned.
    static void LoadEnvironment(const std::string& adapterKeys) {
        WlanSim_LoadConfigText(
            ("[Adapter]\nPresent=1\n" + adapterKeys + test::Network(1, "HomeNet", 6, 80)).c_str());
    }

    void Restart() {
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }

    // Looks for the call with either argument, for tests where the step must not happen at all.
    bool ZeroConfigJournalled() const {
        for (const std::string& call : Journal())
            if (call.find("EnableZeroConfig") != std::string::npos)
                return true;
        return false;
    }
};

// The answer decides the call: yes sends 0 and no sends 1. The check box decides what is kept:
// XPDialog becomes Disable only when it is ticked. XPZeroConfig becomes Enable in one case alone,
// a no for good; a plain no sends 1 but leaves the stored Disable, because the question will be
// asked again.
TEST_F(XPConfiguration, TheFourAnswers) {
    struct Case {
        const char* name;
        bool yes, dontShow;
        const char* zeroConfigCall;
        const char* storedDialog;
        const char* storedZeroConfig;
    };
    for (const Case& c :
         {Case{"yes", true, false, "API_EnableZeroConfig(0)", "Enable", "Disable"},
          Case{"yes for good", true, true, "API_EnableZeroConfig(0)", "Disable", "Disable"},
          Case{"no", false, false, "API_EnableZeroConfig(1)", "Enable", "Disable"},
          Case{"no for good", false, true, "API_EnableZeroConfig(1)", "Disable", "Enable"}}) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same stored pair, Enable and Disable, so the values read
        // afterwards are the work of this case's answer.
        SettingsAfterFirstRun();
        settings::Write(settings::kCurrentSetting, "XPDialog", "Enable");
        settings::Write(settings::kCurrentSetting, "XPZeroConfig", "Disable");
        WlanSim_SetOSManager(1);  // an earlier yes released it
        StartJournal();
        modals.QueueAction([&](CWnd& xpDialog) {
            EXPECT_EQ(xpDialog.GetWindowText(), "Disable Windows XP Configuration Manager");
            if (c.dontShow)
                Click(xpDialog, res::xp_dlg::IDC_DONT_SHOW_AGAIN);
            Click(xpDialog, c.yes ? res::xp_dlg::IDC_YES : res::xp_dlg::IDC_NO);
        });
        CreateDialog();
        EXPECT_TRUE(Journalled(c.zeroConfigCall));
        EXPECT_EQ(settings::Read(settings::kCurrentSetting, "XPDialog", ""), c.storedDialog);
        EXPECT_EQ(settings::Read(settings::kCurrentSetting, "XPZeroConfig", ""),
                  c.storedZeroConfig);
        // The journal shows what was asked for, and this shows that it took effect: after a yes
        // the manager has let go of the adapter, after a no it still has it.
        EXPECT_EQ(API_IsXPConfig(), c.yes ? 0 : 1) << "the system's manager holds the adapter";
        Restart();
    }
    // One dialog for each case. The count runs through all four, so a second dialog in any of them
    // would show here.
    EXPECT_EQ(modals.Count(), 4);
}

// The first answer is a no without the check box, so nothing stored stops the question from coming
// back. The adapter is then lost and found within the same run, and the second start must neither
// ask nor send the call again.
TEST_F(XPConfiguration, ASecondStartInTheRunDoesNotAsk) {
    modals.QueueAction([](CWnd& xpDialog) { Click(xpDialog, res::xp_dlg::IDC_NO); });
    CreateDialog();
    ASSERT_EQ(modals.Count(), 1);
    ASSERT_TRUE(Journalled("API_EnableZeroConfig(1)"));

    WlanSim_SetPresent(0);
    // Worker, pause and retry in the order they follow an unplug: the reading notices the loss,
    // timer 5 ends the pause and timer 3 makes the new attempt.
    Tick(1);
    Tick(5);
    StartJournal();
    WlanSim_SetPresent(1);
    Tick(3);
    EXPECT_EQ(g_adapterReady, 1);
    EXPECT_EQ(modals.Count(), 1);
    EXPECT_FALSE(ZeroConfigJournalled());
}

// With XPDialog set to Disable the stored XPZeroConfig value alone decides: Enable sends 1 and
// Disable sends 0. No action is queued, and the count of zero proves that no dialog was opened.
TEST_F(XPConfiguration, AStoredAnswerIsAppliedSilently) {
    for (auto [stored, call] : {std::pair{"Enable", "API_EnableZeroConfig(1)"},
                                std::pair{"Disable", "API_EnableZeroConfig(0)"}}) {
        SCOPED_TRACE(stored);
        settings::Write(settings::kCurrentSetting, "XPDialog", "Disable");
        settings::Write(settings::kCurrentSetting, "XPZeroConfig", stored);
        StartJournal();
        CreateDialog();
        EXPECT_TRUE(Journalled(call));
        Restart();
    }
    EXPECT_EQ(modals.Count(), 0);
}

// A manager that refuses (a user without the right to ask it): the refusal is told, and no
// answer is kept, so the question comes again.
TEST_F(XPConfiguration, ARefusedChangeIsToldAndNotKept) {
    const char* const kRefused = "The system's wireless manager refused the change.";
    LoadEnvironment("OSManager=1\nRefuseHandOver=1\n");
    settings::Write(settings::kCurrentSetting, "XPDialog", "Enable");
    modals.QueueAction([](CWnd& xpDialog) {
        // The box is ticked before Yes, because Yes closes the dialog. Ticked and accepted, the
        // answer would normally be kept, so XPDialog still reading Enable shows that the refusal
        // prevented it.
        Click(xpDialog, res::xp_dlg::IDC_DONT_SHOW_AGAIN);
        Click(xpDialog, res::xp_dlg::IDC_YES);
    });
    CreateDialog();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kRefused);
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "XPDialog", ""), "Enable");
    EXPECT_EQ(API_IsXPConfig(), 1);
    Restart();

    // A stored answer the manager refuses is told too.
    settings::Write(settings::kCurrentSetting, "XPDialog", "Disable");
    settings::Write(settings::kCurrentSetting, "XPZeroConfig", "Disable");
    CreateDialog();
    // The list still holds the box of the first start, so the second start's message is the one at
    // index 1.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, kRefused);
}

TEST_F(XPConfiguration, NotOfferedWhenTheSystemManagerIsNotInControl) {
    // The system has a manager of its own, but it does not hold the adapter. The first fact is
    // recorded in the global, and the second alone keeps the step from running.
    LoadEnvironment("SystemManager=1\nOSManager=0\n");
    CreateDialog();
    EXPECT_EQ(g_hasSystemManager, 1);
    EXPECT_EQ(modals.Count(), 0);
    EXPECT_FALSE(ZeroConfigJournalled());
}

// Without a wireless manager of the system's own there is nothing to hand the adapter over
// from, whatever the version check said and whatever answer is stored.
TEST_F(XPConfiguration, ASystemWithoutAManagerNeverSeesTheStep) {
    struct Case {
        const char* name;
        int versionSaysXP;
        const char* xpDialog;
    };
    // Both settings of the version flag are crossed with both stored values of XPDialog, so
    // neither can bring the step about by itself. The environment is loaded without any manager
    // keys.
    for (const Case& c : {Case{"asking", 0, "Enable"}, Case{"stored answer", 0, "Disable"},
                          Case{"XP version, asking", 1, "Enable"},
                          Case{"XP version, stored answer", 1, "Disable"}}) {
        SCOPED_TRACE(c.name);
        SettingsAfterFirstRun();
        settings::Write(settings::kCurrentSetting, "XPDialog", c.xpDialog);
        LoadEnvironment("");
        g_isWindowsXP = c.versionSaysXP;
        StartJournal();
        CreateDialog();
        EXPECT_EQ(g_adapterReady, 1);
        EXPECT_EQ(g_hasSystemManager, 0);
        EXPECT_FALSE(ZeroConfigJournalled());
        Restart();
    }
    g_isWindowsXP = 0;
    EXPECT_EQ(modals.Count(), 0);
}

// The start's survey takes as long as the radio's scan; meanwhile the window answers, and the
// start goes on, survey first, when it ends.
TEST_F(Startup, TheWindowOpensWhileTheStartsSurveyRuns) {
    SettingsAfterFirstRun();
    // The clock runs by itself here, so the scan of 1500 ms takes real time. With the manual clock
    // the survey would not end while the test waits.
    WlanSim_SetManualClock(0);
    WlanSim_LoadConfigText(
        ("[Adapter]\nPresent=1\nScanMs=1500\n" + test::Network(1, "HomeNet", 6, 80)).c_str());
    StartJournal();
    CreateDialog();
    EXPECT_EQ(g_adapterReady, 0) << "the survey still runs";
    // The icon is already there while the adapter does not yet count as ready, so the user can
    // reach the program during the scan.
    EXPECT_EQ(Icons().size(), 1u);
    EXPECT_FALSE(Journalled("API_SetSSID(\"ANY\")"));

    dialog->SendMessage(CMainDlg::kMsgShow, 0, 0);
    EXPECT_TRUE(dialog->IsWindowVisible());
    // A start under way is treated like a running adapter. Ending here would leave a half-finished
    // start behind.
    dialog->SendMessage(CMainDlg::kMsgHandOver, 0, 0);
    EXPECT_TRUE(dialog->GetSafeHwnd() != nullptr) << "a starting instance does not hand over";

    EXPECT_TRUE(WaitUntil([&] {
        // The start goes on from timer 4. Timers fire only by hand in these tests, so it is fired
        // again and again until the survey is over.
        FireTimer(*dialog, 4);
        return g_adapterReady == 1;
    }));
    EXPECT_EQ(Journal().back(), "API_SetSSID(\"ANY\")");
    EXPECT_EQ(g_surveyResults.infrastructure.size(), 1u) << "the survey came before the apply";
}

TEST_F(Startup, WithoutANotificationAreaTheWindowOpensAtEachAdapterStart) {
    SettingsAfterFirstRun();
    // Set up before the dialog, so that the start already finds no notification area. The window
    // opens through a queued event, which is why the events are processed before its visibility is
    // checked.
    NotificationArea none(false);
    CreateDialog();
    ProcessEvents();
    EXPECT_EQ(g_adapterReady, 1);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(Icons().size(), 1u) << "the icon waits for a tray";

    // The user's closing must not be undone by mere readings. Only the full round of loss, pause
    // and retry below starts the adapter anew and opens the window again.
    Click(*dialog, res::main_dlg::IDC_CANCEL);
    EXPECT_FALSE(dialog->IsWindowVisible()) << "closing hides it, as always";
    WlanSim_SetPresent(0);
    Tick(1);
    Tick(5);
    WlanSim_SetPresent(1);
    Tick(3);
    ProcessEvents();
    EXPECT_EQ(g_adapterReady, 1);
    EXPECT_TRUE(dialog->IsWindowVisible()) << "a re-plugged adapter opens it again";
}

// ---- losing the adapter -------------------------------------------------------------------------

TEST_F(MainDialogTest, UnpluggingHidesDropsEditsAndRemovesTheIconUntilReplugged) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    // An edit that was never applied. After the loss the SSID must read ANY, the stored value, so
    // the edit cannot slip into the settings sent at the next start.
    g_workingSettings.ssid = "edited, not applied";

    WlanSim_SetPresent(0);
    Tick(1);
    EXPECT_EQ(g_adapterReady, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(g_workingSettings.ssid, "ANY");
    EXPECT_EQ(TimerInterval(*dialog, 5), 3000u) << "a pause before the retries";
    EXPECT_FALSE(TimerInterval(*dialog, 3));
    // Timer 5 fires once: its handler removes it and starts timer 3, which repeats every 5000 ms
    // until an adapter is found.
    Tick(5);
    EXPECT_FALSE(TimerInterval(*dialog, 5)) << "once";
    EXPECT_EQ(TimerInterval(*dialog, 3), 5000u);

    // A retry that finds nothing must leave no icon behind, and the following one must still work.
    Tick(3);
    EXPECT_TRUE(Icons().empty()) << "still unplugged";
    WlanSim_SetPresent(1);
    Tick(3);
    EXPECT_EQ(g_adapterReady, 1);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].tip, "VORLANX");
}

// The counters hold all the traffic before the start (here 5.6 million bits): the first read
// after a start sets the baseline, and no histogram shows it as a poll's traffic.
TEST_F(MainDialogTest, TrafficBeforeTheStartIsNoSample) {
    SettingsAfterFirstRun();
    WlanSim_LoadConfigText(
        ("[Adapter]\nPresent=1\nCounterStart=700000\n" + test::Network(1, "HomeNet", 6, 80))
            .c_str());
    CreateDialog();
    constexpr int kTicks = 4;
    // Four polls, each 500 ms of simulated time after the one before.
    for (int i = 0; i < kTicks; ++i) {
        WlanSim_AdvanceMs(500);
        Tick(1);
    }
    for (const CHistogramCtrl* histogram : {&g_statisticsTab.m_histTx, &g_statisticsTab.m_histRx}) {
        const int count = histogram->SampleCount();
        for (int back = 0; back < kTicks; ++back) {
            SCOPED_TRACE(back);
            // The samples form a ring, and the remainder of a negative number is negative in C++.
            // With 100 samples and the newest at 0, one step back gives -1, then 99.
            const int index = ((histogram->Newest() - back) % count + count) % count;
            // The 5.6 million bits from before the start would be far above this limit if any poll
            // had counted them.
            EXPECT_LT(histogram->Sample(index), 1'000'000) << "500 kbit/s at most";
        }
    }
    EXPECT_LT(std::stoi(g_statisticsTab.m_strRxKbits), 1000);
}

// ---- Apply, OK and Cancel -------------------------------------------------------------------

struct InvalidCase {
    const char* what;
    std::function<void(ProfileRecord&)> spoil;
    const char* message;
    int beeps;
};

const InvalidCase kInvalid[] = {
    {"ad hoc without SSID",
     [](ProfileRecord& r) {
         r.networkMode = kAdHoc;
         r.ssid.clear();
     },
     "Station can't start a Ad-hoc without a SSID.", 1},
    {"WEP without its default key",
     [](ProfileRecord& r) {
         r.encryptionMode = kWep;
         // Default keys count from 1 and the array from 0, so key 2 is the element at index 1.
         r.defaultKey = 2;
         r.wepKeys64[1].clear();
     },
     "Please input WEP keys.", 1},
    {"WPA passphrase of seven characters",
     [](ProfileRecord& r) {
         r.encryptionMode = kTkip;
         // One character short of the eight a WPA passphrase needs. This refusal comes with a box
         // but without a beep.
         r.wpaPassphrase = "1234567";
     },
     "Please input more than 8 characters!", 0},
};

TEST_F(MainDialogTest, ApplyAndOkRefuseInvalidSettingsWithTheirMessage) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    const std::string profileZero = test::ReadFile("OEM.tmp");
    for (int button : {res::main_dlg::IDC_APPLY, res::main_dlg::IDC_OK}) {
        for (const InvalidCase& c : kInvalid) {
            // Read anew for each case, so that the fault of one case does not reach the next and
            // the message can only come from the fault at hand.
            g_profileTab.ReadProfile(0, g_workingSettings);
            c.spoil(g_workingSettings);
            dialog->EnableApply(TRUE);
            const size_t shownBefore = boxes.Shown().size();
            const int beepsBefore = beeps.Count();
            Click(*dialog, button);
            ASSERT_EQ(boxes.Shown().size(), shownBefore + 1) << c.what;
            EXPECT_EQ(boxes.Shown().back().text, c.message);
            EXPECT_EQ(boxes.Shown().back().caption,
                      "Vorlanx KX4036E Wireless Configuration Utility");
            EXPECT_EQ(boxes.Shown().back().type, UINT(MB_ICONINFORMATION));
            EXPECT_EQ(beeps.Count() - beepsBefore, c.beeps) << c.what;
            // This matters most for OK, which hides the window when the settings are good.
            EXPECT_TRUE(dialog->IsWindowVisible()) << c.what;
        }
    }
    EXPECT_EQ(test::ReadFile("OEM.tmp"), profileZero) << "nothing was saved";
}

// Only the encryption mode, SSID and passphrase are set. The authentication mode has to be derived
// by Apply itself, and the journalled call carries the SSID next to the passphrase, since WPA
// derives its key from both.
TEST_F(MainDialogTest, ApplyingWpaSetsTheModeSavesAndSendsIt) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    g_workingSettings.encryptionMode = kTkip;
    g_workingSettings.ssid = "HomeNet";
    g_workingSettings.wpaPassphrase = "long enough passphrase";
    dialog->EnableApply(TRUE);
    StartJournal();
    Click(*dialog, res::main_dlg::IDC_APPLY);

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(g_workingSettings.authenticationMode, kWpaPsk);
    EXPECT_TRUE(Journalled("API_SetWPAPSKKey(2, \"long enough passphrase\", \"HomeNet\")"));
    // Read back from the file into a separate record, so the check does not simply look at the
    // working settings again.
    ProfileRecord stored;
    g_profileTab.ReadProfile(0, stored);
    EXPECT_EQ(stored.wpaPassphrase, "long enough passphrase");
    EXPECT_FALSE(dialog->GetDlgItem(res::main_dlg::IDC_APPLY)->IsWindowEnabled());
    EXPECT_EQ(g_currentPage, &g_statusTab);
    EXPECT_TRUE(dialog->IsWindowVisible()) << "Apply keeps the dialog open";
}

// After an Apply the link record read before it describes the old link: taking it for the new
// one would store the channel the adapter happens to scan through.
TEST_F(MainDialogTest, AnApplyThatIsRefusedKeepsTheChannelOfTheNetwork) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    // Steps of 100 ms with timer 2 at each, which reads the channel, and the worker at every
    // fifth, which keeps its 500 ms pace. A call with 50 covers five simulated seconds and ten
    // readings.
    auto poll = [&](int times) {
        for (int i = 0; i < times; ++i) {
            WlanSim_AdvanceMs(100);
            Tick(2);
            if (i % 5 == 4)
                Tick(1);  // the reading, and the Status page's refresh with it
        }
    };
    // The first Apply uses the right key, so that a real link supplies channel 11 and there is
    // something to lose.
    g_workingSettings.ssid = "Office";
    g_workingSettings.encryptionMode = kWep;
    g_workingSettings.keyLength = 64;
    g_workingSettings.defaultKey = 1;
    g_workingSettings.wepKeys64[0] = "0123456789";
    dialog->EnableApply(TRUE);
    Click(*dialog, res::main_dlg::IDC_APPLY);
    poll(50);
    ASSERT_EQ(g_linkStatus.linkState, kLinkInfrastructure);
    ASSERT_EQ(g_workingSettings.channel, 11);

    // The first wrong key is applied over a working link and the second over a refused one, so the
    // old link record differs between the rounds.
    for (const char* key : {"9999999999", "8888888888"}) {
        SCOPED_TRACE(key);
        g_workingSettings.wepKeys64[0] = key;
        dialog->EnableApply(TRUE);
        Click(*dialog, res::main_dlg::IDC_APPLY);
        poll(50);
        EXPECT_EQ(g_linkStatus.linkState, kLinkRefused) << "the network refuses the key";
        // The channel is held in three places, the working settings, the saved ones and the file,
        // and a wrong one could get into each.
        EXPECT_EQ(g_workingSettings.channel, 11);
        EXPECT_EQ(g_savedSettings.channel, 11);
        ProfileRecord stored;
        g_profileTab.ReadProfile(0, stored);
        EXPECT_EQ(stored.channel, 11);
    }
}

// With nothing to apply, OK neither writes the file nor sends a setting. The journal is searched
// for the common beginning API_Set, so calls that merely read the adapter are allowed.
TEST_F(MainDialogTest, OkWithApplyDisabledOnlyHides) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    const std::string before = test::ReadFile("OEM.tmp");
    StartJournal();
    Click(*dialog, res::main_dlg::IDC_OK);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(test::ReadFile("OEM.tmp"), before);
    for (const std::string& call : Journal())
        EXPECT_EQ(call.find("API_Set"), std::string::npos);
}

// Both records end up equal again, with the stored SSID ANY and channel 7 in place of the edits.
// The passphrase is masked again as well, so the next opening does not show it.
TEST_F(MainDialogTest, CancelDiscardsTheEditsAndHides) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    g_workingSettings.ssid = "not wanted";
    g_workingSettings.channel = 3;
    Click(*dialog, res::main_dlg::IDC_CANCEL);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(g_workingSettings.ssid, "ANY");
    EXPECT_EQ(g_workingSettings.channel, 7);
    EXPECT_EQ(g_savedSettings, g_workingSettings);
    EXPECT_EQ(g_maskWpaPassphrase, 1);
}

// A length of 64 asks for 10 digits and 128 for 26, so the 25-digit key fails by one. An empty key
// passes here. Key number 5 and length 256 pass unchecked as well, whatever the key, so a result
// of 1 does not prove that the settings are usable.
TEST_F(MainDialogTest, WepKeyLengthIsCheckedForTheDefaultKey) {
    SettingsAfterFirstRun();
    CreateDialog();
    struct Case {
        int keyLength, defaultKey;
        const char* key;
        int result;
        const char* message;
    };
    for (const Case& c :
         {Case{64, 1, "0123456789", 1, nullptr}, Case{64, 1, "", 1, nullptr},
          Case{64, 1, "01234", 0, "Invalid length.Please type in 10 digit Hex number."},
          Case{128, 3, "0123456789ABCDEF012345678", 0,
               "Invalid length.Please type in 26 digit Hex number."},
          Case{128, 3, "0123456789ABCDEF0123456789", 1, nullptr}, Case{64, 5, "1", 1, nullptr},
          Case{256, 1, "1", 1, nullptr}}) {
        g_workingSettings.keyLength = c.keyLength;
        g_workingSettings.defaultKey = c.defaultKey;
        // Key number 5 has no element in the arrays, so for that case only the number itself is
        // set.
        if (c.defaultKey >= 1 && c.defaultKey <= 4) {
            (c.keyLength == 64 ? g_workingSettings.wepKeys64
                               : g_workingSettings.wepKeys128)[size_t(c.defaultKey - 1)] = c.key;
        }
        const size_t shown = boxes.Shown().size();
        EXPECT_EQ(dialog->CheckWepKeyLength(), c.result) << c.keyLength << " " << c.key;
        if (c.message) {
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_EQ(boxes.Shown().back().text, c.message);
        } else {
            EXPECT_EQ(boxes.Shown().size(), shown);
        }
    }
}

// ---- the system's own wireless manager ---------------------------------------------------------

TEST_F(MainDialogTest, TheTabSetShrinksWhileTheSystemManagerHoldsTheAdapter) {
    SettingsAfterFirstRun();
    CreateDialog();
    auto* tabs = static_cast<CTabCtrl*>(dialog->GetDlgItem(res::main_dlg::IDC_TAB));
    ASSERT_EQ(tabs->GetItemCount(), 6);

    WlanSim_SetOSManager(1);
    Tick(1);
    EXPECT_EQ(g_reducedTabs, 1);
    EXPECT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(g_currentPage, &g_statusTab);
    menus.QueueChoice(res::ID_TRAY_ABOUT);
    ClickTrayIcon(res::IDR_TRAY_MENU, TrayClick::Right);
    ProcessEvents();
    EXPECT_EQ(g_currentPage, &g_aboutTab);
    // About sits at index 2 of the reduced set, so the tray command has to find the page in the
    // tabs that are there now.
    EXPECT_EQ(tabs->GetCurSel(), 2);

    // Started just before the adapter is given back, so the SSID found in it was sent because of
    // that and not by the start.
    StartJournal();
    WlanSim_SetOSManager(0);
    Tick(1);
    EXPECT_EQ(tabs->GetItemCount(), 6);
    EXPECT_EQ(g_currentPage, &g_statusTab);
    EXPECT_TRUE(Journalled("API_SetSSID(\"ANY\")")) << "the settings are given back";
}

// ---- the tray icon --------------------------------------------------------------------------

TEST_F(MainDialogTest, TrayClicksOpenTheDialogAndTheMenuDrivesIt) {
    SettingsAfterFirstRun();
    // About is left untranslated on purpose: the menu must mix the file's texts with the English
    // one for the missing entry. The file is written before the dialog is created so that the
    // start reads it.
    test::WriteFile("MultiLanguage.tmp", "[System Tray]\r\nOpen=Oeffnen\r\nExit=Beenden\r\n");
    CreateDialog();

    ASSERT_TRUE(ClickTrayIcon(res::IDR_TRAY_MENU, TrayClick::Left));
    // A click on the icon only puts a message in the queue, so its effect is seen after the events
    // have been processed.
    ProcessEvents();
    EXPECT_TRUE(dialog->IsWindowVisible());
    dialog->ShowWindow(SW_HIDE);

    menus.QueueChoice(res::ID_TRAY_ABOUT);
    ClickTrayIcon(res::IDR_TRAY_MENU, TrayClick::Right);
    ProcessEvents();
    ASSERT_EQ(menus.Shown().size(), 1u);
    const auto& items = menus.Shown()[0].items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (std::pair<UINT, std::string>{32771, "Oeffnen"}));
    EXPECT_EQ(items[1], (std::pair<UINT, std::string>{32772, "About"}));
    EXPECT_EQ(items[2], (std::pair<UINT, std::string>{32773, "Beenden"}));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(g_currentPage, &g_aboutTab);

    menus.QueueChoice(res::ID_TRAY_OPEN);
    ClickTrayIcon(res::IDR_TRAY_MENU, TrayClick::Right);
    ProcessEvents();
    EXPECT_EQ(g_currentPage, &g_statusTab);

    StartJournal();
    menus.QueueChoice(res::ID_TRAY_EXIT);
    ClickTrayIcon(res::IDR_TRAY_MENU, TrayClick::Right);
    ProcessEvents();
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr) << "Exit ends the program";
    EXPECT_TRUE(Icons().empty());
    EXPECT_TRUE(Journalled("API_Stop()"));
}

// In network mode 1 a signal of 0 means scanning, 1 to 5 gives icon 150, 6 to 39 gives 149 and 40
// upwards 152. The cases sit on both sides of each limit. A negative signal gives 152 too, and in
// mode 0 the signal does not matter.
TEST_F(MainDialogTest, TheIconFollowsTheSignal) {
    SettingsAfterFirstRun();
    CreateDialog();
    std::snprintf(g_linkStatus.ssid, sizeof g_linkStatus.ssid, "%s", "HomeNet");
    const std::string connected = "VORLANX KX4036E Connect to HomeNet";
    struct Case {
        int networkMode, signal;
        int icon;
        std::string tip;
    };
    for (const Case& c :
         {Case{1, 0, 151, "VORLANX KX4036E Scanning"}, Case{1, 1, 150, connected},
          Case{1, 5, 150, connected}, Case{1, 6, 149, connected}, Case{1, 39, 149, connected},
          Case{1, 40, 152, connected}, Case{1, 100, 152, connected}, Case{1, -3, 152, connected},
          Case{0, 0, 152, connected}, Case{0, 3, 152, connected}}) {
        g_linkStatus.networkMode = c.networkMode;
        g_statusTab.UpdateTrayIcon(c.signal);
        ASSERT_EQ(Icons().size(), 1u);
        EXPECT_EQ(Icons()[0].iconResourceId, UINT(c.icon)) << c.networkMode << "/" << c.signal;
        EXPECT_EQ(Icons()[0].tip, c.tip);
    }
}

// The full text would have 83 characters: 16 for the product name with its spaces, 34 for the
// translation, a space and the 32 of the SSID. The field keeps 63, and the cut must fall at the
// end, so the beginning is checked as well.
TEST_F(MainDialogTest, ALongTranslatedTooltipIsCutToTheField) {
    SettingsAfterFirstRun();
    test::WriteFile("MultiLanguage.tmp",
                    "[System Tray]\r\nConnect to=Verbunden mit dem Drahtlosnetzwerk\r\n");
    CreateDialog();
    std::snprintf(g_linkStatus.ssid, sizeof g_linkStatus.ssid, "%s", std::string(32, 'S').c_str());
    g_linkStatus.networkMode = 1;
    g_statusTab.UpdateTrayIcon(80);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].tip.size(), 63u);
    EXPECT_EQ(Icons()[0].tip.rfind("VORLANX KX4036E Verbunden", 0), 0u);
}

// ---- messages from other instances --------------------------------------------------------------

TEST_F(MainDialogTest, HandOverIsIgnoredWhileTheAdapterRuns) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->SendMessage(CMainDlg::kMsgHandOver);
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
    dialog->SendMessage(CMainDlg::kMsgShow);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

// The counterpart: without an adapter the show request is ignored and the hand-over is obeyed. The
// instance stops the adapter interface, and its last recorded sleep is one of 3000 ms.
TEST_F(MainDialogTest, WithoutAnAdapterHandOverEndsThisInstance) {
    SettingsAfterFirstRun();
    WlanSim_SetPresent(0);
    CreateDialog();
    dialog->SendMessage(CMainDlg::kMsgShow);
    EXPECT_FALSE(dialog->IsWindowVisible()) << "nothing to show without an adapter";
    StartJournal();
    dialog->SendMessage(CMainDlg::kMsgHandOver);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Journalled("API_Stop()"));
    EXPECT_EQ(sleeps.back(), 3000u);
}

// Unlike a hand-over, the exit message is obeyed with the adapter running, and it takes the icon
// away too.
TEST_F(MainDialogTest, ExitMessageEndsTheProgram) {
    SettingsAfterFirstRun();
    CreateDialog();
    dialog->SendMessage(CMainDlg::kMsgExit);
    EXPECT_EQ(dialog->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Icons().empty());
}

// ---- the title other programs find the window by --------------------------------------------

constexpr const char* kEnglishTitle = "VORLANX KX4036E Wireless Configuration Utility";

// Translated empty, or left out of the language file: the window keeps a title, the English
// one, and a new instance looks for that same title.
class MissingTitleTest : public MainDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Windows of tests running side by side carry the same title and are found on their
    // display: this one is alone on a display named after its scratch directory.
    void SetUp() override {
        if (const char* old = std::getenv("DISPLAY"))
            savedDisplay = old;
        ::setenv("DISPLAY", (":" + dir.path().filename().string()).c_str(), 1);
    }
    // Runs before the fixture's destructor. The window is destroyed while its own display name is
    // still in force, and only then is the old name put back, or removed if there was none.
    void TearDown() override {
        if (dialog)
            dialog->DestroyWindow();
        if (savedDisplay)
            ::setenv("DISPLAY", savedDisplay->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    // Without a value it means that the variable was not set, which is different from being set to
    // an empty text.
    std::optional<std::string> savedDisplay;
};

TEST_P(MissingTitleTest, TheEnglishTitleFindsTheWindow) {
    SettingsAfterFirstRun();
    test::WriteFile("MultiLanguage.tmp", GetParam());
    CreateDialog();
    EXPECT_EQ(dialog->GetWindowText(), kEnglishTitle);
    // Checked first by itself, because the second instance below can only find this one if the
    // title search works.
    ASSERT_NE(FindWindowA(nullptr, kEnglishTitle), nullptr);

    // A second instance finds this one, asks it to show itself and ends.
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(g_pMainDlg, dialog.get()) << "no second main dialog";
    // The beep comes from the second instance as it gives way.
    EXPECT_EQ(beeps.Count(), 1);
    // The request to show reaches the window through its queue. The result of the wait is not
    // used, since the check after it reports a failure.
    WaitUntil([&] { return dialog->IsWindowVisible() != FALSE; });
    EXPECT_TRUE(dialog->IsWindowVisible());
}

// In the first file the title has a key with nothing after it, and in the second the key and its
// section are absent. Both must lead to the English title.
INSTANTIATE_TEST_SUITE_P(
    LanguageFiles, MissingTitleTest,
    ::testing::Values(
        "[MultiLanguageSupport]\r\n[Main Dialog]\r\nWireless Configuration Utility=\r\n",
        "[MultiLanguageSupport]\r\n"),
    [](const auto& info) { return info.index == 0 ? "Empty" : "Missing"; });

// ---- leaving while a dialog or message box is open ---------------------------------------------

// Exit (1177) or hand-over (1178) answered inside a modal run: the runs end as cancelled, the
// program ends once they have unwound, and nothing is left half done.
class LeavingDuringAModalRun : public MainDialogTest {
protected:
    void ExpectEndedAfterStoppingTheAdapter() {
        // The program ends only after the nested runs have returned, so the window may outlive
        // CreateDialog for a moment. A failed assertion here leaves this helper but not the test
        // that called it.
        ASSERT_TRUE(WaitUntil([&] { return dialog->GetSafeHwnd() == nullptr; }));
        EXPECT_FALSE(platform::AnyModalRunOpen());
        EXPECT_TRUE(Icons().empty());
        const std::vector<std::string> calls = Journal();
        // Guards the next line, as back() on an empty vector is undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "API_Stop()") << "the adapter was used after it was stopped";
    }
    std::string Stored(const char* key) {
        // The fallback differs from every value the tests expect, so a missing key cannot pass for
        // a stored one.
        return settings::Read(settings::kCurrentSetting, key, "(none)");
    }
};

class LeavingDuringTheCountrySelector : public LeavingDuringAModalRun,
                                        public ::testing::WithParamInterface<UINT> {};

TEST_P(LeavingDuringTheCountrySelector, LeavesTheChoiceToTheNextStart) {
    StartJournal();
    // The message is sent from inside the selector's run, and nobody clicks a button. The run has
    // to end as a cancel, but without the adapter call that an ordinary cancel makes.
    modals.QueueAction([&](CWnd&) { dialog->SendMessage(GetParam()); });
    CreateDialog();
    ExpectEndedAfterStoppingTheAdapter();
    // Still Yes, so the next start asks for the country again.
    EXPECT_EQ(Stored("FirstRun"), "Yes");
    EXPECT_FALSE(Journalled("API_SetChannelPlanByCountry(10)"));
}

INSTANTIATE_TEST_SUITE_P(Messages, LeavingDuringTheCountrySelector,
                         ::testing::Values(CMainDlg::kMsgExit, CMainDlg::kMsgHandOver),
                         [](const auto& info) {
                             return info.param == CMainDlg::kMsgExit ? "Exit" : "HandOver";
                         });

TEST_F(LeavingDuringAModalRun, TheCountryConfirmationAnswersNoAndNothingIsStored) {
    StartJournal();
    modals.QueueAction([&](CWnd& selector) {
        ChooseComboEntry(selector, res::country_dlg::IDC_COUNTRY, 5);  // France
        // Sent while the confirmation is open on top of the selector, so two runs have to unwind.
        // The box ends with No, and that must not bring the user back to the open selector as a
        // clicked No does.
        boxes.QueueWhileOpen([&] { dialog->SendMessage(CMainDlg::kMsgExit); });
        Click(selector, res::country_dlg::IDC_OK);
    });
    CreateDialog();
    ExpectEndedAfterStoppingTheAdapter();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].answer, IDNO);
    // France had been chosen but not confirmed, so the old domain has to remain.
    EXPECT_EQ(Stored("Domain"), "United States");
    EXPECT_EQ(Stored("FirstRun"), "Yes");
}

TEST_F(LeavingDuringAModalRun, TheXPDialogStoresNothingAndTheAdapterStartGoesNoFurther) {
    // The reported version and the manager's hold are both set before the dialog, so that the
    // start reaches the question. The exit then comes in place of an answer, and neither stored
    // value may change.
    ReportedVersion xp{5, 1};
    CheckOSVersion();
    SettingsAfterFirstRun();
    WlanSim_SetOSManager(1);
    StartJournal();
    modals.QueueAction([&](CWnd&) { dialog->SendMessage(CMainDlg::kMsgExit); });
    CreateDialog();
    ExpectEndedAfterStoppingTheAdapter();
    EXPECT_EQ(modals.Count(), 1);
    EXPECT_EQ(Stored("XPDialog"), "Enable");
    EXPECT_EQ(Stored("XPZeroConfig"), "Disable");
    // No answer means no call with either argument. A call made after the dialog had closed would
    // show that the start went on regardless.
    for (const std::string& call : Journal())
        EXPECT_EQ(call.find("EnableZeroConfig"), std::string::npos) << call;
}

// ---- the logo ------------------------------------------------------------------------------

TEST_F(MainDialogTest, TheLogoTakesItsImageSizeOverTheCurrentFaceColour) {
    SettingsAfterFirstRun();
    CreateDialog();
    CLogoStatic& logo = g_statusTab.m_logo;
    ASSERT_NE(logo.GetSafeHwnd(), nullptr);

    // A background pixel (mask white) and a picture pixel (mask black), found in the mask.
    CClientDC reference(&logo);
    CBitmap mask, image;
    ASSERT_TRUE(mask.LoadBitmap(res::IDB_LOGO_MASK));
    ASSERT_TRUE(image.LoadBitmap(res::IDB_LOGO));
    // Declared after the bitmaps and therefore destroyed before them, so no bitmap is deleted
    // while a device context still has it selected.
    CDC maskDC, imageDC;
    maskDC.CreateCompatibleDC(&reference);
    imageDC.CreateCompatibleDC(&reference);
    maskDC.SelectObject(&mask);
    imageDC.SelectObject(&image);
    std::optional<CPoint> background, picture;
    // Searches the image of 266 by 60 pixels row by row and keeps the first pixel of each kind.
    // The outer loop stops once both are found.
    for (int y = 0; y < 60 && !(background && picture); ++y) {
        for (int x = 0; x < 266; ++x) {
            const bool black = maskDC.GetPixel(x, y) == RGB(0, 0, 0);
            if (black && !picture)
                picture = CPoint(x, y);
            if (!black && !background)
                background = CPoint(x, y);
        }
    }
    ASSERT_TRUE(background && picture);

    // The classic face, a dark palette's and a coloured one.
    for (COLORREF face : {GetSysColor(COLOR_BTNFACE), RGB(53, 53, 53), RGB(40, 60, 200)}) {
        std::optional<SystemColor> scheme;
        // The colour set for one round is gone when that round ends, so this compares with the
        // original face colour each time, and the first round runs without any override.
        if (face != GetSysColor(COLOR_BTNFACE))
            scheme.emplace(COLOR_BTNFACE, face);
        const Image shot = GrabWindow(logo);
        ASSERT_EQ(shot.width, 266);
        ASSERT_EQ(shot.height, 60);
        SCOPED_TRACE(face);
        EXPECT_EQ(shot.At(0, 0), face);
        EXPECT_EQ(shot.At(background->x, background->y), face);
        // The picture must keep its own colours whatever the face is, while the corner and the
        // background pixel follow it.
        EXPECT_EQ(shot.At(picture->x, picture->y), imageDC.GetPixel(picture->x, picture->y));
    }
}

}  // namespace
