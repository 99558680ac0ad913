// What screen readers and keyboard users get from a dialog made from a template: the names
// controls take from their labels, mnemonics, and the keys that turn a tab control.
#include <QAccessible>
#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <array>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/testing_qt.h"
#include "window_fixture.h"

namespace test {
namespace {

using platform::testing::ControlWidget;
using platform::testing::WidgetOf;

// Checks the accessible names and the keyboard handling of one dialog whose controls lie at chosen
// coordinates, since a name follows from where label and control stand. The fixture registers the
// template and creates the dialog for each test, and NameOf asks Qt's accessibility interface for
// a widget's name. Tests that press keys call ShowActive first, because keyboard focus needs an
// active window. Two parameterized suites share the fixture, one for names and one for the keys
// that turn the tab control.
constexpr int kLabelledDialog = 520;
constexpr int kNameLabel = 2000, kNameEdit = 2001, kManualRadio = 2002, kKeyIndex = 2003,
              kKeyEdit = 2004, kStatusGroup = 2005, kStatusProgress = 2006, kTitle = 2007,
              kThreshold = 2008, kWideLabel = 2009, kNearLabel = 2011, kValue = 2012, kMeter = 2013,
              kTable = 2014, kTabs = 2015;

// The coordinates are the test data, so moving a control can change its name. The meter at y 146
// lies beside "Quality:", which covers y 145 to 157. The value "--" comes between the labels and
// the meter in this table but sits on the line above, at y 130 to 142, so going by table order
// alone would pick the wrong label.
inline constexpr std::array kLabelledControls{
    ControlTemplate{kNameLabel, ControlKind::Static, "&Name:", 5, 10, 40, 10},
    ControlTemplate{kNameEdit, ControlKind::Edit, "", 50, 8, 80, 13},
    ControlTemplate{kManualRadio, ControlKind::RadioButton, "Manual Entry", 5, 30, 60, 10},
    ControlTemplate{kKeyIndex, ControlKind::DropDownList, "", 70, 28, 40, 60},
    ControlTemplate{kKeyEdit, ControlKind::Edit, "", 115, 28, 60, 13},
    ControlTemplate{kStatusGroup, ControlKind::GroupBox, "Status", 0, 50, 200, 40},
    ControlTemplate{kStatusProgress, ControlKind::ProgressBar, "", 10, 65, 150, 10},
    ControlTemplate{kTitle, ControlKind::Static, "Threshold:", 10, 95, 80, 10},
    ControlTemplate{kThreshold, ControlKind::Slider, "", 5, 106, 160, 20},
    // Labels first, then the values: each control still takes the label on its line.
    ControlTemplate{kWideLabel, ControlKind::Static, "Signal:", 5, 130, 60, 12},
    ControlTemplate{kNearLabel, ControlKind::Static, "Quality:", 5, 145, 60, 12},
    ControlTemplate{kValue, ControlKind::Static, "--", 70, 130, 40, 12},
    ControlTemplate{kMeter, ControlKind::ProgressBar, "", 70, 146, 100, 10},
    ControlTemplate{kTable, ControlKind::ListView, "", 5, 165, 190, 40},
    ControlTemplate{kTabs, ControlKind::TabControl, "Tab1", 200, 5, 100, 60},
};
inline constexpr std::array kLabelledDialogs{
    DialogTemplate{kLabelledDialog, "Labelled", false, 0, 0, 310, 210, kLabelledControls},
};

// A widget without an accessible interface gives an empty name, which fails the comparison in the
// test instead of crashing on a null pointer.
QString NameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
}

class Accessibility : public WindowTest {
protected:
    // Registration comes first, since Create looks the template up by its id. GoogleTest's ASSERT
    // macros return from the function and do not compile in a constructor, hence EXPECT.
    Accessibility() {
        platform::RegisterDialogTemplates(kLabelledDialogs);
        EXPECT_TRUE(dialog.Create(kLabelledDialog));
    }
    ~Accessibility() override { dialog.DestroyWindow(); }

    QWidget* Widget(int id) { return ControlWidget(dialog, id); }
    // A failed ASSERT returns from this method only, so the calling test still goes on to its own
    // steps.
    void ShowActive() {
        dialog.ShowWindow(SW_SHOW);
        QWidget* window = WidgetOf(dialog);
        window->activateWindow();
        // activateWindow only asks the window system for activation; this call sets the active
        // window inside Qt as well.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    RecordingDialog dialog{kLabelledDialog};
};

struct NameCase {
    const char* name;
    int id;
    const char* accessibleName;
};
// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// NameCase. Failure messages then show the case's name instead of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlNames : public Accessibility, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ControlNames, ComeFromTheirLabels) {
    EXPECT_EQ(NameOf(Widget(GetParam().id)).toStdString(), GetParam().accessibleName);
}

// The case name becomes part of the test name, so it has to be unique in the suite and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Template, ControlNames,
    ::testing::Values(NameCase{"EditAfterStaticWithoutTheMnemonicMark", kNameEdit, "Name:"},
                      NameCase{"ComboAfterRadioButton", kKeyIndex, "Manual Entry"},
                      NameCase{"ProgressBarInACaptionedGroup", kStatusProgress, "Status"},
                      NameCase{"SliderUnderItsTitle", kThreshold, "Threshold:"},
                      NameCase{"MeterTakesTheLabelOfItsLineNotTheValueBeforeIt", kMeter,
                               "Quality:"}),
    [](const auto& info) { return std::string(info.param.name); });

// A field right after a list on its line holds what the list chooses: it is named by the
// list's value, not by the label before both, and follows the choice.
TEST_F(Accessibility, AFieldAfterAListIsNamedByTheListsValue) {
    auto& keys = static_cast<CComboBox&>(*dialog.GetDlgItem(kKeyIndex));
    keys.AddString("Key 1:");
    keys.AddString("Key 2:");
    // Starting with the second entry shows that the name comes from the selection and not simply
    // from the first entry.
    keys.SetCurSel(1);
    EXPECT_EQ(NameOf(Widget(kKeyEdit)), "Key 2:");
    keys.SetCurSel(0);
    EXPECT_EQ(NameOf(Widget(kKeyEdit)), "Key 1:");
}

TEST_F(Accessibility, NamesFollowTheirLabelsThroughTranslation) {
    // A single ampersand marks the mnemonic and drops out of the name, so "&Kennung:" reads
    // "Kennung:". A doubled one stands for a real ampersand, so "Manuell && sofort" reads "Manuell
    // & sofort".
    dialog.GetDlgItem(kNameLabel)->SetWindowText("&Kennung:");
    dialog.GetDlgItem(kManualRadio)->SetWindowText("Manuell && sofort");
    dialog.GetDlgItem(kStatusGroup)->SetWindowText("Zustand");
    EXPECT_EQ(NameOf(Widget(kNameEdit)), "Kennung:");
    EXPECT_EQ(NameOf(Widget(kKeyIndex)), "Manuell & sofort");
    EXPECT_EQ(NameOf(Widget(kStatusProgress)), "Zustand");
}

TEST_F(Accessibility, TheLabelsMnemonicFocusesTheControlItNames) {
    ShowActive();
    // The focus starts in a different edit, so finding it in the name edit afterwards is the work
    // of Alt+N, the mnemonic of "&Name:".
    Widget(kKeyEdit)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Widget(kNameEdit));
}

TEST_F(Accessibility, TabLeavesAListViewInsteadOfWalkingItsCells) {
    auto& list = static_cast<CListCtrl&>(*dialog.GetDlgItem(kTable));
    // Two columns give Tab a second cell to go to, so a table that kept the key for itself would
    // still have the focus at the end.
    list.InsertColumn(0, "A");
    list.InsertColumn(1, "B");
    list.InsertItem(0, "a");
    list.SetItemText(0, 1, "b");
    ShowActive();
    Widget(kTable)->setFocus();
    QTest::keyClick(Widget(kTable), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Widget(kTable));
}

struct TabKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The program selects tab "from" before the key is pressed; "to" is the index expected
    // afterwards.
    int from, to;
};
void PrintTo(const TabKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class TabKeys : public Accessibility, public ::testing::WithParamInterface<TabKeyCase> {};

TEST_P(TabKeys, TurnTheTabControlAsTheUsersChoice) {
    auto& tabs = static_cast<CTabCtrl&>(*dialog.GetDlgItem(kTabs));
    // The wrapping cases rely on exactly three tabs: forward from index 2 leads to 0, and back
    // from 0 leads to 2.
    for (const char* caption : {"One", "Two", "Three"})
        tabs.InsertItem(tabs.GetItemCount(), caption);
    tabs.SetCurSel(GetParam().from);
    // Listening starts after the program's own selection, so the single event counted below
    // belongs to the key press.
    dialog.Listen(kTabs, TCN_SELCHANGE, "selchange");
    ShowActive();
    // The key goes to an edit outside the tab control, which shows that the dialog passes it on
    // wherever the focus is.
    Widget(kNameEdit)->setFocus();
    QTest::keyClick(Widget(kNameEdit), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(tabs.GetCurSel(), GetParam().to);
    EXPECT_EQ(std::count(dialog.events.begin(), dialog.events.end(), "selchange"), 1);
}

// With Shift held, Qt reports the Tab key as Key_Backtab, so the backward case sends that key and
// still names Shift among the modifiers.
INSTANTIATE_TEST_SUITE_P(
    Keys, TabKeys,
    ::testing::Values(TabKeyCase{"CtrlTabNext", Qt::Key_Tab, Qt::ControlModifier, 0, 1},
                      TabKeyCase{"CtrlPageDownNext", Qt::Key_PageDown, Qt::ControlModifier, 1, 2},
                      TabKeyCase{"CtrlTabWrapsToTheFirst", Qt::Key_Tab, Qt::ControlModifier, 2, 0},
                      TabKeyCase{"CtrlShiftTabPrevious", Qt::Key_Backtab,
                                 Qt::ControlModifier | Qt::ShiftModifier, 1, 0},
                      TabKeyCase{"CtrlPageUpWrapsToTheLast", Qt::Key_PageUp, Qt::ControlModifier, 0,
                                 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
