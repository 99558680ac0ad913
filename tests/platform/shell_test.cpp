// The desktop around the program: tray icon and menu, icons, message boxes and beeps, the OS
// version, and messages to a running window found by its title.
#include <sys/stat.h>

#include <QLocalSocket>
#include <QProcess>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/instance_channel.h"
#include "platform/shell.h"
#include "support/scratch_dir.h"
#include "window_fixture.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class ShellTest : public WindowTest {};

// A hidden window that records what reaches its WindowProc.
class MessageWindow : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER || message == WM_COMMAND) {
            received.push_back({message, wParam, lParam});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

NOTIFYICONDATAA Record(HWND owner, UINT flags, HICON icon, const char* tip) {
    NOTIFYICONDATAA data{};
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = owner;
    data.uID = 139;
    data.uFlags = flags;
    data.uCallbackMessage = 1135;
    data.hIcon = icon;
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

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
    change.uCallbackMessage = 9999;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &change));
    icons = platform::testing::TrayIcons();
    EXPECT_EQ(icons[0].tip, std::string(63, 'x'));
    EXPECT_EQ(icons[0].iconResourceId, 0u);
    EXPECT_EQ(icons[0].callbackMessage, 1135u);

    NOTIFYICONDATAA remove = Record(owner.GetSafeHwnd(), 0, nullptr, "");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &remove));
    EXPECT_TRUE(platform::testing::TrayIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &remove));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &change));

    NOTIFYICONDATAA wrongSize = add;
    wrongSize.cbSize = 12;
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &wrongSize));
}

struct ClickCase {
    const char* name;
    platform::testing::TrayClick click;
    std::vector<LPARAM> mouse;
};
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class TrayClickTest : public ShellTest, public ::testing::WithParamInterface<ClickCase> {};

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
    EXPECT_FALSE(platform::testing::ClickTrayIcon(139, GetParam().click));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, TrayClickTest,
    ::testing::Values(
        ClickCase{"Left", platform::testing::TrayClick::Left, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        ClickCase{"Right", platform::testing::TrayClick::Right, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        ClickCase{
            "Double", platform::testing::TrayClick::Double, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, OwnerMayRemoveTheIconWhileAnsweringItsClick) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("owner"));
    NOTIFYICONDATAA add = Record(owner.GetSafeHwnd(), NIF_MESSAGE, nullptr, "");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    owner.OnMessage(1135, [&](WPARAM, LPARAM) {
        Shell_NotifyIconA(NIM_DELETE, &add);
        return 0;
    });
    EXPECT_TRUE(platform::testing::ClickTrayIcon(139, platform::testing::TrayClick::Left));
    EXPECT_TRUE(platform::testing::TrayIcons().empty());
    platform::testing::ProcessEvents();
}

TEST_F(ShellTest, TrayMenuIsLoadedRelabelledAndItsChoicePostedToTheOwner) {
    MessageWindow owner;
    ASSERT_TRUE(owner.CreatePopup("menu owner"));
    platform::testing::MenuScript script;
    script.QueueChoice(32773);

    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(140));
    ASSERT_TRUE(menu.LoadMenu(139));
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3u);
    EXPECT_TRUE(popup->ModifyMenu(2, MF_BYPOSITION | MF_STRING, 32773, "Beenden"));
    EXPECT_FALSE(popup->ModifyMenu(3, MF_BYPOSITION | MF_STRING, 1, "none"));
    std::string text;
    popup->GetMenuString(32773, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Beenden");

    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 10, 20, &owner));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].owner, owner.GetSafeHwnd());
    EXPECT_THAT(script.Shown()[0].items,
                ElementsAre(Pair(32771u, "Open"), Pair(32772u, "About"), Pair(32773u, "Beenden")));
    EXPECT_TRUE(owner.received.empty()) << "the command is posted, not sent";
    platform::testing::ProcessEvents();
    EXPECT_THAT(owner.received,
                ElementsAre(MessageWindow::Message{WM_COMMAND, MAKEWPARAM(32773, 0), 0}));

    owner.received.clear();
    EXPECT_TRUE(popup->TrackPopupMenu(0, 0, 0, &owner));  // dismissed
    script.QueueChoice(32772);
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 32772);
    platform::testing::ProcessEvents();
    EXPECT_TRUE(owner.received.empty());
}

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

TEST_F(ShellTest, MessageBoxesAreScriptedAndLogged) {
    platform::testing::MessageBoxScript boxes;
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Switch off?", "XP", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "XP", MB_YESNO), IDYES) << "first button";
    CWnd window;
    EXPECT_EQ(window.MessageBox("Please input WEP keys.", "Warning", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "no caption", nullptr, MB_OK), IDOK);
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes.Shown()[2].text, "Please input WEP keys.");
    EXPECT_EQ(boxes.Shown()[2].caption, "Warning");
    EXPECT_EQ(boxes.Shown()[3].caption, "Error");
}

TEST_F(ShellTest, BeepsAreRecordedWithTheirType) {
    platform::testing::BeepRecorder beeps;
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(0));
    EXPECT_THAT(beeps.Beeps(), ElementsAre(MB_ICONEXCLAMATION, 0u));
    EXPECT_EQ(beeps.Count(), 2);
}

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
    platform::testing::ReportedVersion xp(5, 1, 2600);
    if (GetParam().failExtended) {
        xp.FailExtendedQuery();
    }
    if (GetParam().failBasic) {
        xp.FailBasicQuery();
    }
    OSVERSIONINFOEXA info{};
    std::memset(&info, 0x5A, sizeof info);
    info.dwOSVersionInfoSize = GetParam().size;
    EXPECT_EQ(GetVersionExA(&info), GetParam().result);
    if (GetParam().result) {
        EXPECT_EQ(info.dwMajorVersion, 5u);
        EXPECT_EQ(info.dwMinorVersion, 1u);
        EXPECT_EQ(info.dwBuildNumber, 2600u);
        EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
        EXPECT_EQ(info.dwOSVersionInfoSize, GetParam().size);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, VersionTest,
                         ::testing::Values(VersionCase{"Extended", 156, false, false, TRUE},
                                           VersionCase{"Basic", 148, false, false, TRUE},
                                           VersionCase{"OtherSize", 150, false, false, FALSE},
                                           VersionCase{"ExtendedFails", 156, true, false, FALSE},
                                           VersionCase{"BasicStillWorks", 148, true, false, TRUE},
                                           VersionCase{"BasicFails", 148, false, true, FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, VersionIsNotXpUnlessATestSaysSo) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_FALSE(info.dwMajorVersion == 5 && info.dwMinorVersion == 1);
}

// ---- running instances ----------------------------------------------------------------------

TEST_F(ShellTest, WindowIsFoundByTitleAndReceivesPostedMessages) {
    const char* title = "Wireless Configuration Utility (platform test)";
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr);
    MessageWindow window;
    ASSERT_TRUE(window.CreatePopup(title));
    const HWND found = FindWindowA(nullptr, title);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsWindow(found));

    ASSERT_TRUE(PostMessageA(found, 1178, 0, 0));
    ASSERT_TRUE(PostMessageA(found, 1179, 7, -3));
    EXPECT_TRUE(window.received.empty()) << "delivered by the UI loop, not the poster";
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return window.received.size() == 2; }));
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1178, 0, 0},
                                             MessageWindow::Message{1179, 7, -3}));

    window.DestroyWindow();
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr) << "a destroyed window is not found";
    EXPECT_FALSE(IsWindow(found));
    EXPECT_FALSE(PostMessageA(found, 1177, 0, 0));
}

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

TEST_F(ShellTest, DialogOnMessageHandlersAnswerPostedMessages) {
    RecordingDialog dialog;
    dialog.OnMessage(1177, [&](WPARAM, LPARAM) {
        dialog.DestroyWindow();
        return 0;
    });
    ASSERT_TRUE(dialog.Create(kMainDialog));
    ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "Platform Test Dialog"), 1177, 0, 0));
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return dialog.GetSafeHwnd() == nullptr; }));
}

TEST_F(ShellTest, SocketLivesInADirectoryOnlyThisUserCanEnter) {
    const std::string path = platform::detail::SocketPathForTitle("any title");
    ASSERT_FALSE(path.empty());
    struct stat st {};
    ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_NE(platform::detail::SocketPathForTitle("another title"), path);
}

// Without a usable XDG_RUNTIME_DIR the sockets go under the home directory: a fixed name in
// /tmp could be made first by another user, leaving the program without messages.
class FallbackDirTest : public ShellTest {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_RUNTIME_DIR", "HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(
                name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", home_.path().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
        ShellTest::TearDown();
    }
    std::string Home() const { return home_.path().string(); }

    ScratchDir home_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(FallbackDirTest, SocketsLiveInAPrivateDirectoryUnderHome) {
    for (const char* runtime : {"unset", "", "open to others"}) {
        SCOPED_TRACE(std::string("XDG_RUNTIME_DIR ") + runtime);
        if (std::string(runtime) == "") {
            ::setenv("XDG_RUNTIME_DIR", "", 1);
        } else if (std::string(runtime) == "open to others") {
            std::filesystem::create_directory(Home() + "/run");
            ::chmod((Home() + "/run").c_str(), 0755);
            ::setenv("XDG_RUNTIME_DIR", (Home() + "/run").c_str(), 1);
        }
        const std::string path = platform::detail::SocketPathForTitle("fallback title");
        const std::string dir = Home() + "/.cache/corvane";
        EXPECT_EQ(path.rfind(dir + "/wnd-", 0), 0u) << path;
        EXPECT_EQ(test::Mode(dir), 0700u);

        MessageWindow window;
        ASSERT_TRUE(window.CreatePopup("fallback title"));
        ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "fallback title"), WM_USER + 7, 0, 0));
        EXPECT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    }
}

// Where the directory cannot be private there is no socket, never one others could reach.
TEST_F(FallbackDirTest, AnUnusableHomeGivesNoSocket) {
    const std::string cache = Home() + "/.cache";
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"HOME unset", [] { ::unsetenv("HOME"); }},
        {"HOME relative", [] { ::setenv("HOME", "home", 1); }},
        {"HOME missing", [&] { ::setenv("HOME", (Home() + "/gone").c_str(), 1); }},
        {".cache writable by others",
         [&] {
             std::filesystem::create_directory(cache);
             ::chmod(cache.c_str(), 0777);
         }},
        {"corvane open to others",
         [&] {
             std::filesystem::create_directories(cache + "/corvane");
             ::chmod((cache + "/corvane").c_str(), 0755);
         }},
        {"corvane a link to a private directory",
         [&] {
             std::filesystem::create_directories(cache);
             std::filesystem::create_directory(Home() + "/elsewhere");
             ::chmod((Home() + "/elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(Home() + "/elsewhere", cache + "/corvane");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(cache);
        ::setenv("HOME", Home().c_str(), 1);
        c.prepare();
        EXPECT_EQ(platform::detail::SocketPathForTitle("no home"), "");
    }
}

TEST_F(ShellTest, StaleSocketOfACrashedProgramIsReplaced) {
    const char* title = "stale title";
    const std::string path = platform::detail::SocketPathForTitle(title);
    test::WriteFile(path, "left behind");
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr);
    MessageWindow window;
    ASSERT_TRUE(window.CreatePopup(title));
    EXPECT_NE(FindWindowA(nullptr, title), nullptr);
}

TEST_F(ShellTest, SecondWindowWithATakenTitleDoesNotStealIt) {
    MessageWindow first, second;
    ASSERT_TRUE(first.CreatePopup("taken"));
    ASSERT_TRUE(second.CreatePopup("taken"));
    ASSERT_TRUE(PostMessageA(FindWindowA(nullptr, "taken"), WM_USER + 1, 0, 0));
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !first.received.empty(); }));
    EXPECT_TRUE(second.received.empty());
}

TEST_F(ShellTest, MalformedLinesAreIgnored) {
    MessageWindow window;
    ASSERT_TRUE(window.CreatePopup("strict"));
    const std::string path = platform::detail::SocketPathForTitle("strict");
    // Two bad lines, then a good one.
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("1177\nhello world now\n1400 1 2\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    platform::testing::ProcessEvents(50);
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1400, 1, 2}));
}

TEST_F(ShellTest, PosterProgramEndsAWindowOfAnotherProcess) {
    MessageWindow window;
    ASSERT_TRUE(window.CreatePopup("Wireless Configuration Utility (poster test)"));
    QProcess poster;
    poster.start(CORVANE_POST, {"Wireless Configuration Utility (poster test)", "1177"});
    // The poster connects while this process answers its socket.
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return poster.state() == QProcess::NotRunning; },
                                             10000));
    EXPECT_EQ(poster.exitCode(), 0);
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(MessageWindow::Message{1177, 0, 0}));

    QProcess missing;
    missing.start(CORVANE_POST, {"no such window", "1177"});
    ASSERT_TRUE(missing.waitForFinished(10000));
    EXPECT_EQ(missing.exitCode(), 1);

    QProcess usage;
    usage.start(CORVANE_POST, {"title only"});
    ASSERT_TRUE(usage.waitForFinished(10000));
    EXPECT_EQ(usage.exitCode(), 2);
}

}  // namespace
}  // namespace test
