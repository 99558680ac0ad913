// The standard controls: their operations and, above all, when their notifications come.
#include <QLineEdit>
#include <QTableWidget>

#include "platform/controls.h"
#include "platform/testing_input.h"
#include "platform/testing_qt.h"
#include "window_fixture.h"

namespace test {
namespace {

using platform::testing::ControlWidget;
using ::testing::ElementsAre;
namespace input = platform::testing;

// Drives the controls of one visible dialog in two ways, through the program's own calls and
// through simulated user input, and compares which notifications each way brings. Handlers push
// words into dialog.events, so a single comparison checks both the number and the order of
// notifications. SetUp creates and shows the dialog, then empties that list. Further fixtures
// build on this one: one fills a list view, others add parameters for keys, for ways to end
// typing, and for byte strings that have to come back unchanged.
class ControlsTest : public WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog.Create(kMainDialog));
        dialog.ShowWindow(SW_SHOW);
        // Creating the dialog logs "init", so the list is emptied last; otherwise that entry would
        // lead every comparison.
        dialog.events.clear();
    }
    template <typename T>
    T& Item(int id) {
        // The cast is checked at run time, so a control whose class does not match its kind is
        // reported together with its id.
        auto* control = dynamic_cast<T*>(dialog.GetDlgItem(id));
        EXPECT_NE(control, nullptr) << "control " << id << " is not of its kind's class";
        return *control;
    }
    // GoogleTest builds a new fixture object for every test, so handlers and events do not carry
    // over from one to the next.
    RecordingDialog dialog;
};

TEST_F(ControlsTest, GetDlgItemHasTheClassOfTheKind) {
    EXPECT_NE(dynamic_cast<CButton*>(dialog.GetDlgItem(kCheck)), nullptr);
    EXPECT_NE(dynamic_cast<CEdit*>(dialog.GetDlgItem(kEdit)), nullptr);
    EXPECT_NE(dynamic_cast<CComboBox*>(dialog.GetDlgItem(kList)), nullptr);
    EXPECT_NE(dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kListView)), nullptr);
    EXPECT_NE(dynamic_cast<CTabCtrl*>(dialog.GetDlgItem(kTab)), nullptr);
    EXPECT_NE(dynamic_cast<CProgressCtrl*>(dialog.GetDlgItem(kProgress)), nullptr);
    EXPECT_NE(dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(kSlider)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(dialog.GetDlgItem(kLabel)), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(platform::kNoId), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(kEdit)->GetDlgCtrlID(), kEdit);
    EXPECT_EQ(dialog.GetDlgItem(kEdit)->GetParent(), &dialog);
}

TEST_F(ControlsTest, EnableAndShowReportThePreviousState) {
    CWnd& apply = *dialog.GetDlgItem(kApply);
    // The two return values read differently: EnableWindow tells whether the window was disabled
    // before the call, ShowWindow whether it was visible. The first call therefore gives FALSE for
    // an enabled button, while hiding a visible one gives TRUE.
    EXPECT_FALSE(apply.EnableWindow(FALSE));
    EXPECT_FALSE(apply.IsWindowEnabled());
    EXPECT_TRUE(apply.EnableWindow(TRUE)) << "it was disabled";
    EXPECT_TRUE(apply.ShowWindow(SW_HIDE));
    EXPECT_FALSE(apply.IsWindowVisible());
    EXPECT_EQ(apply.GetStyle() & WS_VISIBLE, 0u);
}

// ---- edits ---------------------------------------------------------------------------------

TEST_F(ControlsTest, EditTextChangedComesForProgramAndUserChangesAlike) {
    dialog.Listen(kEdit, EN_CHANGE, "change");
    dialog.SetDlgItemText(kEdit, "a");
    dialog.SetDlgItemText(kEdit, "a");  // unchanged: nothing
    // Each typed character is a change of its own, so "b" and "c" add two events to the one from
    // the first "a".
    input::TypeText(dialog, kEdit, "bc");
    EXPECT_THAT(dialog.events, ElementsAre("change", "change", "change"));
    EXPECT_EQ(dialog.GetDlgItem(kEdit)->GetWindowText(), "abc");
}

TEST_F(ControlsTest, TextChangedHandlersRunNested) {
    dialog.OnNotify(kEdit, EN_CHANGE, [this] {
        dialog.events.push_back("edit begins");
        // Setting the text runs the password's handler before this call returns, which is why
        // "password" stands between the two marks. Handlers that set texts have to expect other
        // handlers, or themselves, to run in the middle of their work.
        dialog.SetDlgItemText(kPassword, dialog.GetDlgItem(kEdit)->GetWindowText().c_str());
        dialog.events.push_back("edit ends");
    });
    dialog.Listen(kPassword, EN_CHANGE, "password");
    dialog.SetDlgItemText(kEdit, "x");
    EXPECT_THAT(dialog.events, ElementsAre("edit begins", "password", "edit ends"));
}

TEST_F(ControlsTest, LimitStopsTypingButNotTheProgram) {
    CEdit& edit = Item<CEdit>(kEdit);
    // The limit of 3 cuts the typed "abcd" to "abc", while SetWindowText puts in all six
    // characters. Backspace then leaves five, still over the limit, so the typed "z" is refused.
    edit.SetLimitText(3);
    input::TypeText(dialog, kEdit, "abcd");
    EXPECT_EQ(edit.GetWindowText(), "abc");
    edit.SetWindowText("abcdef");
    EXPECT_EQ(edit.GetWindowText(), "abcdef");
    // End puts the cursor behind the last character, so Backspace removes the "f" wherever
    // SetWindowText left the cursor.
    input::PressKey(dialog, kEdit, VK_END);
    input::PressKey(dialog, kEdit, VK_BACK);
    EXPECT_EQ(edit.GetWindowText(), "abcde") << "an over-long text can still shrink";
    input::TypeText(dialog, kEdit, "z");
    EXPECT_EQ(edit.GetWindowText(), "abcde");
}

TEST_F(ControlsTest, PasswordCharacterMasksWithoutChangingTheText) {
    dialog.Listen(kPassword, EN_CHANGE, "change");
    CEdit& password = Item<CEdit>(kPassword);
    // The Qt widget is looked at as well as the getter, so the test notices a password character
    // that is stored but not applied to the display.
    auto* widget = static_cast<QLineEdit*>(ControlWidget(dialog, kPassword));
    EXPECT_EQ(password.GetPasswordChar(), '*') << "from the template style";
    EXPECT_EQ(widget->echoMode(), QLineEdit::Password);
    password.SetWindowText("secret");
    // Character 0 turns masking off. Neither this call nor the one that brings the asterisk back
    // may send EN_CHANGE, so the single event expected at the end belongs to SetWindowText.
    password.SetPasswordChar(0);
    EXPECT_EQ(password.GetPasswordChar(), '\0');
    EXPECT_EQ(widget->echoMode(), QLineEdit::Normal);
    password.SetPasswordChar('*');
    EXPECT_EQ(password.GetWindowText(), "secret");
    EXPECT_THAT(dialog.events, ElementsAre("change"));
}

// An edit that notes each character and then decides on it. Leaving out the call to CEdit::OnChar
// swallows an 'x'; every other character goes on to the base class, which does the actual editing,
// Backspace included.
class CharRecorder : public CEdit {
public:
    void OnChar(UINT ch, UINT repeat, UINT flags) override {
        seen.push_back(ch);
        if (ch != 'x') {
            CEdit::OnChar(ch, repeat, flags);
        }
    }
    std::vector<UINT> seen;
};

struct CharCase {
    const char* name;
    int key;
    // Empty for keys that must not reach OnChar at all.
    std::vector<UINT> chars;
    const char* text;  // after the key, starting from "ab" with the cursor at the end
};
void PrintTo(const CharCase& c, std::ostream* os) {
    *os << c.name;
}

class EditCharTest : public ControlsTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(EditCharTest, CharactersReachOnCharBeforeTheEdit) {
    CharRecorder edit;
    // Ties this object to the control the dialog already has, so that its keys arrive at the
    // OnChar override.
    ASSERT_TRUE(edit.SubclassDlgItem(kEdit, &dialog));
    edit.SetWindowText("ab");
    input::PressKey(dialog, kEdit, VK_END);
    // Drops whatever the preparation may have noted, so that only the key under test is compared.
    edit.seen.clear();
    input::PressKey(dialog, kEdit, GetParam().key);
    EXPECT_EQ(edit.seen, GetParam().chars);
    EXPECT_EQ(edit.GetWindowText(), GetParam().text);
}

// Keys are given as virtual-key codes, which is why letters are in upper case here and arrive as
// lower-case characters without Shift. Backspace counts as a character, with code 8, but Delete
// does not; with the cursor at the end Delete also has nothing to remove, so the text stays "ab".
INSTANTIATE_TEST_SUITE_P(Keys, EditCharTest,
                         ::testing::Values(CharCase{"Letter", 'C', {'c'}, "abc"},
                                           CharCase{"Digit", '7', {'7'}, "ab7"},
                                           CharCase{"Dropped", 'X', {'x'}, "ab"},
                                           CharCase{"Backspace", VK_BACK, {8}, "a"},
                                           CharCase{"DeleteMakesNoCharacter", VK_DELETE, {}, "ab"},
                                           CharCase{"ArrowMakesNoCharacter", VK_LEFT, {}, "ab"},
                                           CharCase{"EnterIsTheDialogs", VK_RETURN, {}, "ab"},
                                           CharCase{"Space", VK_SPACE, {' '}, "ab "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ProgramTextDoesNotPassOnChar) {
    CharRecorder edit;
    ASSERT_TRUE(edit.SubclassDlgItem(kEdit, &dialog));
    // The text holds an 'x', which the recorder would have swallowed if program text went through
    // OnChar.
    edit.SetWindowText("xyz");
    EXPECT_TRUE(edit.seen.empty());
    EXPECT_EQ(edit.GetWindowText(), "xyz");
}

// ---- combo boxes -----------------------------------------------------------------------------

TEST_F(ControlsTest, FillingAComboBoxSelectsNothing) {
    CComboBox& combo = Item<CComboBox>(kCombo);
    combo.SetWindowText("typed");
    EXPECT_EQ(combo.AddString("one"), 0);
    EXPECT_EQ(combo.AddString("two"), 1);
    // Inserting at 0 moves the two earlier entries up to 1 and 2. Neither this nor AddString
    // selects an entry, so the typed text in the edit field stays.
    EXPECT_EQ(combo.InsertString(0, "zero"), 0);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.GetWindowText(), "typed");

    CComboBox& list = Item<CComboBox>(kList);
    list.AddString("a");
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
}

TEST_F(ControlsTest, SortedListKeepsItsOrderCaseInsensitively) {
    CComboBox& sorted = Item<CComboBox>(kSortedList);
    // Plain byte order would put "C" before "a" and "b", because upper-case letters come first in
    // ASCII. Ignoring case gives a, b, C, and the search for "c" finds "C" at index 2 by the same
    // rule.
    for (const char* text : {"b", "C", "a"}) {
        sorted.AddString(text);
    }
    std::vector<std::string> items(3);
    for (int i = 0; i < 3; ++i) {
        sorted.GetLBText(i, items[static_cast<size_t>(i)]);
    }
    EXPECT_THAT(items, ElementsAre("a", "b", "C"));
    EXPECT_EQ(sorted.FindStringExact(-1, "c"), 2);
    EXPECT_EQ(sorted.FindStringExact(-1, "d"), CB_ERR);
    // With three entries the last valid index is 2, so index 3 is answered with CB_ERR.
    EXPECT_EQ(sorted.GetLBText(3, items[0]), CB_ERR);
}

TEST_F(ControlsTest, ProgramSelectionSendsNothingAndFillsTheEditField) {
    dialog.Listen(kCombo, CBN_SELCHANGE, "selchange");
    dialog.Listen(kCombo, CBN_EDITCHANGE, "editchange");
    CComboBox& combo = Item<CComboBox>(kCombo);
    combo.AddString("one");
    combo.AddString("two");
    // SetCurSel returns the index now selected. For -1 it clears both the selection and the edit
    // field and returns CB_ERR, which in that case is the normal result and not a failure.
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetWindowText(), "two");
    EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.GetWindowText(), "");
    combo.SetWindowText("set");
    combo.ResetContent();
    EXPECT_EQ(combo.GetWindowText(), "") << "emptying the list empties the edit field";
    EXPECT_TRUE(dialog.events.empty());
}

TEST_F(ControlsTest, UserChoiceSendsDropDownCloseUpAndSelChange) {
    CComboBox& list = Item<CComboBox>(kList);
    // The drop-down handler refills the list before it opens.
    dialog.OnNotify(kList, CBN_DROPDOWN, [&] {
        dialog.events.push_back("dropdown");
        list.ResetContent();
        list.AddString("fresh 0");
        list.AddString("fresh 1");
    });
    // The handler reads the selection itself, so the new index has to be in place before
    // CBN_SELCHANGE arrives. It comes after CBN_CLOSEUP, when the list is already closed.
    dialog.OnNotify(kList, CBN_SELCHANGE, [&] {
        std::string text;
        list.GetLBText(list.GetCurSel(), text);
        dialog.events.push_back("selchange " + text);
    });
    dialog.Listen(kList, CBN_CLOSEUP, "closeup");
    // This entry is gone before the choice is made: opening the list runs the drop-down handler,
    // so index 1 means "fresh 1" in the refilled list.
    list.AddString("stale");
    input::ChooseComboEntry(dialog, kList, 1);
    EXPECT_THAT(dialog.events, ElementsAre("dropdown", "closeup", "selchange fresh 1"));
    EXPECT_EQ(list.GetCurSel(), 1);

    dialog.events.clear();
    // Opening and closing without choosing brings the first two notifications but no selection
    // change, so cleanup that must always happen belongs to CBN_CLOSEUP.
    input::OpenComboList(dialog, kList);
    EXPECT_TRUE(list.GetDroppedState());
    input::CloseComboList(dialog, kList);
    EXPECT_THAT(dialog.events, ElementsAre("dropdown", "closeup"));
    EXPECT_FALSE(list.GetDroppedState());
}

TEST_F(ControlsTest, EditChangeOfAComboBoxIsTheUsersOnly) {
    dialog.Listen(kCombo, CBN_EDITCHANGE, "editchange");
    dialog.Listen(kCombo, CBN_SELCHANGE, "selchange");
    CComboBox& combo = Item<CComboBox>(kCombo);
    combo.AddString("Default");
    combo.SetWindowText("program");
    combo.SetWindowText("");
    // "De" is the start of the listed "Default", so a completing edit field would show more than
    // was typed. The two events come from the two characters; the program's calls before them add
    // none.
    input::TypeText(dialog, kCombo, "De");
    EXPECT_THAT(dialog.events, ElementsAre("editchange", "editchange"));
    EXPECT_EQ(combo.GetWindowText(), "De") << "no completion while typing";
}

// Typing the text of a listed entry is not choosing it: however the typing ends, no selection
// change comes and the typed text stays; only a choice from the list is one.
struct TypingEnd {
    const char* name;
    // A plain function pointer is enough, because the cases pass lambdas without captures.
    void (*end)(CWnd& dialog);
};
void PrintTo(const TypingEnd& c, std::ostream* os) {
    *os << c.name;
}

class ComboTypingTest : public ControlsTest, public ::testing::WithParamInterface<TypingEnd> {};

TEST_P(ComboTypingTest, TypedEntryTextIsNoSelection) {
    dialog.Listen(kCombo, CBN_SELCHANGE, "selchange");
    CComboBox& combo = Item<CComboBox>(kCombo);
    combo.AddString("Default");
    combo.AddString("Office");
    // The typed text equals entry 1 exactly, the case in which an editable combo box could take
    // typing for a choice.
    input::TypeText(dialog, kCombo, "Office");
    GetParam().end(dialog);
    // Lets queued work finish first, so that a selection change arriving late would be noticed as
    // well.
    platform::testing::ProcessEvents();
    EXPECT_THAT(dialog.events, ::testing::Not(::testing::Contains("selchange")));
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.GetWindowText(), "Office");

    dialog.events.clear();
    // A real choice has to work straight after the typing: it sends one selection change and
    // replaces "Office" with "Default".
    input::ChooseComboEntry(dialog, kCombo, 0);
    EXPECT_THAT(dialog.events, ElementsAre("selchange"));
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetWindowText(), "Default");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ComboTypingTest,
    ::testing::Values(TypingEnd{"FocusMoves", [](CWnd& d) { input::FocusControl(d, kEdit); }},
                      TypingEnd{"ClickOnAButton", [](CWnd& d) { input::Click(d, kApply); }},
                      TypingEnd{"Tab", [](CWnd& d) { input::PressKey(d, kCombo, VK_TAB); }},
                      TypingEnd{"Enter", [](CWnd& d) { input::PressKey(d, kCombo, VK_RETURN); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ComboBoxLimitAppliesToItsEditField) {
    CComboBox& combo = Item<CComboBox>(kCombo);
    EXPECT_TRUE(combo.LimitText(2));
    EXPECT_FALSE(Item<CComboBox>(kList).LimitText(2)) << "a list has no edit field";
    // The third character goes over the limit of 2 and is dropped, just as in a plain edit.
    input::TypeText(dialog, kCombo, "abc");
    EXPECT_EQ(combo.GetWindowText(), "ab");
}

// ---- list views ------------------------------------------------------------------------------

class ListViewTest : public ControlsTest {
protected:
    // The base SetUp has to run first, since it creates the dialog the list is taken from. Rows
    // count from 0 and the channel column from 1, so row 2 holds "net2" and "3".
    void SetUp() override {
        ControlsTest::SetUp();
        list = &Item<CListCtrl>(kListView);
        EXPECT_EQ(list->InsertColumn(0, "SSID", LVCFMT_LEFT, 60), 0);
        EXPECT_EQ(list->InsertColumn(1, "Channel"), 1);
        for (int row = 0; row < 3; ++row) {
            const std::string name = "net" + std::to_string(row);
            EXPECT_EQ(list->InsertItem(row, name.c_str()), row);
            list->SetItemText(row, 1, std::to_string(row + 1).c_str());
        }
        // Listening starts once the list is filled, so the events show only what the test itself
        // causes.
        dialog.Listen(kListView, NM_CLICK, "click");
        dialog.Listen(kListView, NM_DBLCLK, "dblclk");
        dialog.Listen(kListView, NM_KILLFOCUS, "killfocus");
    }
    CListCtrl* list = nullptr;
};

TEST_F(ListViewTest, HoldsColumnsAndItems) {
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 0), "net2");
    EXPECT_EQ(list->GetItemText(2, 1), "3");
    // Places that do not exist are answered quietly: a row past the end has an empty text, a
    // missing column has width 0, and writing to a missing column returns false.
    EXPECT_EQ(list->GetItemText(5, 0), "");
    EXPECT_EQ(list->GetColumnWidth(0), 60);
    EXPECT_TRUE(list->SetColumnWidth(1, 45));
    EXPECT_EQ(list->GetColumnWidth(1), 45);
    EXPECT_EQ(list->GetColumnWidth(2), 0);
    EXPECT_FALSE(list->SetItemText(0, 2, "no such column"));

    auto* table = static_cast<QTableWidget*>(ControlWidget(dialog, kListView));
    EXPECT_FALSE(table->showGrid());
    // SetExtendedStyle returns the styles from before the call, here none. The grid is checked on
    // the Qt table before and after, so the test covers the visible effect along with the stored
    // flag.
    EXPECT_EQ(
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
        0u);
    EXPECT_EQ(list->GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(table->showGrid());
    EXPECT_TRUE(dialog.events.empty());
}

TEST_F(ListViewTest, ClicksReportAndMarkTheRow) {
    EXPECT_EQ(list->GetSelectionMark(), -1);
    // Not -1, because that already means "no mark"; a handler that never ran can then be told from
    // one that saw no mark.
    int markInHandler = -2;
    // Takes the place of the click handler from SetUp. If both ran, the two clicks below would log
    // four entries.
    dialog.OnNotify(kListView, NM_CLICK, [&] {
        dialog.events.push_back("click");
        markInHandler = list->GetSelectionMark();
    });
    input::ClickListItem(dialog, kListView, 1);
    EXPECT_EQ(markInHandler, 1);
    input::ClickListItem(dialog, kListView, -1);
    EXPECT_EQ(markInHandler, 1) << "a click on empty space keeps the mark";
    EXPECT_THAT(dialog.events, ElementsAre("click", "click"));
}

TEST_F(ListViewTest, DoubleClickIsOneClickAndOneDoubleClick) {
    // The second click of the pair arrives only as NM_DBLCLK, so code that handles both
    // notifications sees the click part once.
    input::DoubleClickListItem(dialog, kListView, 2);
    EXPECT_THAT(dialog.events, ElementsAre("click", "dblclk"));
    EXPECT_EQ(list->GetSelectionMark(), 2);
}

TEST_F(ListViewTest, MarkFollowsInsertionsAndDeletions) {
    // The mark belongs to the row, not to the index. Row 1 is marked, an insertion above moves it
    // to 2, and deleting that new row brings it back to 1. Deleting the marked row itself leaves
    // no mark, -1, rather than passing it to the row that moves up.
    input::ClickListItem(dialog, kListView, 1);
    list->InsertItem(0, "new");
    EXPECT_EQ(list->GetSelectionMark(), 2);
    list->DeleteItem(0);
    EXPECT_EQ(list->GetSelectionMark(), 1);
    list->DeleteItem(1);
    EXPECT_EQ(list->GetSelectionMark(), -1);
    input::ClickListItem(dialog, kListView, 0);
    EXPECT_TRUE(list->DeleteAllItems());
    EXPECT_EQ(list->GetSelectionMark(), -1);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ListViewTest, LosingTheFocusIsReported) {
    // Gaining the focus must not be reported as losing it, so the list is still empty after this
    // step.
    input::FocusControl(dialog, kListView);
    EXPECT_TRUE(dialog.events.empty());
    input::FocusControl(dialog, kEdit);
    EXPECT_THAT(dialog.events, ElementsAre("killfocus"));
}

// ---- tabs ------------------------------------------------------------------------------------

TEST_F(ControlsTest, TabSelectionChangeIsTheUsersOnly) {
    CTabCtrl& tab = Item<CTabCtrl>(kTab);
    int selectionInHandler = -2;
    dialog.OnNotify(kTab, TCN_SELCHANGE, [&] {
        dialog.events.push_back("selchange");
        selectionInHandler = tab.GetCurSel();
    });
    EXPECT_EQ(tab.GetCurSel(), -1);
    for (const char* caption : {"Status", "Configuration", "About"}) {
        // A position equal to the count appends the tab. The first one inserted becomes the
        // selected tab without a notification, so code that fills a tab control has to show the
        // first page itself.
        tab.InsertItem(tab.GetItemCount(), caption);
    }
    EXPECT_EQ(tab.GetCurSel(), 0);
    // The return value is the tab selected before the call: moving to 2 gives back 0. Index 7 does
    // not exist and gives -1.
    EXPECT_EQ(tab.SetCurSel(2), 0);
    EXPECT_EQ(tab.SetCurSel(7), -1);
    EXPECT_TRUE(dialog.events.empty());

    input::ClickTab(dialog, kTab, 1);
    EXPECT_THAT(dialog.events, ElementsAre("selchange"));
    EXPECT_EQ(selectionInHandler, 1);
    input::ClickTab(dialog, kTab, 1);
    EXPECT_EQ(dialog.events.size(), 1u) << "the selected tab again is no change";

    // Removing the tabs ends the selection, and this too is silent: the event count stays at 1.
    EXPECT_TRUE(tab.DeleteAllItems());
    EXPECT_EQ(tab.GetCurSel(), -1);
    EXPECT_EQ(dialog.events.size(), 1u);
}

// ---- buttons ---------------------------------------------------------------------------------

TEST_F(ControlsTest, CheckBoxTogglesBeforeItsClickArrives) {
    CButton& check = Item<CButton>(kCheck);
    int stateInHandler = -1;
    dialog.OnNotify(kCheck, BN_CLICKED, [&] { stateInHandler = check.GetCheck(); });
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(stateInHandler, -1) << "program changes send nothing";
    // The box is checked at this point, so the first click reads as unchecked in the handler and
    // the second as checked again. A handler can use GetCheck directly as the new state.
    input::Click(dialog, kCheck);
    EXPECT_EQ(stateInHandler, BST_UNCHECKED);
    input::Click(dialog, kCheck);
    EXPECT_EQ(stateInHandler, BST_CHECKED);
}

TEST_F(ControlsTest, RadioButtonsCheckThemselvesAndTheProgramSetsThemFreely) {
    dialog.Listen(kRadio2, BN_CLICKED, "radio2");
    // Gives the click below something to clear: it has to leave the second button on and the other
    // two off, whatever the program set before.
    for (int id : {kRadio1, kRadio2, kRadio3}) {
        dialog.CheckDlgButton(id, BST_CHECKED);
    }
    input::Click(dialog, kRadio2);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio1), 0u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio2), 1u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio3), 0u);
    // Clicking a button that is already on still sends BN_CLICKED, so a handler must not take the
    // notification as proof of a change.
    input::Click(dialog, kRadio2);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio2), 1u) << "a click never unchecks";
    EXPECT_THAT(dialog.events, ElementsAre("radio2", "radio2"));

    // Qt's exclusive button groups hold on to one checked button, so turning the last one off from
    // the program needs to be tested.
    dialog.CheckDlgButton(kRadio2, BST_UNCHECKED);  // all three off, as encryption-off shows
    for (int id : {kRadio1, kRadio2, kRadio3}) {
        EXPECT_EQ(dialog.IsDlgButtonChecked(id), 0u);
    }
}

TEST_F(ControlsTest, ButtonTextAndDisabledButtonsSendNothing) {
    dialog.Listen(kApply, BN_CLICKED, "apply");
    CWnd& apply = *dialog.GetDlgItem(kApply);
    apply.SetWindowText("Apply now");
    EXPECT_EQ(apply.GetWindowText(), "Apply now");
    apply.EnableWindow(FALSE);
    // The same simulated click is sent again after enabling, which shows that the missing event is
    // due to the disabled state and not to the click.
    input::Click(dialog, kApply);
    EXPECT_TRUE(dialog.events.empty());
    apply.EnableWindow(TRUE);
    input::Click(dialog, kApply);
    EXPECT_THAT(dialog.events, ElementsAre("apply"));
}

// ---- progress bars and sliders ------------------------------------------------------------

TEST_F(ControlsTest, ProgressPositionStaysInItsRange) {
    CProgressCtrl& progress = Item<CProgressCtrl>(kProgress);
    // Starting at -1, outside the expected range, shows that GetRange fills in both values.
    int lower = -1, upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    // SetPos returns the position before the call, so each result shows where the previous step
    // ended. A position of 150 is cut to the upper bound 100, and narrowing the range to 0 to 50
    // pulls it down to 50.
    EXPECT_EQ(progress.SetPos(40), 0);
    EXPECT_EQ(progress.SetPos(150), 40);
    EXPECT_EQ(progress.GetPos(), 100);
    progress.SetRange(0, 50);
    EXPECT_EQ(progress.GetPos(), 50);
    progress.SetRange32(0, 100);
    progress.SetPos(95);
    // SetStep returns the previous step, which is 10 unless it has been changed.
    EXPECT_EQ(progress.SetStep(10), 10);
    // From 95 a step of 10 would reach 105; the part beyond 100 counts from the lower bound, which
    // gives 5.
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 5) << "stepping past the end starts over";
    EXPECT_EQ(progress.GetStyle() & PBS_SMOOTH, PBS_SMOOTH);
    EXPECT_EQ(progress.GetStyle() & PBS_VERTICAL, 0u);
}

// SetPos paints at once, except while redrawing is off: then the bar paints once, when it is
// back on and the event loop runs, with the last position.
TEST_F(ControlsTest, ProgressPositionsSetWithRedrawOffPaintOnceAfterwards) {
    CProgressCtrl& progress = Item<CProgressCtrl>(kProgress);
    QWidget* bar = ControlWidget(dialog, kProgress);
    progress.SetPos(10);
    // Works off paints still pending from showing the dialog and from the first position, so that
    // the counter starts with nothing outstanding.
    platform::testing::ProcessEvents();
    platform::testing::PaintCounter counter({bar});
    progress.SetRedraw(FALSE);
    progress.SetPos(20);
    progress.SetPos(30);
    // Running the event loop here gives a wrongly scheduled paint the chance to show up while
    // redrawing is off; the position is kept all the same.
    platform::testing::ProcessEvents();
    EXPECT_EQ(counter.paints[bar], 0) << "painted while redrawing was off";
    EXPECT_EQ(progress.GetPos(), 30);
    progress.SetRedraw(TRUE);
    EXPECT_EQ(counter.paints[bar], 0) << "painted before the event loop ran";
    platform::testing::ProcessEvents();
    EXPECT_EQ(counter.paints[bar], 1);
    progress.SetPos(40);
    EXPECT_EQ(counter.paints[bar], 2) << "redrawing on: SetPos paints at once again";
}

TEST_F(ControlsTest, SliderKeepsItsPositionInRangeAndReportsEachPaint) {
    CSliderCtrl& slider = Item<CSliderCtrl>(kSlider);
    int positionInHandler = -1;
    // The notification comes from painting, not from SetPos, so the tests run the event loop
    // before they look at positionInHandler.
    dialog.OnNotify(kSlider, NM_CUSTOMDRAW, [&] { positionInHandler = slider.GetPos(); });
    slider.SetRange(256, 2432);
    slider.SetTicFreq(100);
    // Values outside 256 to 2432 end at the nearer bound: 3000 becomes 2432, and 10 becomes 256.
    slider.SetPos(3000);
    EXPECT_EQ(slider.GetPos(), 2432);
    slider.SetPos(10);
    EXPECT_EQ(slider.GetPos(), 256);
    EXPECT_EQ(slider.GetRangeMin(), 256);
    EXPECT_EQ(slider.GetRangeMax(), 2432);
    EXPECT_EQ(slider.SetLineSize(1), 1);
    platform::testing::ProcessEvents();
    EXPECT_EQ(positionInHandler, 256);

    // With a line size of 1 an arrow key moves the thumb by one, from 256 to 257.
    input::PressKey(dialog, kSlider, VK_RIGHT);
    platform::testing::ProcessEvents();
    EXPECT_EQ(slider.GetPos(), 257);
    EXPECT_EQ(positionInHandler, 257) << "moving the thumb repaints, which notifies";
}

// ---- statics --------------------------------------------------------------------------------

TEST_F(ControlsTest, StaticTextAndColour) {
    CStatic& label = Item<CStatic>(kLabel);
    // Wide letters cover many pixels, so some should carry the full text colour and not only the
    // blended shades at the edges.
    label.SetWindowText("WWWWWWWW");
    EXPECT_EQ(label.GetWindowText(), "WWWWWWWW");
    label.SetTextColor(RGB(0, 0, 255));
    label.SetBkMode(TRANSPARENT);
    const platform::testing::Image image = platform::testing::GrabWindow(label);
    // The limits leave room for smoothing: a pixel counts as blue with more than 200 of blue and
    // less than 60 each of red and green, so no exact match is needed.
    const bool blue = std::any_of(image.pixels.begin(), image.pixels.end(), [](COLORREF c) {
        return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60;
    });
    EXPECT_TRUE(blue);
}

TEST_F(ControlsTest, BitmapStaticShowsItsTemplateBitmap) {
    const platform::testing::Image image =
        platform::testing::GrabWindow(*dialog.GetDlgItem(kPicture));
    // Reading the pixel at column 1 needs a width of at least 2, so a narrower picture ends the
    // test here.
    ASSERT_GE(image.width, 2);
    EXPECT_EQ(image.At(0, 0), RGB(200, 10, 20));
    EXPECT_EQ(image.At(1, 1), RGB(255, 255, 255));
}

// ---- texts that are not UTF-8 ------------------------------------------------------------

struct BytesCase {
    const char* name;
    std::string bytes;
};

// The bytes are both the input and the expected result, so a new case needs only a name and a
// string. The name becomes part of the test name and has to be unique. The strings are built from
// literals and end at the first zero byte, so a case with one inside would be cut short.
const BytesCase kBytes[] = {
    {"Utf8", "Caf\xC3\xA9 \xF0\x9F\x93\xB6"},
    {"Latin1", "caf\xE9"},
    {"HighBytes", "\x80\xBF\xC0\xFE\xFF"},
    {"CutSequence", "ab\xE2\x98"},
    {"Overlong", "\xC0\xAF\xE0\x80\xAF"},
    {"Surrogate", "\xED\xA0\x80"},
    {"TheByteBlockItself", "\xEE\xBE\x80\xEE\xBF\xBF"},
    {"Controls", "a\tb\x1B\x7F"},
};

class BytesTest : public ControlsTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(BytesTest, ComeBackFromEveryControlUnchanged) {
    const std::string& bytes = GetParam().bytes;
    auto& edit = Item<CEdit>(kEdit);
    // Qt keeps widget text as UTF-16, so the bytes are converted on the way in and again on the
    // way out. Neither step may replace or drop a byte, even where the input is not valid UTF-8.
    edit.SetWindowText(bytes);
    EXPECT_EQ(edit.GetWindowText(), bytes);

    auto& combo = Item<CComboBox>(kCombo);
    combo.ResetContent();
    combo.InsertString(0, bytes.c_str());
    std::string entry;
    combo.GetLBText(0, entry);
    EXPECT_EQ(entry, bytes);
    // Selecting the entry copies it into the edit field, so the bytes are checked on a second way
    // out of the combo box.
    combo.SetCurSel(0);
    EXPECT_EQ(combo.GetWindowText(), bytes);

    auto& list = Item<CListCtrl>(kListView);
    list.InsertColumn(0, "SSID");
    list.InsertItem(0, bytes.c_str());
    EXPECT_EQ(list.GetItemText(0, 0), bytes);
}

INSTANTIATE_TEST_SUITE_P(Controls, BytesTest, ::testing::ValuesIn(kBytes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
