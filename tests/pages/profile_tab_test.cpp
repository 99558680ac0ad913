/*
 * Checks the Profile page at two levels: first the plain functions that turn a status, a profile
 * number and a name, or a whole record, into button states and row texts, then the page inside the
 * main dialog, driven by keys and clicks. The page tests store their profiles, create the dialog,
 * bring the page to the front and act on it, in that order. They then compare what the page shows
 * with the shared globals (g_currentProfile, g_profileStatus, g_workingSettings) and with the
 * settings file. The last group starts from a stored secret that the profile store refuses to
 * write.
 */
#include "pages/profile_tab.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "pages/site_survey_tab.h"
#include "platform/profile_string.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"
#include "support/lock_holder.h"

namespace {

using namespace platform::testing;
using namespace res::profile_tab;

// ---- the status table and its overriding rules, without a window ------------------------

struct ButtonRow {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters and digits.
    const char* name;
    ProfileStatus status;
    // Profile number: 1 is the built-in profile and 2 upwards are those the user saved. 0 and -1
    // mean that no stored profile is selected.
    int current;
    bool nameValid;
    // In the order Save, Delete, Activate.
    profile::Buttons expected;
};

// The status alone does not decide the buttons. kProfileModified gives Save and Delete for profile
// 3, Activate alone for profile 1, and Save alone for -1 and 0.
const ButtonRow kButtonRows[] = {
    {"NothingPending", kProfileInForce, 3, true, {false, false, false}},
    {"NewName", kProfileCreating, -1, true, {true, false, false}},
    {"JustSaved", kProfileSaved, 3, true, {false, true, true}},
    {"StoredProfile", kProfileShown, 3, true, {false, true, true}},
    {"ModifiedStored", kProfileModified, 3, true, {true, true, false}},
    {"ModifiedBuiltIn", kProfileBuiltInModified, 0, true, {false, false, false}},
    {"BuiltInSelected", kProfileShown, 1, true, {false, false, true}},
    {"BuiltInInForce", kProfileInForce, 1, true, {false, false, false}},
    {"BuiltInModifiedUnsaved", kProfileModified, 1, true, {false, false, true}},
    {"BlankName", kProfileCreating, -1, false, {false, false, false}},
    // Connect on the survey page with a new name typed: nothing stored to delete or activate.
    {"ModifiedWithNewName", kProfileModified, -1, true, {true, false, false}},
    {"ModifiedWithNoProfile", kProfileModified, 0, true, {true, false, false}},
};

class ButtonTable : public ::testing::TestWithParam<ButtonRow> {};

TEST_P(ButtonTable, EnablesTheButtonsOfItsRow) {
    const ButtonRow& row = GetParam();
    EXPECT_EQ(profile::EnabledButtons(row.status, row.current, row.nameValid), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Profile, ButtonTable, ::testing::ValuesIn(kButtonRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileName, BlanksOnlyOrNothingIsNoName) {
    EXPECT_FALSE(profile::IsValidProfileName(""));
    EXPECT_FALSE(profile::IsValidProfileName("    "));
    // One character that is not blank is enough; the blanks around it do no harm.
    EXPECT_TRUE(profile::IsValidProfileName(" a "));
}

TEST(SettingsRows, ValueWordsFollowTheRecord) {
    ProfileRecord r;
    r.networkMode = kAdHoc;
    r.ssid = "Cell";
    r.autoRate = 0;
    r.fixedRateIndex = kRate5_5M;
    r.channel = 11;
    r.encryptionMode = kWep;
    r.keyLength = 128;
    r.passphraseFlag = 1;
    r.defaultKey = 3;
    r.powerSaveMode = kFastPowerSave;
    r.transmitPower = kTxPower12;
    r.preamble = kPreambleLong;
    r.fragmentationThreshold = 256;
    r.rtsThreshold = 512;
    // In the order of the page's rows. Rows 4 to 6 describe encryption, method and default key:
    // WEP with a 128-bit key gives "Enable", passphraseFlag 1 gives "Passphrase", and defaultKey 3
    // gives "Key 3" with no offset.
    const std::vector<std::string> expected = {"Ad-Hoc", "Cell",       "5.5 Mbps", "11",
                                               "Enable", "Passphrase", "Key 3",    "Maximum",
                                               "12.5%",  "Long",       "256",      "512"};
    const auto rows = profile::SettingsRows(r);
    // The loop is bounded by the rows, so the list of expected words needs an entry for each of
    // them, twelve at present.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].value, expected[i]) << rows[i].labelKey;

    // Values outside the vocabulary show the fallback words.
    r.networkMode = 7;
    r.autoRate = 0;
    // autoRate is 0, yet a fixed rate index without a word of its own shows "Fully Automatic".
    r.fixedRateIndex = 9;
    r.encryptionMode = kWep;
    // A WEP key length outside the known ones makes the encryption row read "Disable", even though
    // the mode is still kWep.
    r.keyLength = 256;
    r.powerSaveMode = 9;
    r.transmitPower = 9;
    r.preamble = 9;
    const auto odd = profile::SettingsRows(r);
    EXPECT_EQ(odd[0].value, "Infrastructure");
    EXPECT_EQ(odd[2].value, "Fully Automatic");
    EXPECT_EQ(odd[4].value, "Disable");
    EXPECT_EQ(odd[7].value, "Off");
    EXPECT_EQ(odd[8].value, "Auto");
    EXPECT_EQ(odd[9].value, "Auto");

    // The key length is still 256 and the passphrase flag still 1 from above. Under TKIP neither
    // counts: encryption reads "Enable", the method is "WPA", and the WEP key row is blank.
    r.encryptionMode = kTkip;
    const auto wpa = profile::SettingsRows(r);
    EXPECT_EQ(wpa[4].value, "Enable");
    EXPECT_EQ(wpa[5].value, "WPA");
    EXPECT_EQ(wpa[6].value, "");
    r.encryptionMode = kEncryptionOff;
    EXPECT_EQ(profile::SettingsRows(r)[5].value, "");
}

// ---- the page as a user drives it --------------------------------------------------------

class ProfilePage : public test::PageTest {
protected:
    // Profile 1 ("Default", SSID HomeNet) and the named ones after it, each with its SSID.
    void StartWith(const std::vector<std::pair<std::string, std::string>>& profiles,
                   int current = 1) {
        SettingsAfterFirstRun();
        // The stored profiles are copies of profile 1 that differ in the SSID alone, so the SSID
        // tells a test which profile was loaded.
        ProfileRecord base;
        g_profileTab.ReadProfile(1, base);
        base.ssid = "HomeNet";
        ASSERT_TRUE(g_profileTab.WriteProfile(1, base));
        for (const auto& [name, ssid] : profiles) {
            ProfileRecord p = base;
            p.ssid = ssid;
            // The names get the numbers 2, 3 and so on in the order given, and the tests rely on
            // these numbers.
            ASSERT_GT(g_profileTab.SaveProfile(name, p), 1);
        }
        // Stored before the dialog is created, because the program starts with this profile in
        // force.
        ASSERT_TRUE(g_profileTab.WriteCurrentProfile(current));
        CreateDialog();
        dialog->ShowWindow(SW_SHOW);
    }
    void ShowProfiles() {
        ClickTab(*dialog, res::main_dlg::IDC_TAB, kProfileTab);
        // The helpers below look up controls on the page, which needs its window to exist. ASSERT
        // macros return without a value, so a helper that uses them has to return void.
        ASSERT_NE(g_profileTab.GetSafeHwnd(), nullptr);
    }
    // Hides PageTest::Page, which is not virtual. The inherited Control, Edit, Combo, Checked and
    // Selected therefore still look on the Configuration page, and the helpers here call this Page
    // themselves.
    CWnd& Page() { return g_profileTab; }
    CComboBox& NameBox() { return static_cast<CComboBox&>(*Page().GetDlgItem(IDC_NAME)); }
    CListCtrl& List() { return static_cast<CListCtrl&>(*Page().GetDlgItem(IDC_SETTINGS_LIST)); }
    std::string StatusLine() { return Page().GetDlgItem(IDC_STATUS)->GetWindowText(); }
    std::string NameText() { return NameBox().GetWindowText(); }
    // Row 1 is the SSID, below the network mode in row 0; column 0 holds the label and column 1
    // the value.
    std::string ShownSsid() { return List().GetItemText(1, 1); }
    // In list order and with duplicates kept, since a saved profile may bear the same name as the
    // built-in one.
    std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < NameBox().GetCount(); ++i) {
            std::string text;
            NameBox().GetLBText(i, text);
            names.push_back(text);
        }
        return names;
    }
    // Filled in the member order of profile::Buttons, so that the result can be compared with a
    // whole row of states at once.
    profile::Buttons Enabled() {
        return {Page().GetDlgItem(IDC_SAVE)->IsWindowEnabled() != FALSE,
                Page().GetDlgItem(IDC_DELETE)->IsWindowEnabled() != FALSE,
                Page().GetDlgItem(IDC_ACTIVATE)->IsWindowEnabled() != FALSE};
    }
    // The old text is deleted by a key of its own, so that an empty `text` clears the box too.
    void TypeName(const std::string& text) {
        SelectAllText(Page(), IDC_NAME);
        PressKey(Page(), IDC_NAME, VK_DELETE);
        TypeText(Page(), IDC_NAME, text);
    }
    int StoredNumber(const char* key) {
        // A missing key reads as -9, which no test expects, so the comparison fails with a
        // readable number instead of std::stoi throwing on an empty text.
        return std::stoi(settings::Read(settings::kCurrentSetting, key, "-9"));
    }
    std::string StoredName(int n) {
        return settings::Read(("Profile-" + std::to_string(n)).c_str(), "Profile Name", "");
    }
    // Changes the working settings the way the Configuration page does.
    void ChangeChannelOnConfiguration() {
        // The result differs from the present channel whatever that is: 3 becomes 4, and every
        // other value becomes 3.
        g_workingSettings.channel = g_workingSettings.channel == 3 ? 4 : 3;
    }

    const std::string kModified = "Modified. Remember to \"Save\"!";
    const std::string kCreating = "Creating new profile. Remember to \"Save\"!";
    const std::string kPressActivate = "Press \"Activate\" to apply profile setting.";
};

TEST_F(ProfilePage, ShowsTheBuiltInProfileWithItsSettings) {
    StartWith({{"Office", "OfficeNet"}});
    ShowProfiles();
    EXPECT_EQ(NameText(), "Default");
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Default", "Office"}));
    EXPECT_EQ(StatusLine(), "Current Setting");
    // Profile 1 is in force from the start, which leaves nothing to save, delete or activate.
    EXPECT_EQ(Enabled(), (profile::Buttons{false, false, false}));
    ASSERT_EQ(List().GetItemCount(), 12);
    EXPECT_EQ(List().GetItemText(0, 0), "Network Mode");
    // The two leading blanks are part of the text and indent the details under the encryption row.
    EXPECT_EQ(List().GetItemText(5, 0), "  Method");
    EXPECT_EQ(List().GetItemText(6, 0), "  Default WEP");
    EXPECT_EQ(ShownSsid(), "HomeNet");
    EXPECT_EQ(Page().GetDlgItem(IDC_SETTINGS_GROUP)->GetWindowText(), "Profile: Default");
}

TEST_F(ProfilePage, NamesOfBlanksOrNothingEnableNoButton) {
    StartWith({});
    ShowProfiles();
    TypeName("   ");
    EXPECT_EQ(Enabled(), (profile::Buttons{false, false, false}));
    TypeName("");
    // Reaches the empty box by another way: "a" is a valid name for a moment, and the backspace
    // has to take back what it enabled.
    TypeText(Page(), IDC_NAME, "a");
    PressKey(Page(), IDC_NAME, VK_BACK);
    EXPECT_EQ(Enabled(), (profile::Buttons{false, false, false}));
}

TEST_F(ProfilePage, ATwentyNinthCharacterIsRefused) {
    StartWith({});
    ShowProfiles();
    // Of the thirty characters typed, the first 28 stay; the excess is dropped without disturbing
    // them.
    TypeName(std::string(30, 'n'));
    EXPECT_EQ(NameText(), std::string(28, 'n'));
}

TEST_F(ProfilePage, SavingANewNameStoresItAfterTheOthers) {
    StartWith({{"Office", "OfficeNet"}});
    ShowProfiles();
    TypeName("Default");  // profile 1 is never found by name: a new one
    EXPECT_EQ(StatusLine(), kCreating);
    EXPECT_EQ(Enabled(), (profile::Buttons{true, false, false}));
    EXPECT_EQ(Page().GetDlgItem(IDC_SETTINGS_GROUP)->GetWindowText(), "Profile: Default");

    Click(Page(), IDC_SAVE);
    EXPECT_EQ(StatusLine(), kPressActivate);
    EXPECT_EQ(Enabled(), (profile::Buttons{false, true, true}));
    // Numbers 1 and 2 are taken, so the new profile becomes 3, although its name equals that of
    // profile 1.
    EXPECT_EQ(g_currentProfile, 3);
    EXPECT_EQ(StoredNumber("Profile Number"), 3);
    EXPECT_EQ(StoredName(3), "Default");
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Default", "Office", "Default"}));
    // List entries count from 0 and profiles from 1, so profile 3 is entry 2.
    EXPECT_EQ(NameBox().GetCurSel(), 2);
}

TEST_F(ProfilePage, TypingAStoredNameLoadsItAtOnce) {
    StartWith({{"Office", "OfficeNet"}, {"Cafe", "CafeNet"}});
    ShowProfiles();
    TypeName("Caf");
    EXPECT_EQ(StatusLine(), kCreating);
    // -1 stands for a typed name that matches no stored profile. The last letter completes "Cafe",
    // profile 3, and the number follows without any click.
    EXPECT_EQ(g_currentProfile, -1);
    TypeText(Page(), IDC_NAME, "e");
    EXPECT_EQ(StatusLine(), "Profile Setting");
    EXPECT_EQ(g_currentProfile, 3);
    EXPECT_EQ(ShownSsid(), "CafeNet");
    EXPECT_EQ(g_workingSettings.ssid, "CafeNet");
    EXPECT_EQ(Enabled(), (profile::Buttons{false, true, true}));
}

TEST_F(ProfilePage, PickingTheBuiltInProfileLeavesOnlyActivate) {
    StartWith({{"Office", "OfficeNet"}});
    ShowProfiles();
    // Going to another entry first makes the return to entry 0 a real change of selection. The
    // built-in profile then counts as shown rather than in force, which is why Activate is
    // offered.
    ChooseComboEntry(Page(), IDC_NAME, 1);
    EXPECT_EQ(ShownSsid(), "OfficeNet");
    ChooseComboEntry(Page(), IDC_NAME, 0);
    EXPECT_EQ(StatusLine(), "Profile Setting");
    EXPECT_EQ(ShownSsid(), "HomeNet");
    EXPECT_EQ(Enabled(), (profile::Buttons{false, false, true}));
}

TEST_F(ProfilePage, AChangeToTheBuiltInProfileEmptiesTheNameBox) {
    StartWith({});
    ShowConfiguration();
    // The change is made while another page is in front; the Profile page finds it when it is
    // shown again.
    ChangeChannelOnConfiguration();
    ShowProfiles();
    EXPECT_EQ(StatusLine(), kModified);
    EXPECT_EQ(NameText(), "");
    EXPECT_EQ(NameBox().GetCount(), 0);
    // The number 0 cuts the edit loose from the built-in profile. With the box empty no button is
    // enabled, and a typed name turns the number into -1, which enables Save alone.
    EXPECT_EQ(g_currentProfile, 0);
    EXPECT_EQ(Enabled(), (profile::Buttons{false, false, false}));
    TypeName("Mine");
    EXPECT_EQ(Enabled(), (profile::Buttons{true, false, false}));
}

TEST_F(ProfilePage, AChangeToAStoredProfileKeepsItsNameAndReloadsWhenPickedAgain) {
    // Profile 3 is "Cafe", so the edit below belongs to a profile the user may overwrite.
    StartWith({{"Office", "OfficeNet"}, {"Cafe", "CafeNet"}}, 3);
    ShowConfiguration();
    g_workingSettings.ssid = "Changed";
    ShowProfiles();
    EXPECT_EQ(StatusLine(), kModified);
    EXPECT_EQ(NameText(), "Cafe");
    EXPECT_EQ(ShownSsid(), "Changed");
    EXPECT_EQ(Enabled(), (profile::Buttons{true, true, false}));

    // Entry 2 is "Cafe", the name already in the box. Picking it again still has to load the
    // stored record over the edit.
    ChooseComboEntry(Page(), IDC_NAME, 2);
    EXPECT_EQ(ShownSsid(), "CafeNet");
    EXPECT_EQ(g_workingSettings.ssid, "CafeNet");
    // The reload brings back the settings but leaves the status at modified.
    EXPECT_EQ(StatusLine(), kModified);
}

TEST_F(ProfilePage, DeletingRenumbersTheLaterProfiles) {
    // Office is 2, Cafe 3 and Lab 4, with Lab in force. Deleting Office moves Cafe to 2 and Lab to
    // 3, and the stored number of the profile in force has to follow from 4 to 3.
    StartWith({{"Office", "OfficeNet"}, {"Cafe", "CafeNet"}, {"Lab", "LabNet"}}, 4);
    ShowProfiles();
    ChooseComboEntry(Page(), IDC_NAME, 1);
    Click(Page(), IDC_DELETE);

    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Default", "Cafe", "Lab"}));
    EXPECT_EQ(NameText(), "Default");
    // This is the profile selected on the page. The one in force is kept apart from it, under
    // "Current Profile" in the file, and is still Lab.
    EXPECT_EQ(g_currentProfile, 1);
    EXPECT_EQ(StatusLine(), "Profile Setting");
    EXPECT_EQ(StoredNumber("Profile Number"), 3);
    EXPECT_EQ(StoredName(2), "Cafe");
    EXPECT_EQ(StoredName(3), "Lab");
    // The profile in force keeps its settings under its new number.
    EXPECT_EQ(StoredNumber("Current Profile"), 3);
    EXPECT_EQ(Stored(3).ssid, "LabNet");
    // The working settings stay those shown before.
    EXPECT_EQ(ShownSsid(), "OfficeNet");
}

TEST_F(ProfilePage, ActivateMakesTheProfileCurrentAndAppliesIt) {
    StartWith({{"Office", "OfficeNet"}});
    ShowProfiles();
    ChooseComboEntry(Page(), IDC_NAME, 1);
    // Started after the page is open and the profile picked, so that the calls recorded are those
    // of the Activate click.
    StartJournal();
    Click(Page(), IDC_ACTIVATE);
    EXPECT_EQ(g_profileStatus, kProfileInForce);
    EXPECT_EQ(StoredNumber("Current Profile"), 2);
    // Number 0 holds the settings in force; activating a profile copies its settings there.
    EXPECT_EQ(Stored(0).ssid, "OfficeNet");
    EXPECT_TRUE(Journalled("API_SetSSID(\"OfficeNet\")"));
    EXPECT_EQ(g_currentPage, static_cast<CTabPage*>(&g_statusTab));
}

TEST_F(ProfilePage, AHundredAndFirstNameIsRefusedAndNothingIsLost) {
    SettingsAfterFirstRun();
    // The full list is written straight to the file in one commit. Names and the count are enough
    // here; the other settings of these profiles are not set.
    settings::WriteBatch batch;
    // Appended, not "P" + std::string: GCC 12 at -O3 takes that for an overlapping copy.
    for (int n = 2; n <= CProfileStore::kMaxProfiles; ++n)
        batch.Put("Profile-" + std::to_string(n), "Profile Name",
                  std::string("P").append(std::to_string(n)));
    batch.Put(settings::kCurrentSetting, "Profile Number",
              std::to_string(CProfileStore::kMaxProfiles));
    ASSERT_TRUE(batch.Commit());
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    // Read once the dialog is up, so that anything written during the start does not count as a
    // change made by Save.
    const std::string before = test::ReadFile(platform::NativePath(settings::kSettingsFile));
    // Two failed readings would both be empty and compare equal below, so the first one must have
    // content.
    ASSERT_FALSE(before.empty());
    const ProfileRecord working = g_workingSettings;
    ShowProfiles();
    TypeName("One too many");
    Click(Page(), IDC_SAVE);

    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "The profile list is full. Delete a profile before you save a new one.");
    EXPECT_EQ(test::ReadFile(platform::NativePath(settings::kSettingsFile)), before);
    EXPECT_EQ(g_workingSettings, working);
    // A refused save leaves the page as it was, with the typed name still in the box.
    EXPECT_EQ(StatusLine(), kCreating);
    EXPECT_EQ(NameText(), "One too many");
}

// While another program holds the settings file, Save, Delete and Activate are refused with
// one message that says so, and change neither the file nor the page; once it lets go, they
// work.
TEST_F(ProfilePage, ChangesWhileAnotherProgramHoldsTheFileWaitForItToLetGo) {
    struct Case {
        const char* name;
        // Brings the page to a state in which the button under test is enabled.
        std::function<void()> prepare;
        int button;
    };
    const Case cases[] = {
        {"Save", [&] { TypeName("Cafe"); }, IDC_SAVE},
        {"Delete", [&] { ChooseComboEntry(Page(), IDC_NAME, 1); }, IDC_DELETE},
        {"Activate", [&] { ChooseComboEntry(Page(), IDC_NAME, 1); }, IDC_ACTIVATE},
    };
    // The message gives the full path, so the expected text is built from the working directory of
    // the run.
    const std::string inUse =
        "The settings were not saved: another program is using the settings file " +
        (std::filesystem::current_path() / "OEM.tmp").string() + ". Try again in a moment.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a new file; otherwise the profiles of the round before would
        // still be there and the numbers would shift.
        std::filesystem::remove("OEM.tmp");
        StartWith({{"Office", "OfficeNet"}});
        ShowProfiles();
        c.prepare();
        // Taken after prepare, which itself changes the status line, and before the lock, so that
        // any difference comes from the click.
        const std::string file = test::ReadFile("OEM.tmp");
        const std::string status = StatusLine();
        const std::vector<std::string> names = ListedNames();
        // The boxes add up over the rounds, so each round compares with the count it began with.
        const size_t shown = boxes.Shown().size();
        // Held in an optional so that reset() can release the lock in the middle of the round,
        // while the page stays open.
        std::optional<test::LockHolder> other(std::in_place, "OEM.tmp");
        ASSERT_TRUE(other->held());

        Click(Page(), c.button);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, inUse);
        EXPECT_EQ(test::ReadFile("OEM.tmp"), file);
        EXPECT_EQ(StatusLine(), status);
        EXPECT_EQ(ListedNames(), names);

        other.reset();
        // The same button is clicked again without preparing anew, which works only if the refused
        // click left the page's state alone.
        Click(Page(), c.button);
        EXPECT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_NE(test::ReadFile("OEM.tmp"), file);
        dialog->DestroyWindow();
        dialog.reset();
        // This global outlives the dialog, so it is reset here for the next round to begin like a
        // fresh start of the program.
        g_adapterReady = 0;
    }
}

TEST_F(ProfilePage, ColumnWidthsSurviveARevisitAndARestart) {
    StartWith({});
    ShowProfiles();
    List().SetColumnWidth(0, 120);
    List().SetColumnWidth(1, 90);
    // Passing the focus to the list and away again is all that happens before the file is read; no
    // button is needed to store the widths.
    FocusControl(Page(), IDC_SETTINGS_LIST);
    FocusControl(Page(), IDC_NAME);
    // The keys count the columns from 1, the list control from 0.
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "ProfileTabListCtrl1", ""), "120");
    EXPECT_EQ(settings::Read(settings::kCurrentSetting, "ProfileTabListCtrl2", ""), "90");

    ShowConfiguration();
    ShowProfiles();
    EXPECT_EQ(List().GetColumnWidth(0), 120);
    EXPECT_EQ(List().GetColumnWidth(1), 90);

    dialog->DestroyWindow();
    // Spoils the widths kept in memory, so that 120 and 90 can come only from the settings file
    // after the restart.
    g_profileColumnWidths = {1, 1};
    CreateDialog();
    dialog->ShowWindow(SW_SHOW);
    ShowProfiles();
    EXPECT_EQ(List().GetColumnWidth(0), 120);
    EXPECT_EQ(List().GetColumnWidth(1), 90);
}

TEST_F(ProfilePage, TheStatusLineIsBlue) {
    StartWith({});
    ShowProfiles();
    const Image shot = GrabWindow(Page());
    int blue = 0;
    // Smoothed glyph edges blend with the background, so the test accepts strongly blue pixels
    // rather than one exact colour, and asks for more than 20 so that a few stray ones do not
    // pass.
    for (COLORREF c : shot.pixels)
        blue += GetBValue(c) > 200 && GetRValue(c) < 100 && GetGValue(c) < 100 ? 1 : 0;
    EXPECT_GT(blue, 20);
}

// ---- a typed name that is also a listed one ------------------------------------------------

// The edited settings saved under the built-in profile's name, typed, then Save clicked: the
// name box losing focus to the click must not pick the listed "Default" and load it over the
// edit.
TEST_F(ProfilePage, TypingAListedNameThenClickingSaveKeepsTheEdit) {
    StartWith({{"Office", "OfficeNet"}}, 2);
    ShowConfiguration();
    SelectAllText(g_configurationTab, res::config_tab::IDC_SSID);
    TypeText(g_configurationTab, res::config_tab::IDC_SSID, "Edited Net");
    ShowProfiles();
    SelectAllText(Page(), IDC_NAME);
    TypeText(Page(), IDC_NAME, "Default");
    // The typed name is also entry 0 of the list, but it still counts as a new name and can be
    // saved.
    ASSERT_TRUE(Enabled().save);

    Click(Page(), IDC_SAVE);
    EXPECT_EQ(StoredNumber("Profile Number"), 3);
    EXPECT_EQ(StoredName(3), "Default");
    // Had the click loaded the listed "Default" first, this would read "HomeNet".
    EXPECT_EQ(Stored(3).ssid, "Edited Net");
    EXPECT_EQ(Stored(1).ssid, "HomeNet");
    EXPECT_EQ(g_workingSettings.ssid, "Edited Net");
    EXPECT_EQ(g_currentProfile, 3);
    EXPECT_EQ(NameText(), "Default");
}

// ---- secrets the settings file cannot hold ----------------------------------------------------

// As another program may store it: a WPA passphrase that reads back outside printable ASCII.
class ForeignSecretProfile : public ProfilePage {
protected:
    void SetUp() override {
        StartWith({{"Office", "OfficeNet"}, {"Foreign", "ForeignNet"}, {"Lab", "LabNet"}});
        // Written directly because the profile store refuses such a secret. It must follow
        // StartWith, which creates Profile-3. A \x escape takes in every hex digit after it, so
        // each one here ends at a character such as "t" or "s".
        ASSERT_TRUE(settings::Write("Profile-3", "WPA PSK", "\xC3\xA9t\xC3\xA9 \x01secret"));
        ShowProfiles();
    }
    std::string File() { return test::ReadFile("OEM.tmp"); }
};

TEST_F(ForeignSecretProfile, SaveNamesTheSecretAndStoresNothing) {
    // Save takes the secret from the working settings, so setting it there is enough; no stored
    // profile is touched.
    g_workingSettings.wpaPassphrase = "caf\xC3\xA9 au lait";  // pasted
    TypeName("Cafe");
    const std::string before = File();
    Click(Page(), IDC_SAVE);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CProfileStore::kMsgSecretNotStorable);
    EXPECT_EQ(File(), before);
}

TEST_F(ForeignSecretProfile, ActivateNamesTheSecretAndMakesNothingCurrent) {
    ChooseComboEntry(Page(), IDC_NAME, 2);
    ASSERT_EQ(g_currentProfile, 3);
    const std::string before = File();
    StartJournal();
    Click(Page(), IDC_ACTIVATE);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CProfileStore::kMsgSecretNotStorable);
    EXPECT_EQ(File(), before) << "the next start applies what was current before";
    EXPECT_EQ(StoredNumber("Current Profile"), 1);
    // The secret is refused before anything reaches the adapter, so the program and the file still
    // agree on what is in force.
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ForeignSecretProfile, ProfilesAboveAndBelowItCanStillBeDeleted) {
    for (const char* name : {"Office", "Foreign"}) {
        SCOPED_TRACE(name);
        // Entry 1 is right both times: once Office is deleted, Foreign moves down from profile 3
        // to profile 2.
        ChooseComboEntry(Page(), IDC_NAME, 1);
        ASSERT_EQ(NameText(), name);
        Click(Page(), IDC_DELETE);
        // Deleting Office has to renumber Foreign with its odd secret, and must do so without the
        // refusal that Save and Activate give.
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(ListedNames().size(), std::string(name) == "Office" ? 3u : 2u);
    }
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Default", "Lab"}));
    // Lab went from 4 to 3 to 2 and kept its settings on both moves.
    EXPECT_EQ(Stored(2).ssid, "LabNet");
}

}  // namespace
