/*
 * Lets a test stand in for the user and the desktop: it answers message boxes and menus, drives
 * modal dialogs, records beeps and fires timers by hand. Seams built on Push keep their state on a
 * stack per kind: the constructor pushes, the destructor pops, and the platform's hooks consult
 * the top on each call. Such seams of one kind must end in the reverse order of their making,
 * because a destructor pops the top, whichever object it belongs to. The stacks have no lock. The
 * remaining helpers work directly on the Qt application, its palette and the platform's window and
 * tray tables.
 */
#include "platform/testing.h"

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/internal.h"
#include "platform/testing_qt.h"

namespace platform::detail {
extern bool drawTextHidden;  // dc.cpp
namespace {

// Each seam object pushes its state and pops it when it ends; the innermost one counts.
template <typename State>
std::vector<std::unique_ptr<State>>& Stack() {
    // The static belongs to the template's instantiation, so each State type has its own stack.
    // States are held by pointer: a reference into one, such as Shown() returns, survives growth
    // of the vector and ends with the seam.
    static std::vector<std::unique_ptr<State>> stack;
    return stack;
}
template <typename State>
State* Top() {
    // Null has two causes: no seam of this kind is alive, or the innermost one pushed a null state
    // on purpose, as RunningTimers does. The hooks treat both alike.
    auto& stack = Stack<State>();
    return stack.empty() ? nullptr : stack.back().get();
}

struct BoxState {
    // The queues advance separately: an action queued alone goes to the next box, whatever answers
    // are already waiting.
    std::deque<int> answers;
    std::deque<std::function<void()>> whileOpen;
    std::vector<testing::MessageBoxRecord> shown;
};
struct BeepState {
    std::vector<UINT> beeps;
};
struct AnnouncementState {
    std::vector<std::string> texts;
};
struct VersionState {
    // These come first and have no defaults, so ReportedVersion's {5, 1, 2600} fills them in order
    // and leaves both flags false.
    DWORD major, minor, build;
    bool extendedFails = false, basicFails = false;
};
// Empty because its presence is the whole message: a state on top means manual timers.
struct TimerState {};
struct MenuState {
    std::deque<UINT> choices;
    std::vector<testing::ShownMenu> shown;
};
struct ModalState {
    std::deque<std::function<void(CWnd&)>> actions;
    int count = 0;
};

bool TimersAreManual() {
    return Top<TimerState>() != nullptr;
}

std::optional<int> AnswerMessageBox(const char* text, const char* caption, UINT type) {
    BoxState* state = Top<BoxState>();
    if (state == nullptr) {
        return std::nullopt;
    }
    bool ended = false;
    if (!state->whileOpen.empty()) {
        // Taken off the queue before it runs, since the action may open a box itself, which would
        // otherwise find this entry still at the front.
        const auto action = std::move(state->whileOpen.front());
        state->whileOpen.pop_front();
        // `state` is used again after the action, so the action must not destroy the script it
        // belongs to.
        const ModalRun run([&ended] { ended = true; });
        action();
    }
    // The mask strips the flags combined with the button set: MB_YESNO | MB_ICONQUESTION still
    // compares equal to MB_YESNO and defaults to IDYES.
    const UINT buttons = type & 0x0F;
    int answer = buttons == MB_YESNO || buttons == 3 ? IDYES : IDOK;
    // An ended run does not use up a queued answer; it stays for the next box.
    if (ended) {
        answer = EscapeAnswer(type);
    } else if (!state->answers.empty()) {
        answer = state->answers.front();
        state->answers.pop_front();
    }
    // Logged after the action, so a box opened from within it comes earlier in the log. A null
    // text or caption is replaced first, as a std::string cannot be built from a null pointer.
    state->shown.push_back(
        {text == nullptr ? "" : text, caption == nullptr ? "Error" : caption, type, answer});
    return answer;
}

bool InterceptBeep(UINT type) {
    BeepState* state = Top<BeepState>();
    if (state == nullptr) {
        return false;
    }
    state->beeps.push_back(type);
    return true;
}

void HearAnnouncement(const std::string& text) {
    if (AnnouncementState* state = Top<AnnouncementState>()) {
        state->texts.push_back(text);
    }
}

std::optional<UINT> ChooseFromMenu(HWND owner, POINT at,
                                   const std::vector<std::pair<UINT, std::string>>& items) {
    // An empty optional means that no script is alive, while 0 means that the script dismissed the
    // menu. The menu is logged before the choice, so dismissed ones are recorded too.
    MenuState* state = Top<MenuState>();
    if (state == nullptr) {
        return std::nullopt;
    }
    state->shown.push_back({owner, at, items});
    if (state->choices.empty()) {
        return 0u;
    }
    const UINT choice = state->choices.front();
    state->choices.pop_front();
    return choice;
}

void OverrideVersion(DWORD* major, DWORD* minor, DWORD* build, bool extended, bool* fails) {
    // Without a seam the outputs stay untouched and the caller's own values stand. Otherwise
    // `extended` picks the flag to report, so one query can fail while the other answers.
    const VersionState* state = Top<VersionState>();
    if (state == nullptr) {
        return;
    }
    *major = state->major;
    *minor = state->minor;
    *build = state->build;
    *fails = extended ? state->extendedFails : state->basicFails;
}

void RunModalScript(CDialog& dialog) {
    ModalState* state = Top<ModalState>();
    if (state == nullptr) {
        return;
    }
    // Counted before the queue is looked at, so runs without an action count as well.
    ++state->count;
    std::function<void(CWnd&)> action;
    if (!state->actions.empty()) {
        // Taken now and carried in the lambda, the action stays tied to this dialog, whatever
        // happens to the queue or the script before the lambda runs.
        action = std::move(state->actions.front());
        state->actions.pop_front();
    }
    // Runs inside the modal loop, once it has started; the window guards the dialog object.
    QPointer<QWidget> window = WidgetOf(&dialog);
    // The context is the application, not the window, so the call is not dropped when the window
    // goes. The lambda must therefore check the QPointer, null once the widget is deleted, before
    // it touches `dialog`.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, &dialog, action] {
            if (window == nullptr || StateOf(window.data()) == nullptr) {
                return;
            }
            if (action) {
                action(dialog);
            }
            // Asked again because the action may have destroyed the window.
            if (window != nullptr && StateOf(window.data()) != nullptr) {
                dialog.EndDialog(IDCANCEL);  // nothing if the action ended it
            }
        },
        Qt::QueuedConnection);
}

// Each seam object pushes its state here; the platform asks the hooks from then on.
template <typename State>
void Push(std::unique_ptr<State> state) {
    // The whole table is set on every push and not taken back on a pop. After the last seam ends
    // the hooks are still called, which is why each must cope with a null Top.
    testHooks = {TimersAreManual, RunModalScript,  AnswerMessageBox, InterceptBeep,
                 ChooseFromMenu,  OverrideVersion, HearAnnouncement};
    Stack<State>().push_back(std::move(state));
}

}  // namespace
}  // namespace platform::detail

namespace platform::testing {

using detail::Stack;
using detail::Top;

void EnsureApplication() {
    // Off screen there is no tray; the program under test runs as on a desktop with one,
    // unless a test says otherwise (NotificationArea).
    if (!detail::notificationAreaOverride.has_value()) {
        detail::notificationAreaOverride = true;
    }
    // The environment below only matters before the QApplication exists, as Qt chooses its
    // platform plugin while constructing it. With an application already there it is left alone.
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // The value set here is read back below, so a default run takes the offscreen branch too:
    // process 4321 gets the display ":corvane-tests-4321".
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Windows are found by title on their display, and test programs running side by side
    // use the same titles: off screen, each test program is a display of its own.
    if (const char* qpa = std::getenv("QT_QPA_PLATFORM");
        qpa != nullptr && std::string(qpa) == "offscreen") {
        ::setenv("DISPLAY", (":corvane-tests-" + std::to_string(::getpid())).c_str(), 1);
    }
    // Qt's own runtime files, when the user has no runtime directory.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        // Static because the exit handler needs it too. It is built before the handler is
        // registered, so it is destroyed only after the handler has run. mkdtemp writes the final
        // name over the X's in place.
        static std::string runtime =
            (std::filesystem::temp_directory_path() / "corvane-tests-XXXXXX").string();
        if (::mkdtemp(runtime.data()) != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            std::atexit([] {
                // With an error code, a directory that cannot be removed does not throw during
                // exit.
                std::error_code ignored;
                std::filesystem::remove_all(runtime, ignored);
            });
        }
    }
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "corvane-tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);  // lives as long as the test program
    // Otherwise Qt would ask the application to quit whenever a test closes its last window.
    app->setQuitOnLastWindowClosed(false);
}

void ProcessEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // The body runs once even for 0 ms. Later passes get only the time left: with 50 asked and 20
    // gone, at most 30.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        std::max(0, milliseconds - int(clock.elapsed())));
        // processEvents called outside a running event loop leaves deleteLater objects alive, so
        // their deletion is delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < milliseconds);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition comes before the clock: one that already holds returns true without handling
    // an event, even with a timeout of 0. Passes are limited to 10 ms so that it is asked often.
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

MessageBoxScript::MessageBoxScript() {
    detail::Push<detail::BoxState>(std::make_unique<detail::BoxState>());
}
MessageBoxScript::~MessageBoxScript() {
    Stack<detail::BoxState>().pop_back();
}
void MessageBoxScript::QueueAnswer(int answer) {
    // The state is looked up on the stack, not held in the object: while an inner script lives, an
    // answer queued through the outer one goes to the inner. The other Push-based seams work the
    // same way.
    Top<detail::BoxState>()->answers.push_back(answer);
}
void MessageBoxScript::QueueWhileOpen(std::function<void()> action) {
    Top<detail::BoxState>()->whileOpen.push_back(std::move(action));
}
const std::vector<MessageBoxRecord>& MessageBoxScript::Shown() const {
    return Top<detail::BoxState>()->shown;
}

BeepRecorder::BeepRecorder() {
    detail::Push<detail::BeepState>(std::make_unique<detail::BeepState>());
}
BeepRecorder::~BeepRecorder() {
    Stack<detail::BeepState>().pop_back();
}
const std::vector<UINT>& BeepRecorder::Beeps() const {
    return Top<detail::BeepState>()->beeps;
}

AnnouncementRecorder::AnnouncementRecorder() {
    detail::Push<detail::AnnouncementState>(std::make_unique<detail::AnnouncementState>());
}
AnnouncementRecorder::~AnnouncementRecorder() {
    Stack<detail::AnnouncementState>().pop_back();
}
const std::vector<std::string>& AnnouncementRecorder::Announced() const {
    return Top<detail::AnnouncementState>()->texts;
}

NotificationArea::NotificationArea(bool present) : before_(detail::notificationAreaOverride) {
    detail::notificationAreaOverride = present;
}
NotificationArea::~NotificationArea() {
    // Restores what was there before, including "not set", so these objects nest without a stack.
    detail::notificationAreaOverride = before_;
}

ReportedVersion::ReportedVersion(DWORD major, DWORD minor, DWORD build) {
    detail::Push<detail::VersionState>(
        std::make_unique<detail::VersionState>(detail::VersionState{major, minor, build}));
}
ReportedVersion::~ReportedVersion() {
    Stack<detail::VersionState>().pop_back();
}
void ReportedVersion::FailExtendedQuery() {
    // Acts from the next query on and lasts as long as the seam; nothing clears it.
    Top<detail::VersionState>()->extendedFails = true;
}
void ReportedVersion::FailBasicQuery() {
    Top<detail::VersionState>()->basicFails = true;
}

ManualTimers::ManualTimers() {
    detail::Push<detail::TimerState>(std::make_unique<detail::TimerState>());
}
ManualTimers::~ManualTimers() {
    Stack<detail::TimerState>().pop_back();
}

RunningTimers::RunningTimers() {
    // The null hides the ManualTimers below, so TimersAreManual returns false until the destructor
    // pops it.
    detail::Push<detail::TimerState>(nullptr);
}
RunningTimers::~RunningTimers() {
    Stack<detail::TimerState>().pop_back();
}

int FireWorkers() {
    return detail::FireManualWorkers();
}

std::vector<std::chrono::milliseconds> WorkerPeriods() {
    return detail::ManualWorkerPeriods();
}

bool FireTimer(CWnd& window, UINT_PTR id) {
    detail::WindowState* state = detail::StateOf(&window);
    // Only the window's own table is asked, not TimersAreManual, so this also ticks a timer that
    // is running by itself.
    if (state == nullptr || state->timers.count(id) == 0) {
        return false;
    }
    // `state` is not used after this, as the handler may destroy the window.
    detail::WindowState::Send(state, WM_TIMER, id, 0);
    return true;
}

std::optional<UINT> TimerInterval(const CWnd& window, UINT_PTR id) {
    detail::WindowState* state = detail::StateOf(&window);
    if (state == nullptr) {
        return std::nullopt;
    }
    auto it = state->timers.find(id);
    if (it == state->timers.end()) {
        return std::nullopt;
    }
    return static_cast<UINT>(it->second->interval());
}

ModalDialogScript::ModalDialogScript() {
    detail::Push<detail::ModalState>(std::make_unique<detail::ModalState>());
}
ModalDialogScript::~ModalDialogScript() {
    Stack<detail::ModalState>().pop_back();
}
void ModalDialogScript::QueueAction(std::function<void(CWnd&)> action) {
    Top<detail::ModalState>()->actions.push_back(std::move(action));
}
int ModalDialogScript::Count() const {
    return Top<detail::ModalState>()->count;
}

MenuScript::MenuScript() {
    detail::Push<detail::MenuState>(std::make_unique<detail::MenuState>());
}
MenuScript::~MenuScript() {
    Stack<detail::MenuState>().pop_back();
}
void MenuScript::QueueChoice(UINT command) {
    // A queued 0 holds a place: 0 and then 7 dismisses the first menu and chooses 7 in the second.
    Top<detail::MenuState>()->choices.push_back(command);
}
const std::vector<ShownMenu>& MenuScript::Shown() const {
    return Top<detail::MenuState>()->shown;
}

std::vector<TrayIconRecord> TrayIcons() {
    std::vector<TrayIconRecord> records;
    for (const auto& entry : detail::Tray()) {
        // These are copies, so a test must ask again after a change. `tip` comes from the entry,
        // the last field from the Qt icon, which may be missing.
        records.push_back(
            {entry->owner, entry->id, entry->callbackMessage, detail::IconId(entry->icon),
             entry->tip,
             entry->qt == nullptr ? std::string() : detail::FromQ(entry->qt->toolTip())});
    }
    return records;
}

bool ClickTrayIcon(UINT id, TrayClick click) {
    for (const auto& entry : detail::Tray()) {
        // The owner is not compared: if two windows use the same id, the first entry gets the
        // click.
        if (entry->id != id) {
            continue;
        }
        const auto reason = click == TrayClick::Left    ? QSystemTrayIcon::Trigger
                            : click == TrayClick::Right ? QSystemTrayIcon::Context
                                                        : QSystemTrayIcon::DoubleClick;
        if (entry->qt != nullptr) {
            emit entry->qt->activated(reason);  // the path a desktop click takes
        } else {
            detail::DeliverTrayClick(entry->owner, entry->id, reason);
        }
        // `entry` is not read after the click, whose handler may have removed the icon.
        return true;
    }
    return false;
}

UINT IconResourceId(HICON icon) {
    return detail::IconId(icon);
}

bool WaitCursorShown() {
    // Qt keeps override cursors on a stack and returns the top one, or null for none; a wait
    // cursor covered by another does not count.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

Image GrabWindow(CWnd& window) {
    QWidget* widget = detail::WidgetOf(&window);
    if (widget == nullptr) {
        // The empty image has no pixels, so check its size before calling At.
        return {};
    }
    // A widget that was never shown may not have its final style and font yet.
    widget->ensurePolished();
    // The fixed format makes each pixel one 32-bit QRgb, which the cast of the scan line below
    // relies on.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Image result;
    result.width = image.width();
    result.height = image.height();
    result.pixels.reserve(static_cast<size_t>(image.width() * image.height()));
    // The order must match Image::At: in an image 100 wide, the pixel at x 3, y 2 is number 203.
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // QRgb has red above blue, COLORREF has it in the lowest byte: 0xFFCC8844 becomes
            // 0x004488CC.
            result.pixels.push_back(RGB(static_cast<BYTE>(qRed(line[x])),
                                        static_cast<BYTE>(qGreen(line[x])),
                                        static_cast<BYTE>(qBlue(line[x]))));
        }
    }
    return result;
}

namespace {

std::vector<QPalette::ColorRole> RolesOf(int index) {
    switch (index) {
        case COLOR_BTNFACE:
            return {QPalette::Window, QPalette::Button};
        case COLOR_BTNSHADOW:
            return {QPalette::Dark};
        case COLOR_WINDOW:
            return {QPalette::Base};
        case COLOR_WINDOWTEXT:
            return {QPalette::Text, QPalette::WindowText};
        case COLOR_BTNTEXT:
            return {QPalette::ButtonText};
        case COLOR_BTNHIGHLIGHT:
            return {QPalette::Light};
        default:
            // No roles: SetSystemColor then puts the same palette back and the colour stays as it
            // was.
            return {};
    }
}

void SetSystemColor(int index, COLORREF color) {
    // Starts from the current palette, so colours changed by other live SystemColor objects are
    // kept.
    QPalette palette = QApplication::palette();
    for (QPalette::ColorRole role : RolesOf(index)) {
        // Set for all three groups, so inactive and disabled widgets show the colour too.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, role, detail::ToQColor(color));
        }
    }
    QApplication::setPalette(palette);
}

}  // namespace

// The old colour is read in the initialiser, before the body changes the palette. Two objects for
// the same index must end in reverse order, or the wrong colour is left behind.
SystemColor::SystemColor(int index, COLORREF color) : index_(index), previous_(GetSysColor(index)) {
    SetSystemColor(index, color);
}

SystemColor::~SystemColor() {
    SetSystemColor(index_, previous_);
}

HiddenDrawnText::HiddenDrawnText() {
    // Use one at a time: this is a plain flag, and the destructor sets it to false whatever it was
    // before.
    detail::drawTextHidden = true;
}

HiddenDrawnText::~HiddenDrawnText() {
    detail::drawTextHidden = false;
}

}  // namespace platform::testing

namespace platform::testing {

QWidget* WidgetOf(const CWnd& window) {
    return detail::WidgetOf(&window);
}

QWidget* ControlWidget(const CWnd& dialog, int controlId) {
    detail::WindowState* state = detail::StateOf(&dialog);
    // Null when the dialog has no window state or no control with this id.
    detail::WindowState* control = state == nullptr ? nullptr : state->Control(controlId);
    return control == nullptr ? nullptr : control->widget.data();
}

}  // namespace platform::testing
