// Dialogs from templates: placement in dialog units, keys, modal runs, data exchange and the
// life of control objects across windows.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>

#include "platform/controls.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/testing_input.h"
#include "platform/testing_qt.h"
#include "window_fixture.h"

namespace test {
namespace {

using platform::testing::ControlWidget;
using platform::testing::WidgetOf;
using ::testing::ElementsAre;

class DialogTest : public WindowTest {};

// QFontInfo describes the font Qt really matched, where QFont::family() would only give back the
// name that was asked for. The test therefore depends on the Liberation fonts being installed on
// the machine that runs it.
TEST_F(DialogTest, TemplateFontArialIsLiberationSans) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    EXPECT_EQ(QFontInfo(WidgetOf(dialog)->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(WidgetOf(dialog)->font()).pointSize(), 8);

    CDialog courier(kCourierDialog);
    ASSERT_TRUE(courier.Create(kCourierDialog));
    EXPECT_EQ(QFontInfo(WidgetOf(courier)->font()).family(), "Liberation Mono");
}

// x * average character width / 4, y * character height / 8, with the width measured the
// Windows way over the alphabet.
TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
    // Two templates with different fonts: a conversion with fixed factors, or with the
    // application's font, could not satisfy both rounds.
    for (int id : {kMainDialog, kCourierDialog}) {
        SCOPED_TRACE(id);
        CDialog dialog(static_cast<UINT>(id));
        ASSERT_TRUE(dialog.Create(static_cast<UINT>(id)));
        const QFontMetrics metrics(WidgetOf(dialog)->font());
        // The width of the 52 letters divided by 26 is twice the average width, and adding 1
        // before halving rounds it to the nearest pixel. With an advance of 338 pixels this gives
        // 338 / 26 = 13, then (13 + 1) / 2 = 7, for a true average of 6.5.
        const int avg =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                 26 +
             1) /
            2;
        const int height = metrics.height();

        // The corner at 4, 8 lies one average character in and one character down. With avg 6 and
        // height 13 the left edge is (24 + 2) / 4 = 6 and the width (240 + 2) / 4 = 60, so right
        // is 66. The top is 13 and the height (208 + 4) / 8 = 26, so bottom is 39.
        CRect rect(4, 8, 44, 24);
        dialog.MapDialogRect(&rect);
        // Position and size are rounded apart and then added, so a control keeps its pixel size
        // wherever it stands. The + 2 and + 4 are half the divisors and turn the integer division
        // into rounding to nearest.
        EXPECT_EQ(rect, CRect((4 * avg + 2) / 4, height, (4 * avg + 2) / 4 + (40 * avg + 2) / 4,
                              height + (16 * height + 4) / 8));

        const platform::DialogTemplate& tpl = *platform::FindDialogTemplate(id);
        CRect client;
        dialog.GetClientRect(&client);
        // The template's size is that of the client area, without the frame and caption, hence the
        // comparison with GetClientRect.
        CRect expected(0, 0, tpl.cx, tpl.cy);
        dialog.MapDialogRect(&expected);
        EXPECT_EQ(client.Size(), expected.Size());

        // Each control sits where its template says, in pixels.
        const platform::ControlTemplate& edit =
            *std::find_if(tpl.controls.begin(), tpl.controls.end(),
                          [](const auto& c) { return c.kind == ControlKind::Edit; });
        // CRect holds edges and the template holds sizes, so right and bottom are position plus
        // size before the mapping.
        CRect where(edit.x, edit.y, edit.x + edit.cx, edit.y + edit.cy);
        dialog.MapDialogRect(&where);
        const QRect geometry = ControlWidget(dialog, edit.id)->geometry();
        // The edges are built from width and height because QRect::right() and bottom() lie one
        // pixel inside the edge that CRect means.
        EXPECT_EQ(CRect(geometry.x(), geometry.y(), geometry.x() + geometry.width(),
                        geometry.y() + geometry.height()),
                  where);
    }
}

TEST_F(DialogTest, ChildPageIsPlacedAtItsTemplatePositionInsideTheParent) {
    RecordingDialog main;
    ASSERT_TRUE(main.Create(kMainDialog));
    CDialog page(kPage);
    ASSERT_TRUE(page.Create(kPage, &main));

    // The page is expected at 13, 22 with a size of 100 by 70 dialog units. MapDialogRect is
    // called on the page, so the page's own font does the scaling and not the parent's.
    CRect expected(13, 22, 113, 92);
    page.MapDialogRect(&expected);
    // The geometry of a Qt child is relative to its parent widget, so the next check means
    // something only once the parent is known to be right.
    EXPECT_EQ(WidgetOf(page)->parentWidget(), WidgetOf(main));
    EXPECT_EQ(WidgetOf(page)->geometry(),
              QRect(expected.left, expected.top, expected.Width(), expected.Height()));
    EXPECT_FALSE(page.IsWindowVisible()) << "a page shows itself";
    EXPECT_EQ(page.GetParent(), &main);
}

TEST_F(DialogTest, CreateRunsInitAndGivesTheCaption) {
    RecordingDialog dialog;
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(dialog.Create(kMainDialog));
    EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
    EXPECT_THAT(dialog.events, ElementsAre("init"));
    EXPECT_EQ(dialog.GetWindowText(), "Platform Test Dialog");
    // A second Create on an object that already has a window is refused with FALSE, and the first
    // window stays attached.
    EXPECT_FALSE(dialog.Create(kMainDialog)) << "one window per object";

    // An id without a template fails both ways of opening. DoModal then answers -1, which a caller
    // can tell from IDOK and IDCANCEL.
    CDialog unknown(999);
    EXPECT_FALSE(unknown.Create(999));
    EXPECT_EQ(unknown.DoModal(), -1);
}

TEST_F(DialogTest, ShowHideAndEndDialogOfAModelessDialog) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // worked, so FALSE is the right answer for a hidden dialog.
    EXPECT_FALSE(dialog.ShowWindow(SW_SHOW));
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Without a modal run there is no loop to end and no caller waiting for IDOK. The window
    // survives, which is what lets ShowWindow bring it back below.
    dialog.EndDialog(IDOK);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_NE(dialog.GetSafeHwnd(), nullptr) << "ending a modeless dialog only hides it";
    dialog.ShowWindow(SW_RESTORE);
    EXPECT_TRUE(dialog.IsWindowVisible());
}

// One key press and the complete list of events it must cause. An empty list means that the key
// stays with the control and becomes no command.
struct KeyCase {
    const char* name;
    int focus;  // the control that has the focus
    int key;
    std::vector<std::string> events;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyTest, EnterAndEscBecomeCommands) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    // Gives a click on Apply an event of its own. Otherwise Enter on that button would look the
    // same as a key that did nothing.
    dialog.Listen(kApply, BN_CLICKED, "Apply");
    dialog.ShowWindow(SW_SHOW);
    // Create has already recorded "init", and the comparison below is with the whole list.
    dialog.events.clear();
    platform::testing::PressKey(dialog, GetParam().focus, GetParam().key);
    EXPECT_EQ(dialog.events, GetParam().events);
}

// Enter means OK unless a button has the focus, and then it presses that button: on Apply the list
// is just "Apply", with no "OnOK" after it. The case names become part of the test names, so they
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyTest,
    ::testing::Values(KeyCase{"EnterInAnEdit", kEdit, VK_RETURN, {"OnOK"}},
                      KeyCase{"EscInAnEdit", kEdit, VK_ESCAPE, {"OnCancel"}},
                      KeyCase{"EnterInAList", kList, VK_RETURN, {"OnOK"}},
                      KeyCase{"EnterOnAFocusedButton", kApply, VK_RETURN, {"Apply"}},
                      KeyCase{"EnterOnTheCancelButton", IDCANCEL, VK_RETURN, {"OnCancel"}},
                      KeyCase{"OtherKeysAreTheControls", kEdit, 'A', {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, CloseBoxIsCancelAndButtonsOneAndTwoAreOkAndCancel) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.ShowWindow(SW_SHOW);
    dialog.events.clear();
    // The close box and the Cancel button have to arrive at the same virtual function. A dialog
    // that overrides OnCancel thus catches both.
    platform::testing::CloseWindow(dialog);
    platform::testing::Click(dialog, IDOK);
    platform::testing::Click(dialog, IDCANCEL);
    EXPECT_THAT(dialog.events, ElementsAre("OnCancel", "OnOK", "OnCancel"));
    EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, MessageMapEntryForIdOkReplacesOnOk) {
    RecordingDialog dialog;
    // The handler is registered before the window exists, while DialogKeyTest registers its own
    // after Create. Both orders have to work.
    dialog.Listen(IDOK, BN_CLICKED, "mapped OK");
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.ShowWindow(SW_SHOW);
    platform::testing::PressKey(dialog, kEdit, VK_RETURN);
    // "OnOK" is missing from the list on purpose: the mapped handler runs in place of the virtual
    // function, not in addition to it.
    EXPECT_THAT(dialog.events, ElementsAre("init", "mapped OK"));
}

// The overrides do not call CDialog, so Enter leaves the page open and the same page can take the
// Esc that follows.
class Page : public CDialog {
public:
    Page() : CDialog(kPage) {}
    void OnOK() override { events.push_back("page OnOK"); }
    void OnCancel() override { events.push_back("page OnCancel"); }
    std::vector<std::string> events;
};

TEST_F(DialogTest, KeysInAPageGoToThePageNotItsParent) {
    RecordingDialog main;
    ASSERT_TRUE(main.Create(kMainDialog));
    Page page;
    ASSERT_TRUE(page.Create(kPage, &main));
    main.ShowWindow(SW_SHOW);
    page.ShowWindow(SW_SHOW);
    // Drops the "init" of the parent's own creation, so that an event found at the end could come
    // only from the keys.
    main.events.clear();
    platform::testing::PressKey(page, kPageEdit, VK_RETURN);
    platform::testing::PressKey(page, kPageEdit, VK_ESCAPE);
    EXPECT_THAT(page.events, ElementsAre("page OnOK", "page OnCancel"));
    EXPECT_TRUE(main.events.empty());
}

TEST_F(DialogTest, DestroyingTheParentDestroysItsPages) {
    auto main = std::make_unique<RecordingDialog>();
    ASSERT_TRUE(main->Create(kMainDialog));
    Page page;
    ASSERT_TRUE(page.Create(kPage, main.get()));
    // This ends the windows but not the C++ objects. The page object lives on with a null handle,
    // and so it can be given a new window without a parent.
    main->DestroyWindow();
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(page.Create(kPage, nullptr)) << "the page object can make a new window";
}

// A handler may end the window whose control is still inside its event.
TEST_F(DialogTest, HandlerMayDestroyItsOwnDialog) {
    RecordingDialog dialog;
    // The click that runs this lambda started inside the button that DestroyWindow takes away. The
    // code that delivers the click must not touch the button or the dialog once the handler
    // returns.
    dialog.OnCommand(kApply, [&dialog] { dialog.DestroyWindow(); });
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.ShowWindow(SW_SHOW);
    platform::testing::Click(dialog, kApply);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    // Runs whatever the destroyed window left in the queue, so that a late use of it shows up in
    // this test and not in a later one.
    platform::testing::ProcessEvents();
}

class ModalDialog : public CDialog {
public:
    ModalDialog() : CDialog(kModal) {}
    void DoDataExchange(CDataExchange* pDX) override {
        // DDV_MaxChars looks at the member, not at the control. When saving, DDX_Text must have
        // filled it first, so the check has to follow the exchange.
        DDX_Text(pDX, kModalEdit, text);
        DDV_MaxChars(pDX, text, 5);
    }
    std::string text;
};

TEST_F(DialogTest, DoModalReturnsHowTheDialogEnded) {
    // The queued actions are used in order, one for each DoModal, so the three below belong to ok,
    // escaped and abandoned.
    platform::testing::ModalDialogScript script;
    // Records the message boxes. "abc" is within the limit of 5 and cancelling validates nothing,
    // so the list must still be empty at the end.
    platform::testing::MessageBoxScript boxes;
    script.QueueAction([](CWnd& dialog) {
        platform::testing::TypeText(dialog, kModalEdit, "abc");
        platform::testing::Click(dialog, IDOK);
    });
    script.QueueAction(
        [](CWnd& dialog) { platform::testing::PressKey(dialog, kModalEdit, VK_ESCAPE); });
    script.QueueAction([](CWnd&) {});  // left open: cancelled

    ModalDialog ok;
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.text, "abc") << "the base OnOK saves the controls";
    // The window is gone when DoModal returns, but the members stay. Callers read the results from
    // the object, not from its controls.
    EXPECT_EQ(ok.GetSafeHwnd(), nullptr);

    ModalDialog escaped;
    escaped.text = "kept";
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
    EXPECT_EQ(escaped.text, "kept");

    ModalDialog abandoned;
    EXPECT_EQ(abandoned.DoModal(), IDCANCEL);
    EXPECT_EQ(script.Count(), 3);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DialogTest, DoModalEndedDuringInitDoesNotWait) {
    class EndsAtOnce : public CDialog {
    public:
        EndsAtOnce() : CDialog(kModal) {}
        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            // The end is asked for before the loop of DoModal has begun. It has to be remembered,
            // since nothing else in this test would end the loop. The 42 shows that the result is
            // handed on unchanged, whatever its value.
            EndDialog(42);
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), 42);
}

// ---- ending every modal run ------------------------------------------------------------------

// Runs `action` inside the next loop; if that loop is still open after `limitMs`, `rescue`
// ends it, so a run that fails to end fails the test instead of hanging it.
class InsideTheNextLoop {
public:
    InsideTheNextLoop(std::function<void()> action, std::function<void()> rescue) {
        // A zero timer does not run here but as soon as an event loop does. The object must
        // therefore be made right before the call that opens the loop, and what the action
        // captures by reference must still be alive then.
        QTimer::singleShot(0, std::move(action));
        rescue_.setSingleShot(true);
        QObject::connect(&rescue_, &QTimer::timeout, std::move(rescue));
        // The limit is five seconds.
        rescue_.start(5000);
    }

private:
    // A member, so that its destructor stops the timer: once the object is gone, the rescue cannot
    // fire into a later test.
    QTimer rescue_;
};

// A box type and the button it must report when it is ended from outside.
struct EscapeCase {
    const char* name;
    UINT type;
    int answer;
};
class EndedMessageBoxTest : public WindowTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EndedMessageBoxTest, AnswersWithItsEscButton) {
    const InsideTheNextLoop end(
        [] {
            // This runs inside the loop of MessageBoxA, which is the one moment when the box can
            // be seen as an open run.
            EXPECT_TRUE(platform::AnyModalRunOpen());
            platform::EndModalRuns();
        },
        [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
    EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Test", GetParam().type), GetParam().answer);
    EXPECT_FALSE(platform::AnyModalRunOpen());
}

// A box with a Cancel button answers IDCANCEL. One without it has to fall back on a button it does
// have: IDOK where that is the sole choice, and IDNO for Yes and No.
INSTANTIATE_TEST_SUITE_P(Buttons, EndedMessageBoxTest,
                         ::testing::Values(EscapeCase{"Ok", MB_OK, IDOK},
                                           EscapeCase{"OkCancel", MB_OKCANCEL, IDCANCEL},
                                           EscapeCase{"YesNo", MB_YESNO, IDNO},
                                           EscapeCase{"YesNoCancel", 3, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

// A box inside a dialog's handler: both end, the box first, and no handler of the dialog runs
// for its end.
TEST_F(DialogTest, EndingTheModalRunsEndsADialogAndTheBoxOpenInIt) {
    RecordingDialog dialog(kModal);
    int answer = 0;
    bool dialogStillOpenAfterTheBox = false;
    // The loop of DoModal runs this action, which then blocks in the box's own loop. The end
    // request closes both runs, but the box returns first and the rest of the action still
    // executes before DoModal can return. The rescue ends with IDOK, so a rescued run fails the
    // check for IDCANCEL.
    const InsideTheNextLoop open(
        [&] {
            // Has to be queued before MessageBox, which does not return until the box is closed.
            // The box's own loop is what runs it.
            QTimer::singleShot(0, [] { platform::EndModalRuns(); });
            answer = dialog.MessageBox("Sure?", "Test", MB_YESNO);
            dialogStillOpenAfterTheBox = platform::AnyModalRunOpen();
        },
        [&] { dialog.EndDialog(IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(dialogStillOpenAfterTheBox) << "each run returns to the code that opened it";
    // The result is IDCANCEL, yet OnCancel was not called: an ended run skips the command that a
    // user's Cancel would send.
    EXPECT_THAT(dialog.events, ElementsAre("init"));
    EXPECT_FALSE(platform::AnyModalRunOpen());
}

TEST_F(DialogTest, EndingTheModalRunsClosesAPopUpMenuWithoutAChoice) {
    CWnd owner;
    ASSERT_TRUE(owner.CreatePopup("menu owner"));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(139));
    const InsideTheNextLoop end([] { platform::EndModalRuns(); },
                                [] {
                                    if (QWidget* popup = QApplication::activePopupWidget())
                                        popup->close();
                                });
    // TPM_RETURNCMD makes the call return the id of the chosen command, so 0 stands for a menu
    // closed without a choice.
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0);
    EXPECT_FALSE(platform::AnyModalRunOpen());
}

// ---- waiting on the window thread ------------------------------------------------------------

// A wait for something another program holds, inside a handler: the window goes on painting
// and hears an end request, which ends the wait as it ends a modal run; timers wait, since
// their handlers would run inside the one that waits.
class WaitTest : public WindowTest {
protected:
    static constexpr UINT kEndRequest = WM_USER + 77;
    // An upper bound and not a delay: the waits that use it are meant to return much earlier. If
    // one does not, the test fails with kTimedOut instead of hanging.
    static constexpr auto kLong = std::chrono::seconds(10);

    class Window : public RecordingDialog {
    public:
        void OnTimer(UINT_PTR) override { ++ticks; }
        int ticks = 0;
    };

    WaitTest() {
        // Runs from inside WaitFor, so it can note whether the wait counts as an open run before
        // ending it.
        window.OnMessage(kEndRequest, [this](WPARAM, LPARAM) {
            runOpenWhenAsked = platform::AnyModalRunOpen();
            platform::EndModalRuns();
            return 0;
        });
        // EXPECT and not ASSERT, because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(window.Create(kMainDialog));
        window.ShowWindow(SW_SHOW);
        // Gets the first paint of the new window over with, so that the paint test waits for the
        // one caused by Invalidate.
        platform::testing::ProcessEvents();
    }

    Window window;
    bool runOpenWhenAsked = false;
};

TEST_F(WaitTest, TheWindowPaintsWhileItWaits) {
    QWidget* widget = WidgetOf(window);
    platform::testing::PaintCounter counter({widget});
    window.Invalidate();
    EXPECT_EQ(platform::WaitFor([&] { return counter.paints[widget] > 0; }, kLong),
              platform::WaitResult::kReady);
}

TEST_F(WaitTest, AnEndRequestEndsTheWait) {
    // Posted and not sent: the message stays in the queue until WaitFor looks at it. Sent, it
    // would be handled here, before there is a wait to end.
    window.PostMessage(kEndRequest);
    // The condition is never true, so kEnded can come only from the request.
    EXPECT_EQ(platform::WaitFor([] { return false; }, kLong), platform::WaitResult::kEnded);
    EXPECT_TRUE(runOpenWhenAsked) << "the wait counts as a modal run";
    EXPECT_FALSE(platform::AnyModalRunOpen());
}

TEST_F(WaitTest, TimersTickOnlyAfterTheWait) {
    // With a period of 1 ms, many ticks fall due during the 100 ms wait. They must be held back,
    // not lost for good: the timer has to tick again once the wait is over.
    window.SetTimer(1, 1);
    EXPECT_EQ(platform::WaitFor([] { return false; }, std::chrono::milliseconds(100)),
              platform::WaitResult::kTimedOut);
    EXPECT_EQ(window.ticks, 0);
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return window.ticks > 0; }));
    window.KillTimer(1);
}

// ---- data exchange ---------------------------------------------------------------------------

class HexEdit : public CEdit {
public:
    void OnChar(UINT ch, UINT repeat, UINT flags) override {
        seen.push_back(ch);
        if (std::isxdigit(static_cast<int>(ch)) != 0 || ch == 8) {
            CEdit::OnChar(ch, repeat, flags);
        }
    }
    std::vector<UINT> seen;
};

class ExchangeDialog : public CDialog {
public:
    ExchangeDialog() : CDialog(kMainDialog) {}
    // The order counts. DDX_Control comes first, so the edit is attached before its text is moved.
    // A failed check ends the exchange at that line: when the text is too long, comboText,
    // listText, number and checked keep their old values.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kEdit, edit);
        DDX_Text(pDX, kEdit, text);
        DDV_MaxChars(pDX, text, 4);
        DDX_Text(pDX, kCombo, comboText);
        DDX_Text(pDX, kList, listText);
        // The member is an int, so the text is converted: 42 is shown as "42" and "-7" is read
        // back as -7. Text that is not wholly a number, such as "12x", fails the exchange with a
        // message.
        DDX_Text(pDX, kLabel, number);
        DDX_Check(pDX, kCheck, checked);
    }
    HexEdit edit;
    std::string text, comboText, listText;
    int number = 0;
    int checked = 0;
};

TEST_F(DialogTest, UpdateDataMovesMembersAndControlsBothWays) {
    ExchangeDialog dialog;
    dialog.text = "ab";
    dialog.comboText = "typed";
    dialog.listText = "two";
    dialog.number = 42;
    dialog.checked = 1;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(kList));
    list->AddString("one");
    list->AddString("two");
    // The list was still empty when Create ran, so "two" could not be selected then. FALSE moves
    // members to controls once more, now that the entry exists.
    ASSERT_TRUE(dialog.UpdateData(FALSE));

    EXPECT_EQ(dialog.GetDlgItem(kEdit), &dialog.edit) << "DDX_Control attached the object";
    EXPECT_EQ(dialog.edit.GetWindowText(), "ab");
    EXPECT_EQ(dialog.GetDlgItem(kCombo)->GetWindowText(), "typed");
    EXPECT_EQ(list->GetCurSel(), 1) << "a drop-down list selects the entry";
    EXPECT_EQ(dialog.GetDlgItem(kLabel)->GetWindowText(), "42");
    EXPECT_EQ(dialog.IsDlgButtonChecked(kCheck), 1u);
    EXPECT_EQ(dialog.edit.GetLimitText(), 4u) << "DDV_MaxChars limits the edit on load";

    dialog.edit.SetWindowText("cd");
    dialog.CheckDlgButton(kCheck, 0);
    dialog.SetDlgItemText(kLabel, "-7");
    // TRUE goes the other way, from controls to members.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.text, "cd");
    EXPECT_EQ(dialog.checked, 0);
    EXPECT_EQ(dialog.number, -7);
}

TEST_F(DialogTest, FailedValidationStopsTheExchangeWithAMessage) {
    platform::testing::MessageBoxScript boxes;
    ExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.edit.SetWindowText("toolong");  // program text is not cut by the limit
    dialog.number = 5;
    dialog.SetDlgItemText(kLabel, "12");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    // The exchange of the text comes before its check, so the member already holds the rejected
    // seven characters.
    EXPECT_EQ(dialog.text, "toolong");
    EXPECT_EQ(dialog.number, 5) << "the exchange stopped at the failed check";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Please enter no more than 4 characters.");

    // The text now passes its limit of 4, so the second failure and the second box come from the
    // number.
    dialog.edit.SetWindowText("ok");
    dialog.SetDlgItemText(kLabel, "12x");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(DialogTest, AttachedControlsLeaveWithTheWindowAndComeBackWithTheNext) {
    ExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_NE(dialog.edit.GetSafeHwnd(), nullptr);
    dialog.DestroyWindow();
    // The object outlives the control, so it has to be detached when the window goes. A stale
    // handle here would point to a destroyed control.
    EXPECT_EQ(dialog.edit.GetSafeHwnd(), nullptr);
    dialog.edit.SetWindowText("ignored");  // no window: does nothing

    // The second Create runs the data exchange again, and its DDX_Control attaches the same object
    // to the new edit.
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.GetDlgItem(kEdit), &dialog.edit);
    platform::testing::TypeText(dialog, kEdit, "1g2");
    EXPECT_EQ(dialog.edit.GetWindowText(), "12") << "the new window's characters pass OnChar";
    EXPECT_EQ(dialog.edit.seen, (std::vector<UINT>{'1', 'g', '2'}));
}

TEST_F(DialogTest, DestroyingAnAttachedObjectGivesTheControlBackItsStandIn) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    {
        // The inner scope ends the life of this object while the dialog and its control are still
        // open.
        CEdit edit;
        ASSERT_TRUE(edit.SubclassDlgItem(kEdit, &dialog));
        EXPECT_EQ(dialog.GetDlgItem(kEdit), &edit);
    }
    // The control must have let go of the destroyed object, or this would return a dangling
    // pointer.
    CWnd* standIn = dialog.GetDlgItem(kEdit);
    ASSERT_NE(standIn, nullptr);
    standIn->SetWindowText("still works");
    EXPECT_EQ(static_cast<QLineEdit*>(ControlWidget(dialog, kEdit))->text(), "still works");
}

}  // namespace
}  // namespace test
