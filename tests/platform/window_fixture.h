/*
 * Supplies the dialogs, menu and base fixture that window tests share. The constexpr arrays
 * describe controls, which the dialog templates take up, and WindowTest registers those templates
 * and the menu before a suite's first test. A test then creates a RecordingDialog by template id,
 * drives it, and reads back from its event list what reached it and in what order. Because
 * registration comes first, a dialog can be created only in a suite that has run the fixture's
 * suite setup.
 */
#pragma once

// Templates and a fixture for the window-layer tests: one top-level dialog with a control of
// every kind, a child page, and a small modal dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/testing.h"

namespace test {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// Template ids, by which a dialog is created from kDialogs; RecordingDialog uses kMainDialog
// unless told otherwise.
constexpr int kMainDialog = 500;
constexpr int kPage = 501;
constexpr int kModal = 502;
constexpr int kCourierDialog = 503;

// Control ids need to be distinct only within a dialog: kEdit, IDOK and IDCANCEL each occur in
// more than one of the templates below.
constexpr int kApply = 1000, kTab = 1001, kEdit = 1010, kPassword = 1011, kCombo = 1020,
              kList = 1021, kSortedList = 1022, kListView = 1030, kCheck = 1040, kRadio1 = 1041,
              kRadio2 = 1042, kRadio3 = 1043, kLabel = 1050, kCentred = 1051, kPicture = 1052,
              kProgress = 1060, kSlider = 1061;
constexpr int kPageEdit = 1100, kPageButton = 1101, kPageDefault = 1102;
constexpr int kModalEdit = 1200;

// Each entry gives id, kind, text, position and size in dialog units, and optionally style flags.
// The type is spelled out on every entry because std::array deduces its element type and length
// from them. Tests also loop over this array, so a control added here is checked by them too.
inline constexpr std::array kMainControls{
    ControlTemplate{IDOK, ControlKind::DefPushButton, "OK", 10, 180, 50, 14},
    ControlTemplate{IDCANCEL, ControlKind::PushButton, "Cancel", 70, 180, 50, 14},
    ControlTemplate{kApply, ControlKind::PushButton, "Apply", 130, 180, 50, 14},
    ControlTemplate{platform::kNoId, ControlKind::GroupBox, "Frame", 0, 0, 250, 60},
    ControlTemplate{kTab, ControlKind::TabControl, "Tab1", 200, 5, 100, 60},
    ControlTemplate{kEdit, ControlKind::Edit, "", 10, 10, 80, 12},
    ControlTemplate{kPassword, ControlKind::Edit, "", 10, 25, 80, 12, platform::kPassword},
    ControlTemplate{kCombo, ControlKind::DropDownCombo, "", 100, 10, 80, 100},
    ControlTemplate{kList, ControlKind::DropDownList, "", 100, 25, 80, 100},
    ControlTemplate{kSortedList, ControlKind::DropDownList, "", 100, 40, 80, 100, platform::kSort},
    ControlTemplate{kListView, ControlKind::ListView, "", 10, 70, 180, 80,
                    platform::kNoSortHeader | platform::kSingleSelect},
    ControlTemplate{kCheck, ControlKind::CheckBox, "Check", 200, 70, 60, 10},
    ControlTemplate{kRadio1, ControlKind::RadioButton, "One", 200, 85, 60, 10},
    ControlTemplate{kRadio2, ControlKind::RadioButton, "Two", 200, 100, 60, 10},
    ControlTemplate{kRadio3, ControlKind::RadioButton, "Three", 200, 115, 60, 10},
    ControlTemplate{kLabel, ControlKind::Static, "Label", 200, 130, 60, 10},
    ControlTemplate{kCentred, ControlKind::Static, "Centred", 200, 145, 60, 10,
                    platform::kAlignCenter},
    ControlTemplate{kPicture, ControlKind::BitmapStatic, "#910", 270, 70, 30, 30},
    ControlTemplate{kProgress, ControlKind::ProgressBar, "", 10, 155, 180, 10,
                    platform::kSmooth | platform::kBorder},
    ControlTemplate{kSlider, ControlKind::Slider, "Slider1", 200, 160, 100, 15,
                    platform::kTicksTop},
};
inline constexpr std::array kPageControls{
    ControlTemplate{kPageEdit, ControlKind::Edit, "", 5, 5, 60, 12},
    ControlTemplate{kPageButton, ControlKind::PushButton, "Page", 5, 25, 50, 14},
    ControlTemplate{kPageDefault, ControlKind::DefPushButton, "Go", 5, 45, 50, 14},
};
inline constexpr std::array kModalControls{
    ControlTemplate{IDOK, ControlKind::DefPushButton, "OK", 10, 40, 50, 14},
    ControlTemplate{IDCANCEL, ControlKind::PushButton, "Cancel", 70, 40, 50, 14},
    ControlTemplate{kModalEdit, ControlKind::Edit, "", 10, 10, 100, 12},
};
// A single edit, enough to see how a dialog with a font of its own is laid out.
inline constexpr std::array kCourierControls{
    ControlTemplate{kEdit, ControlKind::Edit, "", 4, 8, 40, 16},
};
// Only the last dialog names a font and size; the others leave them out and get the default
// template font.
inline constexpr std::array kDialogs{
    DialogTemplate{kMainDialog, "Platform Test Dialog", false, 0, 0, 320, 200, kMainControls},
    DialogTemplate{kPage, "", true, 13, 22, 100, 70, kPageControls},
    DialogTemplate{kModal, "Modal Test", false, 0, 0, 130, 60, kModalControls},
    DialogTemplate{kCourierDialog, "Courier Test", false, 0, 0, 60, 30, kCourierControls,
                   "Courier New", 10},
};

inline constexpr std::array kMenuItems{
    platform::MenuItemTemplate{32771, "Open"},
    platform::MenuItemTemplate{32772, "About"},
    platform::MenuItemTemplate{32773, "Exit"},
};
inline constexpr std::array kMenus{platform::MenuTemplate{139, kMenuItems}};

// A dialog that records the notifications and commands it receives.
class RecordingDialog : public CDialog {
public:
    explicit RecordingDialog(UINT templateId = kMainDialog) : CDialog(templateId) {}

    // Appends the name to events each time the control sends this notification. The lambda holds
    // its own copy of the name, as the argument may be a temporary, but refers to the dialog by
    // pointer, so the dialog has to stay alive and in place while notifications can arrive.
    void Listen(int id, UINT code, const std::string& name) {
        OnNotify(id, code, [this, name] { events.push_back(name); });
    }

    BOOL OnInitDialog() override {
        // The base runs first, so "init" is recorded only after its initialisation is done.
        CDialog::OnInitDialog();
        events.push_back("init");
        return TRUE;
    }
    // This and OnCancel only record the call. The base versions are not invoked, so whatever
    // CDialog does for these commands does not happen.
    void OnOK() override { events.push_back("OnOK"); }
    void OnCancel() override { events.push_back("OnCancel"); }

    std::vector<std::string> events;
};

class WindowTest : public ::testing::Test {
protected:
    // Runs once for every suite built on this fixture, so one process may register the same
    // templates repeatedly. A derived fixture that declares its own SetUpTestSuite hides this one
    // and must call it.
    static void SetUpTestSuite() {
        platform::testing::EnsureApplication();
        platform::RegisterDialogTemplates(kDialogs);
        platform::RegisterMenuTemplates(kMenus);
    }
    // Handles events still queued, so that they do not run during the next test. Overrides should
    // call it last.
    void TearDown() override { platform::testing::ProcessEvents(); }
};

}  // namespace test
