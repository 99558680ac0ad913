/*
 * Sends keystrokes, pasted text and dropped text to a hex key edit inside a small test dialog,
 * then checks what the edit holds, how often it beeped and whether it reports the last character
 * as a backspace. The fixture builds a fresh dialog and beep recorder for each test, so text, flag
 * and count start anew. Input goes in through the dialog and the control id, while results are
 * read from the bound member, so the binding in the host dialog has to work before a check means
 * anything. Filter modes are switched on the live control, between inputs.
 */
#include "controls/hex_key_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/testing.h"
#include "platform/testing_input.h"

namespace {

using namespace platform::testing;

constexpr int kDialog = 700;
constexpr int kEdit = 1085;

constexpr std::array kControls{
    platform::ControlTemplate{kEdit, platform::ControlKind::Edit, "", 10, 10, 100, 12},
};
constexpr std::array kTemplates{
    platform::DialogTemplate{kDialog, "Hex Edit Test", false, 0, 0, 120, 40, kControls},
};

class HostDialog : public CDialog {
public:
    HostDialog() : CDialog(kDialog) {}
    CHexKeyEdit edit;

protected:
    // Ties `edit` to the control with id kEdit, so input sent to that id and calls made on the
    // member reach the same control.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kEdit, edit); }
};

class HexKeyEdit : public ::testing::Test {
protected:
    // Runs once per suite, and again for Characters, which inherits it. The templates must be
    // registered before SetUp creates a dialog from them.
    static void SetUpTestSuite() {
        EnsureApplication();
        platform::RegisterDialogTemplates(kTemplates);
    }
    void SetUp() override {
        // A fatal failure here skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(dialog.Create(kDialog));
        dialog.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        dialog.DestroyWindow();
        ProcessEvents();
    }
    std::string Text() { return dialog.edit.GetWindowText(); }

    HostDialog dialog;
    BeepRecorder beeps;
};

struct CharCase {
    const char* name;
    int mode;
    const char* typed;
    bool inserted;
};

class Characters : public HexKeyEdit, public ::testing::WithParamInterface<CharCase> {};

// Each case types one character into an empty edit. A refusal must leave the text empty and beep
// exactly once, also for a character of several UTF-8 bytes.
TEST_P(Characters, AreInsertedAsTypedOrRefusedWithABeep) {
    const CharCase& c = GetParam();
    dialog.edit.SetHexOnly(c.mode);
    TypeText(dialog, kEdit, c.typed);
    EXPECT_EQ(Text(), c.inserted ? std::string(c.typed) : std::string());
    EXPECT_EQ(beeps.Count(), c.inserted ? 0 : 1);
    EXPECT_FALSE(dialog.edit.LastCharWasBackspace());
}

// The refused characters sit right beside the accepted ranges: ":" follows "9" and "G" follows "F"
// in ASCII.
INSTANTIATE_TEST_SUITE_P(
    HexKeyEdit, Characters,
    ::testing::Values(CharCase{"Zero", 1, "0", true}, CharCase{"Nine", 1, "9", true},
                      CharCase{"UpperA", 1, "A", true}, CharCase{"UpperF", 1, "F", true},
                      CharCase{"LowerA", 1, "a", true}, CharCase{"LowerF", 1, "f", true},
                      CharCase{"UpperG", 1, "G", false}, CharCase{"LowerG", 1, "g", false},
                      CharCase{"Blank", 1, " ", false}, CharCase{"Minus", 1, "-", false},
                      CharCase{"Colon", 1, ":", false}, CharCase{"FilterOffG", 0, "G", true},
                      CharCase{"FilterOffColon", 0, ":", true},
                      CharCase{"ModeTwoIsLikeZero", 2, "z", true},
                      // A secret the settings file could not keep scrambled is stopped here.
                      CharCase{"FilterOffLetterOutsideAscii", 0, "\xC3\xA9", false},
                      CharCase{"FilterOffSignOutsideAscii", 0, "\xE2\x82\xAC", false},
                      CharCase{"FilterOffTilde", 0, "~", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HexKeyEdit, BackspaceDeletesAsUsualAndSetsTheFlagUntilTheNextCharacter) {
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        dialog.edit.SetHexOnly(mode);
        // Both modes share one edit, so the "Ac" left by the first pass has to go before the
        // second.
        dialog.edit.SetWindowText("");
        TypeText(dialog, kEdit, "AB");
        PressKey(dialog, kEdit, VK_BACK);
        EXPECT_EQ(Text(), "A");
        EXPECT_TRUE(dialog.edit.LastCharWasBackspace());
        PressKey(dialog, kEdit, VK_LEFT);  // no character message: the flag stays
        EXPECT_TRUE(dialog.edit.LastCharWasBackspace());
        TypeText(dialog, kEdit, "c");
        EXPECT_FALSE(dialog.edit.LastCharWasBackspace());
    }
    EXPECT_EQ(beeps.Count(), 0);
}

// SetHexOnly is not called, so the refusal of "x" also shows that the filter is on from the start.
TEST_F(HexKeyEdit, ARefusedCharacterClearsTheFlagToo) {
    TypeText(dialog, kEdit, "1");
    PressKey(dialog, kEdit, VK_BACK);
    TypeText(dialog, kEdit, "x");
    EXPECT_FALSE(dialog.edit.LastCharWasBackspace());
    EXPECT_EQ(beeps.Count(), 1);
}

TEST_F(HexKeyEdit, PastedAndDroppedTextPassesNeitherFilterNorFlag) {
    // Backspace in the empty edit deletes nothing but still sets the flag, which paste and drop
    // must then leave alone.
    PressKey(dialog, kEdit, VK_BACK);
    PasteText(dialog, kEdit, "zz:");
    EXPECT_EQ(Text(), "zz:");
    DropText(dialog, kEdit, "-q");
    // Searched for instead of compared whole, since the place where the drop lands is not fixed
    // here.
    EXPECT_NE(Text().find("-q"), std::string::npos);
    EXPECT_TRUE(dialog.edit.LastCharWasBackspace());
    EXPECT_EQ(beeps.Count(), 0);
}

}  // namespace
