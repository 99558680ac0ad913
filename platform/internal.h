#pragma once

// Inside the window layer: how CWnd objects, windows and Qt widgets hang together. Not for
// code above platform/.
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/wnd.h"

class QTimer;
class CDialog;
class QPaintEvent;

namespace platform::detail {

class InstanceListener;

// What a CWnd object carries whether or not it has a window: its message map.
struct WndData {
    WindowState* window = nullptr;  // the window the object stands for, if any
    bool ownsWindow = false;        // made by this object (dialog, popup), not attached
    std::map<std::pair<int, UINT>, std::function<void()>> notifyHandlers;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> messageHandlers;
    std::set<UINT> acceptedFromOtherPrograms;  // all that the instance channel delivers
    bool baseHandlerRan = false;               // set by the base OnPaint / OnChar: do the default

    static WndData& Of(CWnd& wnd) { return *wnd.d_; }
    static const WndData& Of(const CWnd& wnd) { return *wnd.d_; }
    static bool HasNotifyHandler(const CWnd& wnd, int id, UINT code) {
        return wnd.d_->notifyHandlers.count({id, code}) != 0;
    }
};

// One window: a dialog, a hidden popup or a template control.
struct WindowState {
    WindowState();
    ~WindowState();
    QPointer<QWidget> widget;
    CWnd* object = nullptr;                  // the object that answers for the window now
    std::unique_ptr<CWnd> defaultObject;     // a control's stand-in until one is attached
    WindowState* parent = nullptr;           // a control's dialog; a child dialog's parent
    std::vector<WindowState*> childDialogs;  // pages living inside this window
    std::vector<std::unique_ptr<WindowState>> controls;  // owned, template order
    const ControlTemplate* control = nullptr;            // for controls
    const DialogTemplate* dialog = nullptr;              // for dialogs
    int avgCharWidth = 0, charHeight = 0;                // dialog-unit base of a dialog
    UINT_PTR handle = 0;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> timers;
    std::unique_ptr<InstanceListener> listener;
    std::unique_ptr<CFont> fontWrapper;  // what GetFont hands out
    bool isControl() const { return control != nullptr; }
    int id() const { return control ? control->id : 0; }

    // Creation and destruction. Destroy detaches every object, closes the listener, stops
    // the timers and hands the widget to Qt for deletion once control returns to the loop
    // (a handler may destroy the window whose event it is answering).
    static WindowState* CreateTopLevel(CWnd& owner, const char* title);
    static WindowState* CreateDialog(CDialog& owner, const DialogTemplate& tpl, WindowState* parent,
                                     bool modal);
    static void Destroy(WindowState* state);
    static void Attach(WindowState* control, CWnd& object);

    // Calls into CWnd's protected virtuals.
    static LRESULT Send(WindowState* target, UINT message, WPARAM wParam, LPARAM lParam);
    static void Notify(WindowState* control, UINT code);           // to the control's dialog
    static bool RunPaint(WindowState* state, QPaintEvent* event);  // true: painted
    static bool RunChar(WindowState* edit, UINT ch, UINT repeat);  // true: default wanted
    static BOOL RunInitDialog(CDialog& dialog);

    void StartListening();  // for a top-level window with a title
    void FindControl(int id, WindowState** out) const;
    WindowState* Control(int id) const;
};

// Texts are 8-bit strings: UTF-8, and any other bytes carried through unchanged
// (text.cpp).
QString ToQ(const std::string& text);
QString ToQ(const char* text);
std::string FromQ(const QString& text);

// The window behind an object, and the object behind a widget.
WindowState* StateOf(const CWnd* wnd);
WindowState* StateOf(const QObject* widget);
QWidget* WidgetOf(const CWnd* wnd);

// The widget of a dialog or hidden window: Enter, Esc and the close box become commands.
QWidget* CreateWindowWidget(QWidget* parent, Qt::WindowFlags flags, WindowState* state);
// Sends paints to OnPaint and typed characters to an edit's OnChar; one for all widgets.
QObject* WindowEventFilter();
void SetState(QWidget* widget, WindowState* state);

// Handles: numbers mapped to live windows, or to titles found by FindWindowA.
HWND RegisterHandle(WindowState* state);
void UnregisterHandle(HWND handle);
WindowState* WindowFromHandle(HWND handle);
HWND HandleForTitle(const std::string& title);
bool TitleFromHandle(HWND handle, std::string* title);
void DeliverPosted(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// Controls (controls.cpp).
QWidget* CreateControlWidget(const ControlTemplate& tpl, QWidget* parent, WindowState* state);
std::unique_ptr<CWnd> CreateDefaultObject(ControlKind kind);
void SetWidgetText(WindowState* state, const std::string& text);
std::string WidgetText(const WindowState* state);
// Keeps the widget, its parts and popups in `font` whatever a style's polish or a theme sets.
void KeepFont(QWidget* widget, const QFont& font);

// Fonts and drawing (dc.cpp).
QString MapFaceName(const std::string& face);
QFont TemplateFont(const DialogTemplate& tpl);
QFont DialogFont();  // the templates' own font, also for message boxes and menus
QFont FontOf(const CFont& font);
void SetFontOf(CFont& font, const QFont& qfont);
QColor ToQColor(COLORREF color);
COLORREF ToColorRef(const QColor& color);
// The paint being run for a widget (CPaintDC reads it), innermost last.
struct PaintInProgress {
    QWidget* widget;
    QRect rect;
};
std::vector<PaintInProgress>& PaintsInProgress();

// Shell (shell.cpp).
QIcon IconFor(HICON icon);
void RemoveAllTrayIcons();
int ShowMessageBox(QWidget* owner, const char* text, const char* caption, UINT type);

// The notification area's icons (shell.cpp), also for the test library's view of them.
struct TrayEntry {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::string tip;
    QSystemTrayIcon* qt = nullptr;
};
std::vector<std::unique_ptr<TrayEntry>>& Tray();  // in order of adding
UINT IconId(HICON icon);                          // the resource id; 0 for none
// A click as the desktop reports it, delivered to the owner as the mouse messages a click is
// made of (what a QSystemTrayIcon's activation does).
void DeliverTrayClick(HWND owner, UINT id, QSystemTrayIcon::ActivationReason reason);

// Hooks for the seams of the test library (testing.cpp), which sets them when a test makes
// its first script, recorder or override. The program never sets them: each hook is asked
// only when set, and a set hook declines while no test object of its kind lives.
struct TestHooks {
    bool (*timersAreManual)() = nullptr;
    void (*runModalScript)(CDialog& dialog) = nullptr;  // once the modal run has started
    std::optional<int> (*answerMessageBox)(const char* text, const char* caption,
                                           UINT type) = nullptr;
    bool (*interceptBeep)(UINT type) = nullptr;  // true: the beep is taken, not sounded
    std::optional<UINT> (*chooseFromMenu)(
        HWND owner, POINT at, const std::vector<std::pair<UINT, std::string>>& items) = nullptr;
    // May change the version reported, or fail the query of the record size asked.
    void (*overrideVersion)(DWORD* major, DWORD* minor, DWORD* build, bool extended,
                            bool* fails) = nullptr;
    void (*hearAnnouncement)(const std::string& text) = nullptr;  // told to screen readers
};
inline TestHooks testHooks;
// For the test library's FireWorkers and WorkerPeriods (periodic_worker.cpp).
int FireManualWorkers();
std::vector<std::chrono::milliseconds> ManualWorkerPeriods();
// Set by tests: the desktop has a notification area or has none, instead of asking it.
inline std::optional<bool> notificationAreaOverride;

// A modal run (dialog, message box, pop-up menu) while its loop runs; `end` ends it as
// cancelled. EndModalRuns (dialog.h) calls the `end` of every open one.
class ModalRun {
public:
    explicit ModalRun(std::function<void()> end);
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;
    static std::vector<ModalRun*>& Open();  // innermost last
    void End() const { end_(); }

private:
    std::function<void()> end_;
};
// The answer of a message box of `type` closed with Esc.
int EscapeAnswer(UINT type);

// The whole layer, for the end of a program run: destroys every window still open and
// removes the tray icons, while Qt still exists.
void ShutdownWindows();
bool& MainLoopRunning();

}  // namespace platform::detail
