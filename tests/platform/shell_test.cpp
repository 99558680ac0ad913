// The desktop around the program: tray icon and menu, icons, message boxes and beeps, the OS
// version, and messages to a running window found by its title.
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QProxyStyle>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/instance_channel.h"
#include "platform/message_filter.h"
#include "platform/shell.h"
#include "support/scratch_dir.h"
#include "window_fixture.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Adds nothing to WindowTest except the suite's own name; the parameterized fixtures below derive
// from it too.
class ShellTest : public WindowTest {};

// A hidden window that records what reaches its WindowProc.
class MessageWindow : public CWnd {
public:
    // The defaulted comparison looks at all three members, which lets whole lists of messages be
    // compared in one assertion.
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> received;

protected:
    // Records program messages (WM_USER and up) and menu or button commands, and leaves out the
    // rest, so that an empty list means no such message came. Each one is then passed on to CWnd,
    // which keeps handlers registered with OnMessage working.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER || message == WM_COMMAND) {
            received.push_back({message, wParam, lParam});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Builds the record for a tray icon call. The ID 139 and the callback message 1135 are fixed here
// and repeated as literals in the tests that click the icon, so they have to change together. The
// window and the ID are the same in each record for one owner, which is how a later record names
// the icon added before.
NOTIFYICONDATAA Record(HWND owner, UINT flags, HICON icon, const char* tip) {
    NOTIFYICONDATAA data{};
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = owner;
    data.uID = 139;
    data.uFlags = flags;
    data.uCallbackMessage = 1135;
    data.hIcon = icon;
    // Copies at most one byte less than the field holds. The struct was zeroed, so the last byte
    // stays the terminator however long the tip is.
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

// Loading the same number twice gives the same handle, and a number without a resource gives null.
// That a null icon reports ID 0 is what lets the tray test recognise a removed picture.
TEST_F(ShellTest, IconsComeFromTheProgramsResources) {
    const HICON icon = LoadIcon(901);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(901), icon);
    EXPECT_EQ(platform::testing::IconResourceId(icon), 901u);
    EXPECT_EQ(LoadIcon(902), nullptr);
    EXPECT_EQ(platform::testing::IconResourceId(nullptr), 0u);
}

TEST_F(ShellTest, TrayIconIsAddedChangedAndRemoved) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("CSystemTray Dummy Window"));
    EXPECT_FALSE(owner.IsWindowVisible());
    const HICON icon = LoadIcon(901);

    NOTIFYICONDATAA add =
        Record(owner.GetSafeHwnd(), NIF_MESSAGE | NIF_ICON | NIF_TIP, icon, "Vorlanx");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    // Adding is not an update: the same window and ID are refused while the icon is there, and the
    // list below still holds one entry.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &add)) << "the same icon twice";
    auto icons = platform::testing::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, owner.GetSafeHwnd());
    EXPECT_EQ(icons[0].callbackMessage, 1135u);
    EXPECT_EQ(icons[0].iconResourceId, 901u);
    EXPECT_EQ(icons[0].tip, "Vorlanx");

    // Icon and tip change together; the callback stays when its flag is not given.
    NOTIFYICONDATAA change =
        Record(owner.GetSafeHwnd(), NIF_ICON | NIF_TIP, nullptr, std::string(70, 'x').c_str());
    // The record carries a new callback number, but its flags lack NIF_MESSAGE, so 1135 has to
    // survive.
    change.uCallbackMessage = 9999;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &change));
    icons = platform::testing::TrayIcons();
    // The tip was given as 70 characters; Record's copy leaves 63 of them.
    EXPECT_EQ(icons[0].tip, std::string(63, 'x'));
    // A null icon together with NIF_ICON clears the picture, which is different from leaving the
    // flag out.
    EXPECT_EQ(icons[0].iconResourceId, 0u);
    EXPECT_EQ(icons[0].callbackMessage, 1135u);

    // Deleting needs no flags, icon or tip; the window and the ID are enough to find the entry.
    NOTIFYICONDATAA remove = Record(owner.GetSafeHwnd(), 0, nullptr, "");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &remove));
    EXPECT_TRUE(platform::testing::TrayIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &remove));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &change));

    // The icon is gone at this point and the record is otherwise the one that was accepted
    // earlier, so the refusal can come from the size alone.
    NOTIFYICONDATAA wrongSize = add;
    wrongSize.cbSize = 12;
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &wrongSize));
}

struct ClickCase {
    const char* name;
    platform::testing::TrayClick click;
    // The mouse messages the owner should get, in order, each as the lParam of one callback
    // message.
    std::vector<LPARAM> mouse;
};
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

// ShellTest already derives from the framework's Test class, so the parameter is mixed in with
// WithParamInterface. TestWithParam would bring in a second Test base.
class TrayClickTest : public ShellTest, public ::testing::WithParamInterface<ClickCase> {};

// Each mouse step arrives as the callback message with the icon's ID in wParam and the mouse
// message in lParam. A left click thus gives {1135, 139, WM_LBUTTONDOWN} and then {1135, 139,
// WM_LBUTTONUP}. The list is compared without running the event loop, so the messages must have
// been delivered when ClickTrayIcon returns.
TEST_P(TrayClickTest, ReachesTheOwnerAsItsCallbackMessage) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("CSystemTray Dummy Window"));
    NOTIFYICONDATAA add =
        Record(owner.GetSafeHwnd(), NIF_MESSAGE | NIF_ICON | NIF_TIP, LoadIcon(901), "tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    ASSERT_TRUE(platform::testing::ClickTrayIcon(139, GetParam().click));
    std::vector<MessageWindow::Message> expected;
    for (LPARAM mouse : GetParam().mouse) {
        expected.push_back({1135, 139, mouse});
    }
    EXPECT_EQ(owner.received, expected);
    Shell_NotifyIconA(NIM_DELETE, &add);
    // With the icon deleted there is nothing to click, and the helper says so.
    EXPECT_FALSE(platform::testing::ClickTrayIcon(139, GetParam().click));
}

// A double click is expected as its second half alone: WM_LBUTTONDBLCLK and WM_LBUTTONUP, with no
// WM_LBUTTONDOWN before them.
INSTANTIATE_TEST_SUITE_P(
    Clicks, TrayClickTest,
    ::testing::Values(
        ClickCase{"Left", platform::testing::TrayClick::Left, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        ClickCase{"Right", platform::testing::TrayClick::Right, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        ClickCase{
            "Double", platform::testing::TrayClick::Double, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}}),
    [](const auto& info) { return std::string(info.param.name); });

// A left click consists of two messages, and the handler deletes the icon at the first. The click
// code must cope with its icon vanishing between the two and still report success.
TEST_F(ShellTest, OwnerMayRemoveTheIconWhileAnsweringItsClick) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("owner"));
    NOTIFYICONDATAA add = Record(owner.GetSafeHwnd(), NIF_MESSAGE, nullptr, "");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    // The handler holds a reference to the record, which is declared after the window but outlives
    // every event processed in this test.
    owner.OnMessage(1135, [&](WPARAM, LPARAM) {
        Shell_NotifyIconA(NIM_DELETE, &add);
        return 0;
    });
    EXPECT_TRUE(platform::testing::ClickTrayIcon(139, platform::testing::TrayClick::Left));
    EXPECT_TRUE(platform::testing::TrayIcons().empty());
    // Runs whatever the removal left in the event queue while the owner still exists, so that a
    // late use of the icon would fail here and not in another test.
    platform::testing::ProcessEvents();
}

// Follows the tray menu from its resource to the owner's WM_COMMAND: load, relabel one item, show,
// choose, deliver. The choice is posted, so it arrives when the event loop runs and not inside
// TrackPopupMenu.
TEST_F(ShellTest, TrayMenuIsLoadedRelabelledAndItsChoicePostedToTheOwner) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("menu owner"));
    // The script answers in place of the user. Each menu shown takes the next queued choice, and a
    // menu shown with an empty queue counts as dismissed.
    platform::testing::MenuScript script;
    script.QueueChoice(32773);

    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(140));
    ASSERT_TRUE(menu.LoadMenu(139));
    // Submenus are counted from 0, and this menu has one, so index 1 gives null.
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3u);
    // By position, 2 is the last of three items and 3 is past the end, so the second call is
    // refused. The ID passed in is the item's old one, which keeps its command unchanged under the
    // new label.
    EXPECT_TRUE(popup->ModifyMenu(2, MF_BYPOSITION | MF_STRING, 32773, "Beenden"));
    EXPECT_FALSE(popup->ModifyMenu(3, MF_BYPOSITION | MF_STRING, 1, "none"));
    std::string text;
    // Looks the item up by its ID this time, which shows that the relabelled entry is still
    // reached by its command.
    popup->GetMenuString(32773, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Beenden");

    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 10, 20, &owner));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].owner, owner.GetSafeHwnd());
    EXPECT_THAT(script.Shown()[0].items,
                ElementsAre(Pair(32771u, "Open"), Pair(32772u, "About"), Pair(32773u, "Beenden")));
    EXPECT_TRUE(owner.received.empty()) << "the command is posted, not sent";
    // Delivers the posted command. MAKEWPARAM puts the item's ID in the low word and 0 in the high
    // word, the form a menu command has.
    platform::testing::ProcessEvents();
    EXPECT_THAT(owner.received,
                ElementsAre(MessageWindow::Message{WM_COMMAND, MAKEWPARAM(32773, 0), 0}));

    // Cleared so that the empty list checked at the end speaks for the next two menus alone.
    owner.received.clear();
    // The result is true for a dismissed menu as well as for a choice, so without TPM_RETURNCMD a
    // caller learns the choice from the posted command and not from the return value.
    EXPECT_TRUE(popup->TrackPopupMenu(0, 0, 0, &owner));  // dismissed
    script.QueueChoice(32772);
    // With TPM_RETURNCMD the chosen ID is the return value and nothing is posted; acting on both
    // would run a command twice.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 32772);
    platform::testing::ProcessEvents();
    EXPECT_TRUE(owner.received.empty());
}

// The dialog gets the menu's command through the same OnCommand registration its buttons use.
// "init" comes first in the list because creating the dialog records it.
TEST_F(ShellTest, MenuCommandsReachADialogsCommandHandlers) {
    RecordingDialog dialog;
    dialog.OnCommand(32771, [&] { dialog.events.push_back("open"); });
    ASSERT_TRUE(dialog.Create(kMainDialog));
    platform::testing::MenuScript script;
    script.QueueChoice(32771);
    CMenu menu;
    menu.LoadMenu(139);
    menu.GetSubMenu(0)->TrackPopupMenu(0, 0, 0, &dialog);
    platform::testing::ProcessEvents();
    EXPECT_THAT(dialog.events, ElementsAre("init", "open"));
}

// While the script object exists, boxes are answered from its queue and logged. When the queue is
// empty the box's first button answers, so a Yes/No box gives IDYES.
TEST_F(ShellTest, MessageBoxesAreScriptedAndLogged) {
    platform::testing::MessageBoxScript boxes;
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Switch off?", "XP", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "XP", MB_YESNO), IDYES) << "first button";
    // This window was never created, which shows that a message box needs no real window behind
    // it.
    CWnd window;
    EXPECT_EQ(window.MessageBox("Please input WEP keys.", "Warning", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "no caption", nullptr, MB_OK), IDOK);
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes.Shown()[2].text, "Please input WEP keys.");
    EXPECT_EQ(boxes.Shown()[2].caption, "Warning");
    // A null caption is shown as "Error", as the Windows function does.
    EXPECT_EQ(boxes.Shown()[3].caption, "Error");
}

// SSIDs reach tips and messages, and any of them may look like markup: each is shown as the
// very characters it holds.
struct PlainTextCase {
    // The text serves as the input and as the expected result, since nothing of it may change on
    // the way to the screen.
    const char* name;
    const char* text;
};
void PrintTo(const PlainTextCase& c, std::ostream* os) {
    *os << c.name;
}

// What a label or tooltip shows of `text` when it guesses the format, as Qt's do.
QString AsShown(const QString& text) {
    // Text that Qt does not take for markup is displayed as it is. "HomeNet" passes through here,
    // while "Connect to <i>x</i>" goes on to the HTML reader and would come out as "Connect to x".
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

class PlainText : public ShellTest, public ::testing::WithParamInterface<PlainTextCase> {};

// The tip is first set to plain text and then changed, so the changing path is tested too. The
// text as handed over for display may be escaped in any way, provided that AsShown turns it back
// into the literal characters.
TEST_P(PlainText, TheTrayTipShowsTheLiteralText) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("CSystemTray Dummy Window"));
    NOTIFYICONDATAA add =
        Record(owner.GetSafeHwnd(), NIF_MESSAGE | NIF_ICON | NIF_TIP, LoadIcon(901), "Vorlanx");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    // The tip field is short, and a longer text would be cut by Record and fail the comparison.
    // New cases have to stay within 63 bytes.
    NOTIFYICONDATAA change = Record(owner.GetSafeHwnd(), NIF_TIP, nullptr, GetParam().text);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &change));
    const auto icons = platform::testing::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(AsShown(QString::fromStdString(icons[0].shownTip)).toStdString(), GetParam().text);
    // The changing record can delete the icon too, because it names the same window and ID.
    Shell_NotifyIconA(NIM_DELETE, &change);
}

TEST_P(PlainText, AMessageBoxShowsTheLiteralText) {
    // Starts with the wrong format, so the test fails if the timer never sees a box.
    Qt::TextFormat format = Qt::RichText;
    std::string shown;
    // MessageBoxA does not return until the box is closed, so the checks have to run inside its
    // event loop. The timer fires every 10 ms, reads the box once it is visible and closes it. No
    // script is active in this test, since it needs the real box.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box != nullptr && box->isVisible()) {
                format = box->textFormat();
                shown = box->text().toStdString();
                box->reject();
            }
        }
    });
    closer.start(10);
    // Rejecting a box that has just an OK button still answers IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, GetParam().text, "Site Survey", MB_OK), IDOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, GetParam().text);
}

// "SpacesAndEntity" catches two kinds of damage: read as HTML, its double blanks would shrink to
// one and the entity would turn into "&", leaving "a & b". "NoMarkup" shows that ordinary names
// are not escaped visibly.
INSTANTIATE_TEST_SUITE_P(Ssids, PlainText,
                         ::testing::Values(PlainTextCase{"Heading",
                                                         "<h1 style=color:red>EVIL</h1>"},
                                           PlainTextCase{"Italic", "Connect to <i>x</i>"},
                                           PlainTextCase{"SpacesAndEntity", "<b>a  &amp;  b</b>"},
                                           PlainTextCase{"NoMarkup", "HomeNet"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Some platform themes (GTK's) lay the buttons out No before Yes and give the focus to the
// first one laid out; Enter must still answer with the box's default button.
class ButtonLayoutStyle : public QProxyStyle {
public:
    explicit ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout) : m_layout(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Answers the one hint that decides the button order and leaves every other question to
        // the wrapped style, so the boxes differ in nothing else.
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout m_layout;
};

// A button layout, the type flags given to the box and the button that Enter has to choose.
struct EnterCase {
    const char* name;
    QDialogButtonBox::ButtonLayout layout;
    UINT type;
    int answer;
};
void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterAnswers : public ShellTest, public ::testing::WithParamInterface<EnterCase> {};

// Shows a real box under each layout and presses Enter in it. The style is global to the
// application, so it has to be put back before the next test runs.
TEST_P(EnterAnswers, WithTheDefaultButtonWhateverTheButtonOrder) {
    QStyle* const before = QApplication::style();
    // Setting a new style deletes the old one, so the name is what can bring it back. The pointer
    // must not be used after the call below.
    const QString beforeName = before->name();
    QApplication::setStyle(new ButtonLayoutStyle(GetParam().layout));
    QTimer enter;
    // As the box blocks its caller, the key press comes from a timer running in the box's own
    // event loop, and repeats every 10 ms until the box is gone. The key goes to the widget with
    // the focus, as a real one would, or to the box itself when nothing has the focus.
    QObject::connect(&enter, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box,
                                Qt::Key_Return);
        }
    });
    enter.start(10);
    EXPECT_EQ(MessageBoxA(nullptr, "Use this country?", "Country", GetParam().type),
              GetParam().answer);
    // Restored after the box has closed; until then the box is still being drawn with the test
    // style.
    QApplication::setStyle(beforeName);
}

// The second button is counted in the order of the box type and not on the screen. MB_YESNO with
// MB_DEFBUTTON2 means No, even in the Gnome layout, which places No first.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EnterAnswers,
    ::testing::Values(EnterCase{"WindowsYesNo", QDialogButtonBox::WinLayout, MB_YESNO, IDYES},
                      EnterCase{"GnomeYesNo", QDialogButtonBox::GnomeLayout, MB_YESNO, IDYES},
                      EnterCase{"KdeYesNo", QDialogButtonBox::KdeLayout, MB_YESNO, IDYES},
                      EnterCase{"MacYesNo", QDialogButtonBox::MacLayout, MB_YESNO, IDYES},
                      EnterCase{"GnomeOkCancel", QDialogButtonBox::GnomeLayout, MB_OKCANCEL, IDOK},
                      EnterCase{"GnomeSecondButton", QDialogButtonBox::GnomeLayout,
                                MB_YESNO | MB_DEFBUTTON2, IDNO},
                      EnterCase{"WindowsSecondButton", QDialogButtonBox::WinLayout,
                                MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

// The recorder has to exist before the first beep. A plain beep with type 0 is recorded like one
// with an icon type, and the order is kept.
TEST_F(ShellTest, BeepsAreRecordedWithTheirType) {
    platform::testing::BeepRecorder beeps;
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(0));
    EXPECT_THAT(beeps.Beeps(), ElementsAre(MB_ICONEXCLAMATION, 0u));
    EXPECT_EQ(beeps.Count(), 2);
}

// The record size the caller claims, which of the two version queries is made to fail, and the
// expected result.
struct VersionCase {
    const char* name;
    DWORD size;
    bool failExtended, failBasic;
    BOOL result;
};
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionTest : public ShellTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, AnswersForTheRecordSizesItKnows) {
    // Makes the system report version 5.1 build 2600 for this test; the failures switched on below
    // belong to the same object.
    platform::testing::ReportedVersion xp(5, 1, 2600);
    if (GetParam().failExtended) {
        xp.FailExtendedQuery();
    }
    if (GetParam().failBasic) {
        xp.FailBasicQuery();
    }
    OSVERSIONINFOEXA info{};
    // Fills the record with a pattern first, so that a field the call leaves alone holds
    // 0x5A5A5A5A and not a believable number. The size has to be set after this, as it would be
    // overwritten otherwise.
    std::memset(&info, 0x5A, sizeof info);
    info.dwOSVersionInfoSize = GetParam().size;
    EXPECT_EQ(GetVersionExA(&info), GetParam().result);
    if (GetParam().result) {
        EXPECT_EQ(info.dwMajorVersion, 5u);
        EXPECT_EQ(info.dwMinorVersion, 1u);
        EXPECT_EQ(info.dwBuildNumber, 2600u);
        EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
        // The caller's size must come back unchanged, whichever of the two forms was asked for.
        EXPECT_EQ(info.dwOSVersionInfoSize, GetParam().size);
    }
}

// The size selects the query: 156 uses the extended one and 148 the basic one. That is why 148
// still succeeds when the extended query fails. The match is exact, so 150 is refused although it
// is larger than the basic record.
INSTANTIATE_TEST_SUITE_P(Sizes, VersionTest,
                         ::testing::Values(VersionCase{"Extended", 156, false, false, TRUE},
                                           VersionCase{"Basic", 148, false, false, TRUE},
                                           VersionCase{"OtherSize", 150, false, false, FALSE},
                                           VersionCase{"ExtendedFails", 156, true, false, FALSE},
                                           VersionCase{"BasicStillWorks", 148, true, false, TRUE},
                                           VersionCase{"BasicFails", 148, false, true, FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a ReportedVersion object the answer must not be 5.1, which also shows that the tests
// above left no reported version behind.
TEST_F(ShellTest, VersionIsNotXpUnlessATestSaysSo) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_FALSE(info.dwMajorVersion == 5 && info.dwMinorVersion == 1);
}

// ---- running instances ----------------------------------------------------------------------

// A window that takes `accepted` from other programs and records every message reaching its
// WindowProc, without passing any on (a stray WM_NOTIFY would be read as a pointer).
class SinkWindow : public CWnd {
public:
    // Takes the accepted numbers at construction, so the filter is in place before the window has
    // a title by which others can find it.
    explicit SinkWindow(std::initializer_list<UINT> accepted) {
        platform::AcceptFromOtherPrograms(*this, accepted);
    }
    std::vector<MessageWindow::Message> received;

protected:
    // Unlike MessageWindow this records low numbers too, so a WM_NOTIFY or WM_CLOSE that slipped
    // through would be seen. The tests compare the complete list and so depend on creating the
    // window sending nothing here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
        return 0;
    }
};

// Sets environment variables for a test and puts them back after it.
class Environment {
public:
    // Undone in reverse order: when a variable was set twice, the value saved first is restored
    // last and wins.
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    // nullptr unsets.
    void Set(const std::string& name, const char* value) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may become invalid with the change. nullopt records that the variable was unset,
        // which differs from being empty.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
        if (value == nullptr) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value, 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Runs corvane-post with `args`, its environment this one changed by `changes` (nullptr
// unsets); returns its exit status. The poster connects while this process answers.
int Post(const QStringList& args,
         const std::vector<std::pair<const char*, const char*>>& changes = {}) {
    // Changes a copy of the environment for the child alone; the variables of this process stay as
    // they are.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : changes) {
        if (value == nullptr) {
            environment.remove(name);
        } else {
            environment.insert(name, value);
        }
    }
    QProcess poster;
    poster.setProcessEnvironment(environment);
    poster.start(CORVANE_POST, args);
    // Waits by running the event loop instead of blocking, because the window the poster talks to
    // lives in this process and has to answer meanwhile.
    const bool ended =
        platform::testing::WaitUntil([&] { return poster.state() == QProcess::NotRunning; }, 10000);
    // A poster that is still running at the limit or has crashed gives -1, which none of the tests
    // expects. Its own codes in these tests are 0 for posted, 1 when the message could not be
    // posted and 2 for missing arguments.
    return ended && poster.exitStatus() == QProcess::NormalExit ? poster.exitCode() : -1;
}

// Goes through the life of a findable window: unknown before it is created, found by its title,
// posted to, and unknown again once destroyed.
TEST_F(ShellTest, WindowIsFoundByTitleAndReceivesPostedMessages) {
    const char* title = "Wireless Configuration Utility (platform test)";
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr);
    MessageWindow window;
    platform::AcceptFromOtherPrograms(window, {1178, 1179});
    ASSERT_TRUE(window.CreatePopup(title));
    const HWND found = FindWindowA(nullptr, title);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsWindow(found));

    ASSERT_TRUE(PostMessageA(found, 1178, 0, 0));
    // The parameters 7 and -3 must arrive as 0 and 0: a message found through the title carries
    // its number and nothing else.
    ASSERT_TRUE(PostMessageA(found, 1179, 7, -3));
    EXPECT_TRUE(window.received.empty()) << "delivered by the UI loop, not the poster";
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return window.received.size() == 2; }));
    EXPECT_THAT(window.received,
                ElementsAre(MessageWindow::Message{1178, 0, 0}, MessageWindow::Message{1179, 0, 0}))
        << "the poster's parameters are not passed on";

    window.DestroyWindow();
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr) << "a destroyed window is not found";
    EXPECT_FALSE(IsWindow(found));
    // The old handle stays a valid argument after the window is gone; both functions answer false
    // for it.
    EXPECT_FALSE(PostMessageA(found, 1177, 0, 0));
}

// The new title takes the place of the old one, which must stop working at once. An empty or null
// title finds no window.
TEST_F(ShellTest, RetitledWindowIsFoundUnderItsNewTitle) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    EXPECT_NE(FindWindowA(nullptr, "Platform Test Dialog"), nullptr);
    dialog.SetWindowText("Drahtlos-Konfiguration");
    EXPECT_EQ(FindWindowA(nullptr, "Platform Test Dialog"), nullptr);
    EXPECT_NE(FindWindowA(nullptr, "Drahtlos-Konfiguration"), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, ""), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
}

// The handler destroys the dialog while the dialog is still handling the message, so the
// delivering code must not rely on the window afterwards. The handler and the accepted number are
// both registered before the dialog is created.
TEST_F(ShellTest, DialogOnMessageHandlersAnswerPostedMessages) {
    RecordingDialog dialog;
    dialog.OnMessage(1177, [&](WPARAM, LPARAM) {
        dialog.DestroyWindow();
        return 0;
    });
    platform::AcceptFromOtherPrograms(dialog, {1177});
    ASSERT_TRUE(dialog.Create(kMainDialog));
    ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "Platform Test Dialog"), 1177, 0, 0));
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return dialog.GetSafeHwnd() == nullptr; }));
}

// Messages of the window system from another program would reach handlers written for the
// program's own: a pointer in lParam (WM_NOTIFY), a button's command (WM_COMMAND), a close.
// None of them, nor any number the window does not name, gets through.
TEST_F(ShellTest, AnotherProgramReachesOnlyTheMessagesTheWindowAccepts) {
    const QString title = "Wireless Configuration Utility (foreign messages)";
    // Three accepted numbers; the refused list below avoids each of them, 1180 being the next one
    // up.
    SinkWindow window{1177, 1178, 1179};
    ASSERT_TRUE(window.CreatePopup(title.toUtf8().constData()));
    // Arguments for the poster after the title: the message number and, where given, wParam and
    // lParam.
    const std::vector<QStringList> refused = {
        {"78", "0", "0xdeadbeefdead"},  // WM_NOTIFY with a wild pointer
        {"273", "1000"},                // WM_COMMAND: a button
        {"273", "32773"},               // WM_COMMAND: a menu command
        {"16"},                         // WM_CLOSE
        {"1180"},
        {"0"},
    };
    for (const QStringList& message : refused) {
        SCOPED_TRACE(message.join(' ').toStdString());
        EXPECT_EQ(Post(QStringList{title} + message), 0) << "posted: the poster cannot tell";
    }
    // An accepted message sent last serves as a marker. Once it has arrived the earlier ones have
    // had their chance, so a list holding it alone shows that they were dropped.
    EXPECT_EQ(Post({title, "1179", "5", "-9"}), 0);
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    // Leaves a little more time for stragglers before the list is compared.
    platform::testing::ProcessEvents(50);
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1179, 0, 0}));
    // The window is still there, so the WM_CLOSE (16) among the refused messages had no effect.
    EXPECT_NE(window.GetSafeHwnd(), nullptr);
}

// The handle decides which rule applies. One from FindWindowA counts as another program's even
// inside this process, so 1177 is filtered out, while a post to the window's own handle is not
// filtered and arrives.
TEST_F(ShellTest, AWindowThatAcceptsNothingGetsNothingFromOtherPrograms) {
    SinkWindow window{};
    ASSERT_TRUE(window.CreatePopup("accepts nothing"));
    ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "accepts nothing"), 1177, 0, 0));
    ASSERT_TRUE(PostMessageA(window.GetSafeHwnd(), WM_USER, 0, 0));
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    platform::testing::ProcessEvents(50);
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{WM_USER, 0, 0}))
        << "its own messages still arrive";
}

// Checks the directory and not the socket file: it must belong to this user and give group and
// others no permission bits at all. Two titles must also lead to two different paths.
TEST_F(ShellTest, SocketLivesInADirectoryOnlyThisUserCanEnter) {
    const std::string path = platform::detail::SocketPathForTitle("any title");
    ASSERT_FALSE(path.empty());
    struct stat st {};
    ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_NE(platform::detail::SocketPathForTitle("another title"), path);
}

// Programs of one user on one display meet whatever their environment says of runtime
// directories or HOME: the socket is under the home the password database gives.
TEST_F(ShellTest, SocketNameDependsOnNeitherRuntimeDirectoryNorHome) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::string expected = platform::detail::SocketPathForTitle("any title");
    // rfind with position 0 compares the start of the string alone, so this is a test for the
    // prefix.
    EXPECT_EQ(expected.rfind(std::string(user->pw_dir) + "/.cache/corvane/wnd-", 0), 0u)
        << expected;

    ScratchDir scratch;
    std::filesystem::create_directory(scratch.path() / "run");
    // Made private so that this directory has nothing wrong with it, and ignoring it cannot be put
    // down to its permissions.
    std::filesystem::permissions(scratch.path() / "run", std::filesystem::perms::owner_all);
    const std::string run = (scratch.path() / "run").string();
    const std::string home = scratch.path().string();
    struct Case {
        const char* name;
        const char* runtime;
        // nullptr leaves HOME as it is, so removing the variable needs a marker of its own, the
        // word "unset".
        const char* home;
    };
    for (const Case& c :
         {Case{"runtime dir unset", nullptr, nullptr}, Case{"runtime dir empty", "", nullptr},
          Case{"private runtime dir", run.c_str(), nullptr},
          Case{"another HOME", run.c_str(), home.c_str()}, Case{"HOME unset", nullptr, "unset"}}) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the variables go back to their first values before the
        // next case changes them.
        Environment environment;
        environment.Set("XDG_RUNTIME_DIR", c.runtime);
        if (c.home != nullptr) {
            environment.Set("HOME", std::string(c.home) == "unset" ? nullptr : c.home);
        }
        EXPECT_EQ(platform::detail::SocketPathForTitle("any title"), expected);
    }
}

// Two displays of the user are two sets of windows; one display has one name however its
// variables spell it.
struct Spelling {
    // The two variables that name a display, as one program might have them set.
    const char* display;  // nullptr: unset
    const char* wayland;
};
struct DisplayCase {
    const char* name;
    // Must hold at least one spelling, as the first is the reference that the others are compared
    // with.
    std::vector<Spelling> sameDisplay;
    Spelling anotherDisplay;
};
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayNameTest : public ShellTest, public ::testing::WithParamInterface<DisplayCase> {
protected:
    // Sets both variables on each call, so nothing of the session running the tests leaks into the
    // path. The result is complete before the old values return.
    static std::string PathOn(const Spelling& spelling) {
        Environment environment;
        environment.Set("DISPLAY", spelling.display);
        environment.Set("WAYLAND_DISPLAY", spelling.wayland);
        return platform::detail::SocketPathForTitle("a title");
    }
};

// Every spelling in the list must give the path of the first, and the other display a different
// one. Comparing paths is enough here: the path is where programs meet.
TEST_P(DisplayNameTest, OneDisplayOneSocket) {
    const DisplayCase& c = GetParam();
    const std::string first = PathOn(c.sameDisplay.front());
    ASSERT_FALSE(first.empty());
    for (const Spelling& spelling : c.sameDisplay) {
        SCOPED_TRACE(std::string(spelling.display ? spelling.display : "(unset)") + " " +
                     (spelling.wayland ? spelling.wayland : "(unset)"));
        EXPECT_EQ(PathOn(spelling), first);
    }
    EXPECT_NE(PathOn(c.anotherDisplay), first);
}

// The screen after the dot does not count, so ":5.1" is ":5", and "unix:5" is the same local
// display, whereas "elsewhere:5" is not. A Wayland name and its full path are one display. When
// DISPLAY is set the Wayland variable has no influence, and empty variables count as unset.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayNameTest,
    ::testing::Values(
        DisplayCase{
            "ScreensOfAnXDisplay",
            {{":5", nullptr}, {":5.1", nullptr}, {"unix:5", nullptr}, {"unix:5.0", nullptr}},
            {":6", nullptr}},
        DisplayCase{"XDisplayOfAnotherHost",
                    {{"elsewhere:5", nullptr}, {"elsewhere:5.0", nullptr}},
                    {":5", nullptr}},
        DisplayCase{"WaylandRelativeOrInFull",
                    {{nullptr, "wayland-3"}, {nullptr, "/run/user/1000/wayland-3"}},
                    {nullptr, "wayland-4"}},
        DisplayCase{"XDisplayBeforeWayland",
                    {{":5", "wayland-3"}, {":5", nullptr}, {":5", "wayland-9"}},
                    {nullptr, "wayland-3"}},
        DisplayCase{"NoDisplay", {{nullptr, nullptr}, {"", ""}}, {":5", nullptr}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window and another program that differ in their runtime directory (one has none) still
// meet; on another display they do not.
struct PeerCase {
    const char* name;
    bool windowHasRuntimeDir;
    bool posterHasRuntimeDir;
    bool posterOnAnotherDisplay;
    // What the poster should return: 0 when it meets the window, 1 when it does not.
    int exitCode;
};
void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.name;
}

class PeerEnvironmentTest : public ShellTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerEnvironmentTest, AnotherProgramFindsTheWindowOnItsDisplay) {
    const PeerCase& c = GetParam();
    ScratchDir scratch;
    const std::string windowRun = (scratch.path() / "window-run").string();
    const std::string posterRun = (scratch.path() / "poster-run").string();
    // Both directories exist and are private even in cases that do not use them; a case switches
    // them on through the variable alone.
    for (const std::string& dir : {windowRun, posterRun}) {
        std::filesystem::create_directory(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
    const std::string title = "Wireless Configuration Utility (peer test)";
    SinkWindow window{1177};
    {
        // The window's variables are in force just while it is created. They are restored at the
        // end of the block, and the poster gets its own set below.
        Environment environment;
        environment.Set("XDG_RUNTIME_DIR", c.windowHasRuntimeDir ? windowRun.c_str() : nullptr);
        ASSERT_TRUE(window.CreatePopup(title.c_str()));
    }
    // Holds pointers into the strings above, which live until the end of the test.
    std::vector<std::pair<const char*, const char*>> changes = {
        {"XDG_RUNTIME_DIR", c.posterHasRuntimeDir ? posterRun.c_str() : nullptr}};
    if (c.posterOnAnotherDisplay) {
        // Changes the display for the poster only; the window stays on the display of this
        // process.
        changes.emplace_back("DISPLAY", ":corvane-elsewhere");
    }
    EXPECT_EQ(Post({QString::fromStdString(title), "1177"}, changes), c.exitCode);
    if (c.exitCode == 0) {
        ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
        EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1177, 0, 0}));
    }
}

// The first three pairs differ in their runtime directories and must still meet. The last has no
// runtime directory on either side, so the display is its one difference and explains the exit
// code 1.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerEnvironmentTest,
    ::testing::Values(PeerCase{"WindowWithoutPosterWith", false, true, false, 0},
                      PeerCase{"WindowWithPosterWithout", true, false, false, 0},
                      PeerCase{"TwoRuntimeDirs", true, true, false, 0},
                      PeerCase{"AnotherDisplay", false, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the directory cannot be private there is no socket, never one others could reach.
TEST_F(ShellTest, SocketDirectoryIsPrivateOrNone) {
    ScratchDir scratch;
    const std::string home = scratch.path().string();
    const std::string cache = home + "/.cache";
    // The call creates both levels with mode 0700, and a slash at the end of the home directory
    // does not appear twice in the result.
    EXPECT_EQ(platform::detail::SocketDirUnder(home + "/"), cache + "/corvane");
    EXPECT_EQ(test::Mode(cache), 0700u);
    EXPECT_EQ(test::Mode(cache + "/corvane"), 0700u);

    struct Case {
        const char* name;
        std::string home;
        // Builds the bad state on disk, starting from a home without a .cache directory.
        std::function<void()> prepare;
        std::string why;  // what the user is told
    };
    const std::string channel = cache + "/corvane";
    // Each case names a home, spoils one thing in it and gives the exact message for the user.
    // With the home missing, the complaint is about .cache: the home directory itself is not
    // created.
    const Case cases[] = {
        {"home empty", "", [] {}, "no home directory is known"},
        {"home relative", "home", [] {}, "no home directory is known"},
        {"home missing", home + "/gone", [] {},
         home + "/gone/.cache cannot be made: No such file or directory"},
        {".cache writable by others", home,
         [&] {
             // The mode is set by a separate chmod because the one given at creation is reduced by
             // the process's umask.
             std::filesystem::create_directory(cache);
             ::chmod(cache.c_str(), 0777);
         },
         cache + " is open to other users; close it (chmod go-w " + cache + ")"},
        {"corvane open to others", home,
         [&] {
             std::filesystem::create_directories(channel);
             ::chmod(channel.c_str(), 0755);
         },
         channel + " is open to other users; close it (chmod 700 " + channel + ")"},
        {"corvane another user's", home,
         [&] {
             std::filesystem::create_directories(channel);
             // Only a privileged user can give a directory away. For root the new owner is user 1
             // (0 + 1) and the message names it; for others chown fails, and the directory is
             // opened to 0755 instead so that the case still tests a refusal.
             if (::chown(channel.c_str(), ::getuid() + 1, 0) != 0)
                 std::filesystem::permissions(channel, std::filesystem::perms(0755));
         },
         ::getuid() == 0
             ? channel + " belongs to user 1; it must be yours (chown)"
             : channel + " is open to other users; close it (chmod 700 " + channel + ")"},
        {"corvane a link to a private directory", home,
         [&] {
             std::filesystem::create_directories(cache);
             // The target belongs to this user and has mode 0700, so being a link is the one
             // reason left to refuse it.
             std::filesystem::create_directory(home + "/elsewhere");
             ::chmod((home + "/elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(home + "/elsewhere", channel);
         },
         channel + " is a symbolic link; make it a directory of your own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, including the directories made by the successful
        // call at the top.
        std::filesystem::remove_all(cache);
        c.prepare();
        std::string why;
        // A refusal is an empty path; the reason comes back through the second argument, which the
        // call at the top does without.
        EXPECT_EQ(platform::detail::SocketDirUnder(c.home, &why), "");
        EXPECT_EQ(why, c.why);
    }
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // string::copy writes no terminator. The zeroed struct and the byte held back provide it.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// A socket bound at `path` (replacing whatever is there), listening with room for `backlog`
// connections not yet taken in; -1 if that fails.
int ListenAt(const std::string& path, int backlog) {
    ::unlink(path.c_str());
    // The name was unlinked just before, because bind fails when anything exists at the path, even
    // a dead socket.
    const sockaddr_un address = AddressOf(path);
    // Non-blocking, so that accepting from an empty queue returns at once instead of hanging the
    // test.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                    ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tells whether the file at a path is still the same one, as a socket replaced under the same name
// has another inode. Gives 0 when there is nothing at the path.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Neither leftover may count as a living window, and neither may keep a new window from taking the
// title.
TEST_F(ShellTest, SocketLeftBehindByACrashedProgramIsReplaced) {
    const char* title = "stale title";
    const std::string path = platform::detail::SocketPathForTitle(title);
    // Closing a listening socket does not remove its file, which is the state a crashed program
    // leaves behind.
    const std::vector<std::pair<const char*, std::function<void()>>> leftBehind = {
        {"a file", [&] { test::WriteFile(path, "left behind"); }},
        {"a socket nobody listens on", [&] { ::close(ListenAt(path, 1)); }},
    };
    for (const auto& [name, leave] : leftBehind) {
        SCOPED_TRACE(name);
        leave();
        // Makes sure the leftover is really in place; otherwise the round would pass without
        // testing anything.
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(FindWindowA(nullptr, title), nullptr);
        // Lives for one round and gives the title up at its end, so the next leftover starts
        // without a competitor.
        MessageWindow window;
        ASSERT_TRUE(window.CreatePopup(title));
        EXPECT_NE(FindWindowA(nullptr, title), nullptr);
    }
}

// A program that holds a title but does not answer, as a stopped one: its listener never takes
// a connection in, and every connection left with it waits in its queue, up to the queue's end.
class SilentHolder {
public:
    // With fullQueue the smallest backlog is asked for and then used up; otherwise there is room
    // for 64 connections that nobody takes in.
    SilentHolder(const std::string& path, bool fullQueue)
        : fd_(ListenAt(path, fullQueue ? 0 : 64)), path_(path), inode_(InodeOf(path)) {
        const sockaddr_un address = AddressOf(path);
        // Connects until one attempt fails, which means the queue is full. The sockets are
        // non-blocking, since a blocking connect would wait forever for room. Closing them does
        // not free their places, as a connection stays queued until it is accepted.
        for (bool room = fullQueue && fd_ >= 0; room;) {
            const int queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            room =
                ::connect(queued, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(queued);
        }
    }
    ~SilentHolder() {
        ::close(fd_);
        // Removes the file only if it is still the one made here, so a socket that another window
        // put in its place is left alone.
        if (InodeOf(path_) == inode_) {
            ::unlink(path_.c_str());
        }
    }
    bool Listening() const { return fd_ >= 0; }
    ino_t Inode() const { return inode_; }
    // What the connections in its queue carry, taking them in now.
    std::string Queued() {
        // Empties the queue for good, so it can be asked once per holder. The outer loop ends when
        // no connection is left, the inner one when a sender has closed or has no more bytes.
        std::string bytes;
        for (int connection;
             (connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            char buffer[256];
            for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
                bytes.append(buffer, size_t(got));
            }
            ::close(connection);
        }
        return bytes;
    }

private:
    int fd_;
    std::string path_;
    // Declared after fd_ because members are initialized in this order: the socket file must exist
    // before its inode is read.
    ino_t inode_;
};

class SilentHolderTest : public ShellTest, public ::testing::WithParamInterface<bool> {};

// Runs with room in the queue and with a full one; the outcome must be the same. A holder that
// does not answer keeps its title, and posting to it has to fail rather than leave a message
// behind.
TEST_P(SilentHolderTest, KeepsItsTitleAndIsPostedNothing) {
    const char* title = "held by a stopped program";
    const std::string path = platform::detail::SocketPathForTitle(title);
    SilentHolder holder(path, GetParam());
    ASSERT_TRUE(holder.Listening());

    // The handle is not null although nobody answers: finding a title and being able to post to it
    // are separate questions.
    const HWND found = FindWindowA(nullptr, title);
    EXPECT_NE(found, nullptr) << "its title is taken";
    EXPECT_FALSE(PostMessageA(found, 1177, 0, 0));
    EXPECT_EQ(Post({title, "1177"}), 1);
    MessageWindow window;
    platform::AcceptFromOtherPrograms(window, {1177});
    // The new window is created all the same, but must not take the holder's socket, which the
    // inode check below would reveal.
    ASSERT_TRUE(window.CreatePopup(title));
    EXPECT_EQ(InodeOf(path), holder.Inode()) << "its socket was taken over";
    // Bytes left in the queue would be acted on once the stopped program continued, long after the
    // poster was told that it failed.
    EXPECT_EQ(holder.Queued(), "") << "a message waits for it to run on";
}

INSTANTIATE_TEST_SUITE_P(Queue, SilentHolderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Full" : "WithRoom"; });

// Both windows accept the message, so the second would record it if it had taken the title over.
// It is created normally but cannot be reached by that title.
TEST_F(ShellTest, SecondWindowWithATakenTitleDoesNotStealIt) {
    MessageWindow first, second;
    platform::AcceptFromOtherPrograms(first, {WM_USER + 1});
    platform::AcceptFromOtherPrograms(second, {WM_USER + 1});
    ASSERT_TRUE(first.CreatePopup("taken"));
    ASSERT_TRUE(second.CreatePopup("taken"));
    ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "taken"), WM_USER + 1, 0, 0));
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !first.received.empty(); }));
    EXPECT_TRUE(second.received.empty());
}

// Lines as any program may write them to the socket: only a well-formed line of an accepted
// message counts, and a line too long for a message is not read on as further lines.
struct LinesCase {
    const char* name;
    // Sent as they are. A std::string with its own length, because one case begins with a NUL
    // byte.
    std::string bytes;
};
void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelLinesTest : public ShellTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ChannelLinesTest, OnlyAnAcceptedWellFormedLineArrives) {
    SinkWindow window{1177, 1179};
    ASSERT_TRUE(window.CreatePopup("strict"));
    const std::string path = platform::detail::SocketPathForTitle("strict");
    // Writes straight to the socket, since the regular posting functions would not produce such
    // lines.
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(GetParam().bytes.data(), qint64(GetParam().bytes.size()));
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    // Then a good line on a connection of its own, its parameters not passed on.
    ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "strict"), 1179, 5, -9));
    // Waits for the good line, whose arrival also shows that the bad bytes did not stop the window
    // from listening. The list below must hold it alone, with 0 and 0 for its 5 and -9.
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    platform::testing::ProcessEvents(50);
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1179, 0, 0}));
    EXPECT_NE(window.GetSafeHwnd(), nullptr);
}

// Each line is wrong in one respect: too few or too many fields, hexadecimal, too large a number,
// stray bytes. "OverlongWithAMessageAtItsEnd" puts 70 blanks before "1177 0 0", which would count
// if reading resumed in the middle of the line. In the last case a correct line follows an
// overlong one on the same connection and is still ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChannelLinesTest,
    ::testing::Values(
        LinesCase{"MessageOnly", "1177\n"}, LinesCase{"Words", "hello world now\n"},
        LinesCase{"FourNumbers", "1177 0 0 0\n"}, LinesCase{"NotDecimal", "0x4a1 0 0\n"},
        LinesCase{"OutOfRange", "99999999999999999999 0 0\n"},
        LinesCase{"BinaryBytes", std::string("\0\xff\x80 1177\x01 0\n", 12)},
        LinesCase{"OverlongWithAMessageAtItsEnd", std::string(70, ' ') + "1177 0 0\n"},
        LinesCase{"OverlongWithoutAnEnd", std::string(100000, '7')},
        LinesCase{"NotAcceptedThenOverlong", "78 0 0\n" + std::string(200, '1') + "\n1177 0 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the three exit codes of the poster: 0 when a window takes the message, 1 when no window
// has the title and 2 when the message number is missing from the arguments.
TEST_F(ShellTest, PosterProgramEndsAWindowOfAnotherProcess) {
    SinkWindow window{1177};
    ASSERT_TRUE(window.CreatePopup("Wireless Configuration Utility (poster test)"));
    EXPECT_EQ(Post({"Wireless Configuration Utility (poster test)", "1177"}), 0);
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1177, 0, 0}));

    EXPECT_EQ(Post({"no such window", "1177"}), 1);
    EXPECT_EQ(Post({"title only"}), 2);
}

}  // namespace
}  // namespace test
