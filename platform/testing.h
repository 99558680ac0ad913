#pragma once

// Seams for tests, set only by tests. Each override is an object: it takes effect when made
// and ends when destroyed. The virtual Sleep is in platform/system.h; input that drives
// controls like a user is in platform/testing_input.h.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wnd.h"

namespace platform::testing {

// Creates the Qt application for widget tests if there is none: the "offscreen" platform
// unless QT_QPA_PLATFORM says otherwise, and no D-Bus session.
void EnsureApplication();
// Handles pending events; with a time, also runs timers and sockets for that long.
void ProcessEvents(int milliseconds = 0);
// Handles events until `condition` holds or the time is up; returns the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// ---- message boxes and beeps ----------------------------------------------------------------

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type;
    int answer;
};

// While it lives, message boxes are not shown: each takes the next queued answer, or its
// first button (IDOK, IDYES) when none is queued, and is logged.
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;
    void QueueAnswer(int answer);
    // The next box stays open while `action` runs (the program may answer a message in the
    // meantime). If the action ends the modal runs (platform::EndModalRuns), the box answers
    // with its Esc button; otherwise as above.
    void QueueWhileOpen(std::function<void()> action);
    const std::vector<MessageBoxRecord>& Shown() const;
};

// While it lives, beeps are silent and recorded with their type.
class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;
    const std::vector<UINT>& Beeps() const;
    int Count() const { return static_cast<int>(Beeps().size()); }
};

// While it lives, what the program tells screen readers beside the focus (a status line's
// change) is recorded, in order.
class AnnouncementRecorder {
public:
    AnnouncementRecorder();
    ~AnnouncementRecorder();
    AnnouncementRecorder(const AnnouncementRecorder&) = delete;
    AnnouncementRecorder& operator=(const AnnouncementRecorder&) = delete;
    const std::vector<std::string>& Announced() const;
};

// ---- the desktop -----------------------------------------------------------------------------

// While it lives, the desktop has a notification area or has none (EnsureApplication makes
// one present for every test).
class NotificationArea {
public:
    explicit NotificationArea(bool present);
    ~NotificationArea();
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;

private:
    std::optional<bool> before_;
};

// ---- the OS version -----------------------------------------------------------------------

// While it lives, GetVersionExA reports this version (5.1 is Windows XP); either record
// size can be made to fail.
class ReportedVersion {
public:
    ReportedVersion(DWORD major, DWORD minor, DWORD build = 2600);
    ~ReportedVersion();
    ReportedVersion(const ReportedVersion&) = delete;
    ReportedVersion& operator=(const ReportedVersion&) = delete;
    void FailExtendedQuery();  // the 156-byte record
    void FailBasicQuery();     // the 148-byte record
};

// ---- timers ----------------------------------------------------------------------------

// While it lives, window timers never fire by themselves; FireTimer fires them.
class ManualTimers {
public:
    ManualTimers();
    ~ManualTimers();
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;
};

// While it lives, inside a ManualTimers, timers fire by themselves again.
class RunningTimers {
public:
    RunningTimers();
    ~RunningTimers();
    RunningTimers(const RunningTimers&) = delete;
    RunningTimers& operator=(const RunningTimers&) = delete;
};

// One tick of timer `id` of `window`, through its WindowProc; false if it is not running.
bool FireTimer(CWnd& window, UINT_PTR id);
// The interval of a running timer, or nothing.
std::optional<UINT> TimerInterval(const CWnd& window, UINT_PTR id);
// One period of every PeriodicWorker started under ManualTimers: its work, and its
// delivery when the work asks for one; returns how many deliveries ran. The periods of
// those that run.
int FireWorkers();
std::vector<std::chrono::milliseconds> WorkerPeriods();

// ---- modal dialogs ----------------------------------------------------------------------

// While it lives, DoModal does not wait for a user: once the dialog is shown, the next
// queued action runs inside the modal run (to drive the dialog and end it, for example by
// clicking OK). A dialog the action leaves open, or one with no action queued, is
// cancelled as if Esc were pressed.
class ModalDialogScript {
public:
    ModalDialogScript();
    ~ModalDialogScript();
    ModalDialogScript(const ModalDialogScript&) = delete;
    ModalDialogScript& operator=(const ModalDialogScript&) = delete;
    void QueueAction(std::function<void(CWnd& dialog)> action);
    int Count() const;  // modal runs so far
};

// ---- the notification area and menus ------------------------------------------------------

struct TrayIconRecord {
    HWND owner;
    UINT id;
    UINT callbackMessage;
    UINT iconResourceId;  // 0 without an icon
    std::string tip;
    std::string shownTip;  // the tooltip the desktop is given; empty without an application
};
std::vector<TrayIconRecord> TrayIcons();  // the icons shown now, in order of adding

enum class TrayClick { Left, Right, Double };
// Clicks the shown icon `id` the way the desktop reports it; false if it is not shown.
bool ClickTrayIcon(UINT id, TrayClick click);

struct ShownMenu {
    HWND owner;
    POINT at;
    std::vector<std::pair<UINT, std::string>> items;  // command and text, top to bottom
};

// While it lives, TrackPopupMenu shows nothing: it logs the menu and chooses the next
// queued command (0 or none queued: the menu is dismissed).
class MenuScript {
public:
    MenuScript();
    ~MenuScript();
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;
    void QueueChoice(UINT command);
    const std::vector<ShownMenu>& Shown() const;
};

// The icon resource a handle was loaded from; 0 for null or unknown handles.
UINT IconResourceId(HICON icon);

bool WaitCursorShown();

// ---- what a window looks like --------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // row by row
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
// Paints the window (also a hidden one) through its normal paint path, OnPaint included.
Image GrabWindow(CWnd& window);

// While it lives, the desktop palette has `color` for a system colour (COLOR_BTNFACE,
// COLOR_BTNSHADOW, ...): GetSysColor and the windows follow it, like a scheme change.
class SystemColor {
public:
    SystemColor(int index, COLORREF color);
    ~SystemColor();
    SystemColor(const SystemColor&) = delete;
    SystemColor& operator=(const SystemColor&) = delete;

private:
    int index_;
    COLORREF previous_;
};

// While it lives, texts that controls draw themselves (CDC::DrawText) leave no ink but keep
// their opaque background: a picture of what lies behind them.
class HiddenDrawnText {
public:
    HiddenDrawnText();
    ~HiddenDrawnText();
    HiddenDrawnText(const HiddenDrawnText&) = delete;
    HiddenDrawnText& operator=(const HiddenDrawnText&) = delete;
};

}  // namespace platform::testing
