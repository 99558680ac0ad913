/*
 * Puts Windows-style window objects on top of Qt widgets. A WindowState links a widget, which
 * carries the state's address as a property, a CWnd, which holds it in its WndData, and a number
 * in the handle map. Qt events enter through WindowWidget and EventFilter, become messages or
 * direct calls to OnPaint and OnChar, and messages reach the handler maps in CWnd::WindowProc.
 * Calls on a CWnd go the other way, to the widget. A handler may destroy its own window, so a
 * state pointer must be looked up again after a handler has run, and WindowState::Destroy must
 * undo the links in its given order.
 */
#include "platform/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <mutex>

#include "platform/accessibility.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/instance_channel.h"
#include "platform/internal.h"
#include "platform/shell.h"

namespace platform::detail {
namespace {

// The widget property that holds the WindowState's address as a number; SetState writes it and
// StateOf reads it.
constexpr const char* kStateProperty = "corvane.state";

// ---- handles ----------------------------------------------------------------------------

struct HandleEntry {
    // When this is null the entry is a title entry, and the lookups tell the two kinds apart by
    // that alone.
    WindowState* state = nullptr;  // a window of this program
    std::string title;             // or a title found by FindWindowA
};

// Guards the handle map and the counter in NextHandle. It is not recursive, so code that holds it
// must not call a function that locks it again, such as WindowState::Destroy.
std::mutex& HandleMutex() {
    static std::mutex mutex;
    return mutex;
}
// Never destroyed: static window objects (the pages) look their handles up in their own
// destructors, which may run after this map's would.
std::map<UINT_PTR, HandleEntry>& Handles() {
    static auto* handles = new std::map<UINT_PTR, HandleEntry>;
    return *handles;
}
UINT_PTR NextHandle() {
    // The first handle is 0x104, the next 0x108. Numbers are not handed out again, so an old
    // handle does not turn into a newer window. Call this with HandleMutex held.
    static UINT_PTR next = 0x100;
    return next += 4;
}

// ---- widgets ----------------------------------------------------------------------------

class WindowWidget : public QWidget {
public:
    WindowWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        WindowState* state = StateOf(this);
        const int key = event->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Only a plain Enter or Esc is taken. The Enter of the numeric keypad carries
        // KeypadModifier, which is masked out, while Ctrl+Enter goes on to Qt.
        if (state == nullptr || state->dialog == nullptr || (!enter && key != Qt::Key_Escape) ||
            (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        // An accepted key stops here; otherwise Qt would offer it to the parent widget, and a
        // dialog around this one could act on it too.
        event->accept();
        if (enter) {
            // A focused push button of this dialog is what Enter presses.
            auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            // The focused button may belong to another dialog or have no state at all, so its
            // parent must be exactly this dialog.
            WindowState* focused = button != nullptr ? StateOf(button) : nullptr;
            if (focused != nullptr && focused->parent == state &&
                (focused->control->kind == ControlKind::PushButton ||
                 focused->control->kind == ControlKind::DefPushButton)) {
                // The click sends the button's own notification, and returning here keeps IDOK
                // from being sent as well.
                button->click();
                return;
            }
        }
        // No control is behind this command, so lParam is 0. OnCommand handlers for IDOK and
        // IDCANCEL are found by this same id and BN_CLICKED.
        WindowState::Send(state, WM_COMMAND, MAKEWPARAM(enter ? IDOK : IDCANCEL, BN_CLICKED), 0);
    }

    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps Qt from hiding the widget on its own. What happens is up to
        // WM_CLOSE: without a handler DefWindowProc destroys the window, and with one it may stay
        // open.
        event->ignore();
        if (WindowState* state = StateOf(this)) {
            WindowState::Send(state, WM_CLOSE, 0, 0);
        }
    }
};

// Character codes as an edit would receive them; 0 for keys that make no character, and
// for Enter, Esc and Tab, which the dialog takes before an edit sees them.
UINT CharacterOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Backspace) {
        return 8;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
        key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        return 0;
    }
    if ((event.modifiers() & Qt::ControlModifier) != 0) {
        // Ctrl with a letter makes a control code, as Ctrl+A gives 1 and Ctrl+V gives 22; other
        // Ctrl combinations make no character.
        return key >= Qt::Key_A && key <= Qt::Key_Z ? static_cast<UINT>(key - Qt::Key_A + 1) : 0;
    }
    const QString text = event.text();
    if (text.isEmpty() || !text[0].isPrint()) {
        return 0;
    }
    // This code serves only OnChar's decision; the text that lands in the edit is taken by Qt from
    // the event itself.
    const QByteArray local = text.left(1).toLocal8Bit();
    return local.isEmpty() ? 0 : static_cast<unsigned char>(local[0]);
}

// One object watches the widgets of this layer. Returning true keeps an event from its widget, and
// returning false lets Qt handle it as usual.
class EventFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            WindowState* state = StateOf(watched);
            // A widget whose window was destroyed stays until its deferred deletion and has no
            // state by then; Qt alone deals with it.
            if (state == nullptr) {
                return false;
            }
            if (state->isControl() && state->control->kind == ControlKind::Slider) {
                WindowState::Notify(state, NM_CUSTOMDRAW);
                state = StateOf(watched);  // the handler may have ended the window
                if (state == nullptr) {
                    return false;
                }
            }
            // True means that the object's OnPaint did the whole painting, so Qt's own drawing is
            // left out.
            return WindowState::RunPaint(state, static_cast<QPaintEvent*>(event));
        }
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            // A dialog hears when it comes into view or goes out of it, also because its
            // parent was shown or hidden.
            WindowState* state = StateOf(watched);
            if (state != nullptr && !state->isControl()) {
                WindowState::Send(state, WM_SHOWWINDOW, event->type() == QEvent::Show, 0);
                state = StateOf(watched);  // the handler may have ended the window
                if (state != nullptr && event->type() == QEvent::Show) {
                    DialogShown(state);
                }
            }
            // Showing and hiding are only reported; the message's result cannot stop them.
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            WindowState* state = StateOf(watched);
            if (state == nullptr || !state->isControl() ||
                state->control->kind != ControlKind::Edit) {
                return false;
            }
            const auto* key = static_cast<QKeyEvent*>(event);
            const UINT ch = CharacterOf(*key);
            // Arrow keys and the like never reach OnChar; the edit handles them directly.
            if (ch == 0) {
                return false;
            }
            // RunChar tells whether the edit may have the character, and the filter swallows it
            // when the answer is no.
            return !WindowState::RunChar(state, ch, static_cast<UINT>(std::max(1, key->count())));
        }
        return false;
    }
};

}  // namespace

QObject* WindowEventFilter() {
    static EventFilter* filter = new EventFilter;  // lives as long as the program
    return filter;
}

// A null state cuts the widget off, so later events on it no longer reach the window object.
void SetState(QWidget* widget, WindowState* state) {
    widget->setProperty(kStateProperty, QVariant::fromValue(reinterpret_cast<quintptr>(state)));
}

QWidget* CreateWindowWidget(QWidget* parent, Qt::WindowFlags flags, WindowState* state) {
    InstallAccessibleFactory();  // a control's accessible may be made while it is made
    auto* widget = new WindowWidget(parent, flags);
    // The state is set before the filter is installed, so the filter's first event already finds
    // it.
    SetState(widget, state);
    widget->installEventFilter(WindowEventFilter());
    return widget;
}

WindowState* StateOf(const CWnd* wnd) {
    return wnd == nullptr ? nullptr : WndData::Of(*wnd).window;
}

WindowState* StateOf(const QObject* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    // A widget without the property gives 0 and so a null state, which is how widgets foreign to
    // this layer are recognised.
    return reinterpret_cast<WindowState*>(widget->property(kStateProperty).value<quintptr>());
}

QWidget* WidgetOf(const CWnd* wnd) {
    WindowState* state = StateOf(wnd);
    return state == nullptr ? nullptr : state->widget.data();
}

// The number goes into both the map and the state, so that the lookup works in both directions.
HWND RegisterHandle(WindowState* state) {
    std::lock_guard lock(HandleMutex());
    const UINT_PTR handle = NextHandle();
    Handles()[handle].state = state;
    state->handle = handle;
    return reinterpret_cast<HWND>(handle);
}

void UnregisterHandle(HWND handle) {
    std::lock_guard lock(HandleMutex());
    Handles().erase(reinterpret_cast<UINT_PTR>(handle));
}

WindowState* WindowFromHandle(HWND handle) {
    std::lock_guard lock(HandleMutex());
    auto it = Handles().find(reinterpret_cast<UINT_PTR>(handle));
    // Title entries have a null state, so their handles give the same null as unknown ones.
    return it == Handles().end() ? nullptr : it->second.state;
}

HWND HandleForTitle(const std::string& title) {
    std::lock_guard lock(HandleMutex());
    // A title seen before gets its old handle back, so asking twice for the same title gives equal
    // handles.
    for (const auto& [handle, entry] : Handles()) {
        if (entry.state == nullptr && entry.title == title) {
            return reinterpret_cast<HWND>(handle);
        }
    }
    const UINT_PTR handle = NextHandle();
    Handles()[handle].title = title;
    return reinterpret_cast<HWND>(handle);
}

bool TitleFromHandle(HWND handle, std::string* title) {
    std::lock_guard lock(HandleMutex());
    auto it = Handles().find(reinterpret_cast<UINT_PTR>(handle));
    // A handle of this program's own windows is refused as well, and `title` then keeps its old
    // value.
    if (it == Handles().end() || it->second.state != nullptr) {
        return false;
    }
    *title = it->second.title;
    return true;
}

void DeliverPosted(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle is looked up at delivery, so a message for a window that has ended in the
    // meantime is dropped.
    if (WindowState* state = WindowFromHandle(handle)) {
        WindowState::Send(state, message, wParam, lParam);
    }
}

bool& MainLoopRunning() {
    static bool running = false;
    return running;
}

// ---- WindowState ------------------------------------------------------------------------

WindowState::WindowState() = default;
WindowState::~WindowState() = default;

// The new state belongs to nobody but itself until Destroy deletes it; ownsWindow makes the
// owner's destructor call that. The handle must be registered before StartListening, which passes
// it to the listener.
WindowState* WindowState::CreateTopLevel(CWnd& owner, const char* title) {
    auto* state = new WindowState;
    state->object = &owner;
    state->widget = CreateWindowWidget(nullptr, Qt::Window, state);
    state->widget->setWindowTitle(ToQ(title));
    state->widget->resize(0, 0);
    RegisterHandle(state);
    WndData& data = WndData::Of(owner);
    data.window = state;
    data.ownsWindow = true;
    state->StartListening();
    return state;
}

void WindowState::StartListening() {
    // The old listener goes first, so a window never has two, and a window that lost its title or
    // is not top-level ends up with none.
    listener.reset();
    if (widget == nullptr || !widget->isWindow() || widget->windowTitle().isEmpty()) {
        return;
    }
    listener = std::make_unique<InstanceListener>(reinterpret_cast<HWND>(handle),
                                                  FromQ(widget->windowTitle()));
}

namespace {

// Cuts a control loose from its objects, its handle and its widget while its dialog is being
// destroyed. Both the attached and the default object lose their link, because either may be asked
// for its window later. The state itself is freed along with the dialog's.
void ForgetControl(WindowState* control) {
    if (control->object != nullptr) {
        WndData::Of(*control->object).window = nullptr;
    }
    if (control->defaultObject != nullptr) {
        WndData::Of(*control->defaultObject).window = nullptr;
    }
    control->object = nullptr;
    UnregisterHandle(reinterpret_cast<HWND>(control->handle));
    if (control->widget != nullptr) {
        SetState(control->widget, nullptr);
    }
}

}  // namespace

void WindowState::Destroy(WindowState* state) {
    if (state == nullptr) {
        return;
    }
    // Each page removes itself from childDialogs as it is destroyed, so the loop needs a copy of
    // the list.
    const std::vector<WindowState*> pages = state->childDialogs;
    for (WindowState* page : pages) {
        Destroy(page);
    }
    // Only dialogs stand in the parent's childDialogs; controls are kept in its `controls` list.
    if (state->parent != nullptr && !state->isControl()) {
        auto& siblings = state->parent->childDialogs;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), state), siblings.end());
    }
    for (auto& [id, timer] : state->timers) {
        // Stopping prevents further ticks in the time before the deferred deletion.
        timer->stop();
        timer.release()->deleteLater();  // it may be the timer whose tick is running
    }
    state->timers.clear();
    state->listener.reset();
    for (auto& control : state->controls) {
        ForgetControl(control.get());
    }
    // From here on the handle is unknown, so messages still queued for it go nowhere.
    UnregisterHandle(reinterpret_cast<HWND>(state->handle));

    CWnd* owner = state->object;
    if (owner != nullptr) {
        // The owner object outlives its window here; with the link cleared, its methods behave as
        // for a window that was never created and its destructor does not come back to Destroy.
        WndData::Of(*owner).window = nullptr;
        WndData::Of(*owner).ownsWindow = false;
    }
    if (state->widget != nullptr) {
        DialogClosing(state);
        // The state is cleared before hide(), so the hide event finds none and no WM_SHOWWINDOW
        // reaches an object that is being taken apart. The widget is deleted later because this
        // may run inside one of its own events.
        SetState(state->widget, nullptr);
        state->widget->hide();
        state->widget->deleteLater();
    }
    const bool wasMain = owner != nullptr && AfxGetMainWnd() == owner;
    // When ~CWnd leads here the derived part is already gone, so the cast gives null and EndDialog
    // is not called.
    if (auto* dialog = dynamic_cast<CDialog*>(owner); dialog != nullptr) {
        dialog->EndDialog(IDCANCEL);  // ends a modal run that is still going
    }
    delete state;
    // The program ends with its main window, but only a running loop can be told to exit.
    if (wasMain && MainLoopRunning()) {
        QCoreApplication::exit(0);
    }
}

// Puts `object` in charge of a control in place of the present one. Nothing happens if it already
// has this or another window, so one object never serves two.
void WindowState::Attach(WindowState* control, CWnd& object) {
    if (control->object == &object || StateOf(&object) != nullptr) {
        return;
    }
    // An object attached earlier loses its window. The default object keeps its link, since the
    // control returns to it when the attached object goes.
    if (control->object != nullptr && control->object != control->defaultObject.get()) {
        WndData::Of(*control->object).window = nullptr;
    }
    control->object = &object;
    WndData& data = WndData::Of(object);
    data.window = control;
    // The dialog keeps the control, so the object's destructor must not destroy it.
    data.ownsWindow = false;
    // Called once the links are in place, so that an override can already use the control.
    object.PreSubclassWindow();
    if (control->widget != nullptr) {
        control->widget->update();  // it may paint itself now
    }
}

// Runs the handler at once and returns its result. The window may be gone afterwards, so callers
// must not use `target` again without a fresh lookup.
LRESULT WindowState::Send(WindowState* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr || target->object == nullptr) {
        return 0;
    }
    return target->object->WindowProc(message, wParam, lParam);
}

void WindowState::Notify(WindowState* control, UINT code) {
    WindowState* dialog = control->parent;
    const int id = control->id();
    // A handler is found by the control's id, so a control without one has nothing to report
    // under.
    if (dialog == nullptr || id == kNoId) {
        return;
    }
    const auto hwnd = reinterpret_cast<HWND>(control->handle);
    // Codes of the WM_NOTIFY kind are negative numbers held in a UINT, so they have the top bit
    // set: -12 becomes 0xFFFFFFF4. Smaller codes fit the upper half of WM_COMMAND's wParam, where
    // id 1001 with code 0x300 gives 0x030003E9.
    if (code >= 0x80000000u) {
        // The header lives on the stack, so a handler must not keep its address after returning.
        NMHDR header{hwnd, static_cast<UINT_PTR>(id), code};
        Send(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
    } else {
        Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
             reinterpret_cast<LPARAM>(hwnd));
    }
}

// Lets the object paint and reports whether Qt should stay out of it. The base CWnd::OnPaint sets
// baseHandlerRan, so false comes back both when OnPaint is not overridden and when an override
// calls the base to have the standard look drawn.
bool WindowState::RunPaint(WindowState* state, QPaintEvent* event) {
    CWnd* object = state->object;
    if (object == nullptr) {
        return false;
    }
    // The device context exists only for the erase call and is gone before OnPaint starts. A
    // handler that fills the background spares Qt from erasing it before later paints.
    if (CClientDC dc(object); object->OnEraseBkgnd(&dc) != FALSE) {
        state->widget->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    WndData& data = WndData::Of(*object);
    // The old value is kept and put back, so a paint started within another handler of this object
    // does not spoil the outer one's answer.
    const bool outer = data.baseHandlerRan;
    data.baseHandlerRan = false;
    // The entry names the widget and area being painted for exactly as long as OnPaint runs; with
    // nested paints the last one is the current one.
    PaintsInProgress().push_back({state->widget.data(), event->rect()});
    object->OnPaint();
    PaintsInProgress().pop_back();
    const bool painted = !data.baseHandlerRan;
    data.baseHandlerRan = outer;
    return painted;
}

// Asks the object's OnChar about one character. The edit gets it only if the call reached the base
// handler, so an override rejects a character by not passing it on. Objects that are not a CEdit
// accept everything.
bool WindowState::RunChar(WindowState* edit, UINT ch, UINT repeat) {
    auto* object = dynamic_cast<CEdit*>(edit->object);
    if (object == nullptr) {
        return true;
    }
    WndData& data = WndData::Of(*object);
    const bool outer = data.baseHandlerRan;
    data.baseHandlerRan = false;
    object->OnChar(ch, repeat, 0);
    const bool wanted = data.baseHandlerRan;
    data.baseHandlerRan = outer;
    return wanted;
}

WindowState* WindowState::Control(int id) const {
    // Several controls may share kNoId, so it never identifies one.
    if (id == kNoId) {
        return nullptr;
    }
    for (const auto& control : controls) {
        if (control->id() == id) {
            return control.get();
        }
    }
    return nullptr;
}

std::vector<PaintInProgress>& PaintsInProgress() {
    static std::vector<PaintInProgress> paints;
    return paints;
}

// Destroys the windows that are left at the end of the program. Only top-level ones are collected,
// since each takes its pages and controls along.
void ShutdownWindows() {
    std::vector<WindowState*> topLevels;
    {
        // The lock covers just the collecting; Destroy locks the same mutex and erases entries
        // from the map being walked.
        std::lock_guard lock(HandleMutex());
        for (const auto& [handle, entry] : Handles()) {
            if (entry.state != nullptr && !entry.state->isControl() &&
                entry.state->parent == nullptr) {
                topLevels.push_back(entry.state);
            }
        }
    }
    for (WindowState* state : topLevels) {
        WindowState::Destroy(state);
    }
    RemoveAllTrayIcons();
    // Destroy only marks widgets for deletion, and without this call they would wait for an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform::detail

using platform::detail::StateOf;
using platform::detail::WidgetOf;
using platform::detail::WindowState;
using platform::detail::WndData;

int GetSystemMetrics(int index) {
    // Without a GUI application or a screen the size falls back to 1024 by 768.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    switch (index) {
        case SM_CXSCREEN:
            return screen != nullptr ? screen->geometry().width() : 1024;
        case SM_CYSCREEN:
            return screen != nullptr ? screen->geometry().height() : 768;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        default:
            return 0;
    }
}

BOOL IsWindow(HWND hwnd) {
    if (platform::detail::WindowFromHandle(hwnd) != nullptr) {
        return TRUE;
    }
    // A title handle counts as a window only while FindWindowA still finds that title, so the
    // answer can change over time.
    std::string title;
    return platform::detail::TitleFromHandle(hwnd, &title) &&
           FindWindowA(nullptr, title.c_str()) != nullptr;
}

// ---- CWnd ---------------------------------------------------------------------------------

CWnd::CWnd() : d_(std::make_unique<platform::detail::WndData>()) {}

CWnd::~CWnd() {
    WindowState* state = d_->window;
    if (state == nullptr) {
        return;
    }
    // An owned window ends with its object, whereas a control merely goes back to its default
    // object. If another object has charge of the control, it stays as it is.
    if (d_->ownsWindow) {
        WindowState::Destroy(state);
    } else if (state->object == this) {
        state->object = state->defaultObject.get();
    }
}

HWND CWnd::GetSafeHwnd() const {
    WindowState* state = StateOf(this);
    return state == nullptr ? nullptr : reinterpret_cast<HWND>(state->handle);
}

BOOL CWnd::CreatePopup(const char* title) {
    // An object can have one window at a time, and widgets cannot be made before the QApplication
    // exists.
    if (StateOf(this) != nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    WindowState::CreateTopLevel(*this, title);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    WindowState* state = StateOf(this);
    if (state == nullptr) {
        return FALSE;
    }
    if (state->isControl()) {
        // A control goes, its dialog stays.
        if (state->widget != nullptr) {
            state->widget->hide();
        }
        // The state belongs to the dialog and is not deleted here, so the control can still be
        // found by its id through its default object.
        if (state->object != nullptr && state->object != state->defaultObject.get()) {
            WndData::Of(*state->object).window = nullptr;
            state->object = state->defaultObject.get();
        }
        return TRUE;
    }
    WindowState::Destroy(state);
    return TRUE;
}

void CWnd::SetWindowText(const char* text) {
    WindowState* state = StateOf(this);
    if (state == nullptr) {
        return;
    }
    if (state->isControl()) {
        platform::detail::SetWidgetText(state, text == nullptr ? "" : text);
        return;
    }
    if (state->widget != nullptr) {
        state->widget->setWindowTitle(platform::detail::ToQ(text));
        state->StartListening();  // the window is now found by its new title
    }
}

std::string CWnd::GetWindowText() const {
    WindowState* state = StateOf(this);
    if (state == nullptr) {
        return {};
    }
    if (state->isControl()) {
        return platform::detail::WidgetText(state);
    }
    return state->widget == nullptr ? std::string()
                                    : platform::detail::FromQ(state->widget->windowTitle());
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = WidgetOf(this);
    if (widget == nullptr) {
        return FALSE;
    }
    // Returns whether the window was disabled before, so the first call that disables it gives
    // FALSE.
    const BOOL wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* widget = WidgetOf(this);
    return widget != nullptr && widget->isEnabled();
}

BOOL CWnd::ShowWindow(int cmdShow) {
    QWidget* widget = WidgetOf(this);
    if (widget == nullptr) {
        return FALSE;
    }
    // isHidden looks at the widget's own setting, so a control not hidden itself counts as visible
    // even in a hidden dialog; IsWindowVisible also asks about the parents.
    const BOOL wasVisible = !widget->isHidden();
    switch (cmdShow) {
        case SW_HIDE:
            widget->hide();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            widget->showMinimized();
            break;
        case SW_RESTORE:
            widget->showNormal();
            if (widget->isWindow()) {
                widget->raise();
                widget->activateWindow();
            }
            break;
        default:
            // A plain show() would leave a minimized window minimized.
            if (widget->isMinimized()) {
                widget->showNormal();
            } else {
                widget->show();
            }
            if (widget->isWindow()) {
                widget->activateWindow();
            }
            break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* widget = WidgetOf(this);
    return widget != nullptr && widget->isVisible();
}

void CWnd::SetFocus() {
    if (QWidget* widget = WidgetOf(this)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

BOOL CWnd::SetForegroundWindow() {
    QWidget* widget = WidgetOf(this);
    if (widget == nullptr) {
        return FALSE;
    }
    widget->window()->raise();
    widget->window()->activateWindow();
    return TRUE;
}

DWORD CWnd::GetStyle() const {
    WindowState* state = StateOf(this);
    if (state == nullptr || state->widget == nullptr) {
        return 0;
    }
    // The bits are worked out from the widget on every call, so they follow later changes but
    // cover only the styles named here.
    DWORD style = 0;
    if (!state->widget->isHidden()) {
        style |= WS_VISIBLE;
    }
    if (!state->widget->isEnabled()) {
        style |= WS_DISABLED;
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(state->widget.data());
        edit != nullptr && edit->isReadOnly()) {
        style |= ES_READONLY;
    }
    if (state->isControl() && state->control->kind == platform::ControlKind::ProgressBar &&
        (state->control->style & platform::kSmooth) != 0) {
        style |= PBS_SMOOTH;
    }
    return style;
}

void CWnd::SetTextColor(COLORREF color) {
    if (QWidget* widget = WidgetOf(this)) {
        QPalette palette = widget->palette();
        const QColor qcolor = platform::detail::ToQColor(color);
        // Labels, edits and buttons draw their text with different roles, so all three are set.
        // The Disabled group is left alone, and a disabled control still looks disabled.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, qcolor);
            palette.setColor(QPalette::Inactive, role, qcolor);
        }
        widget->setPalette(palette);
    }
}

void CWnd::SetBkMode(int mode) {
    if (QWidget* widget = WidgetOf(this)) {
        widget->setAutoFillBackground(mode == OPAQUE);
    }
}

CFont* CWnd::GetFont() const {
    WindowState* state = StateOf(this);
    if (state == nullptr || state->widget == nullptr) {
        return nullptr;
    }
    if (state->fontWrapper == nullptr) {
        state->fontWrapper = std::make_unique<CFont>();
    }
    // The wrapper belongs to the window and is refreshed at each call, so the pointer is valid
    // only while the window lives and shows a later font change after the next call.
    platform::detail::SetFontOf(*state->fontWrapper, state->widget->font());
    return state->fontWrapper.get();
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    QWidget* widget = WidgetOf(this);
    if (widget == nullptr || font == nullptr) {
        return;
    }
    platform::detail::KeepFont(widget, platform::detail::FontOf(*font));
    if (redraw != FALSE) {
        widget->update();
    }
}

void CWnd::SetIcon(HICON icon, BOOL /*bigIcon*/) {
    if (QWidget* widget = WidgetOf(this)) {
        widget->setWindowIcon(platform::detail::IconFor(icon));
    }
}

void CWnd::GetWindowRect(LPRECT rect) const {
    QWidget* widget = WidgetOf(this);
    if (rect == nullptr) {
        return;
    }
    if (widget == nullptr) {
        *rect = RECT{};
        return;
    }
    // The origin is that of the client area, so a title bar and frame are not included. Right and
    // bottom lie one past the last pixel: at (100, 50) with size 200 by 80 the result is {100, 50,
    // 300, 130}.
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect =
        RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

void CWnd::GetClientRect(LPRECT rect) const {
    QWidget* widget = WidgetOf(this);
    if (rect != nullptr) {
        *rect = widget == nullptr ? RECT{} : RECT{0, 0, widget->width(), widget->height()};
    }
}

void CWnd::ScreenToClient(LPPOINT point) const {
    QWidget* widget = WidgetOf(this);
    if (widget != nullptr && point != nullptr) {
        const QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y));
        *point = POINT{local.x(), local.y()};
    }
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (rect == nullptr) {
        return;
    }
    // Both corners move by the same offset, so the size is kept; without a window the rectangle
    // stays as it was.
    POINT topLeft{rect->left, rect->top}, bottomRight{rect->right, rect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (QWidget* widget = WidgetOf(this)) {
        const QRect geometry(x, y, std::max(0, width), std::max(0, height));
        if (widget->geometry() == geometry) {
            return;  // where it is already: nothing to repaint
        }
        widget->setGeometry(geometry);
        if (repaint) {
            widget->update();
        }
        // The message carries no position structure, so a handler must ask the window for its
        // geometry and not read lParam.
        WindowState::Send(StateOf(this), WM_WINDOWPOSCHANGED, 0, 0);
    }
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect != nullptr) {
        // The rectangle holds edges while the other overload wants a size: {10, 20, 110, 70}
        // becomes 100 by 50 at (10, 20).
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
    }
}

// SetWindowPos compares only the address of this object; it has no window behind it.
const CWnd CWnd::wndTopMost;

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* widget = WidgetOf(this);
    if (widget == nullptr) {
        return FALSE;
    }
    if (insertAfter == &wndTopMost && widget->isWindow()) {
        const bool shown = widget->isVisible();
        // Set before the window is shown again below, as showing it could otherwise take the
        // activation from another window.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, (flags & SWP_NOACTIVATE) != 0);
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown) {
            widget->show();  // changing the flags hid it
        }
    }
    const QPoint position = (flags & SWP_NOMOVE) != 0 ? widget->pos() : QPoint(x, y);
    const QSize size =
        (flags & SWP_NOSIZE) != 0 ? widget->size() : QSize(std::max(0, cx), std::max(0, cy));
    // As in MoveWindow, the message is sent only when the geometry really changes.
    if (position != widget->pos() || size != widget->size()) {
        widget->setGeometry(QRect(position, size));
        WindowState::Send(StateOf(this), WM_WINDOWPOSCHANGED, 0, 0);
    }
    return TRUE;
}

void CWnd::Invalidate(BOOL /*erase*/) {
    if (QWidget* widget = WidgetOf(this)) {
        // update() only schedules a paint and merges repeated requests, while UpdateWindow and
        // RedrawWindow paint before they return.
        widget->update();
    }
}

void CWnd::UpdateWindow() {
    if (QWidget* widget = WidgetOf(this)) {
        widget->repaint();
    }
}

BOOL CWnd::RedrawWindow() {
    QWidget* widget = WidgetOf(this);
    if (widget == nullptr) {
        return FALSE;
    }
    widget->repaint();
    return TRUE;
}

void CWnd::SetRedraw(BOOL redraw) {
    if (QWidget* widget = WidgetOf(this)) {
        widget->setUpdatesEnabled(redraw != FALSE);  // enabling again schedules the repaint
    }
}

CWnd* CWnd::GetParent() const {
    WindowState* state = StateOf(this);
    return state == nullptr || state->parent == nullptr ? nullptr : state->parent->object;
}

CWnd* CWnd::GetDlgItem(int id) const {
    WindowState* state = StateOf(this);
    WindowState* control = state == nullptr ? nullptr : state->Control(id);
    // This is the object attached to the control or else its default one, so the result changes
    // after SubclassDlgItem.
    return control == nullptr ? nullptr : control->object;
}

int CWnd::GetDlgCtrlID() const {
    WindowState* state = StateOf(this);
    return state == nullptr ? 0 : state->id();
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    WindowState* dialog = StateOf(parent);
    WindowState* control = dialog == nullptr ? nullptr : dialog->Control(static_cast<int>(id));
    if (control == nullptr || StateOf(this) != nullptr) {
        return FALSE;
    }
    WindowState::Attach(control, *this);
    return TRUE;
}

void CWnd::SetDlgItemText(int id, const char* text) {
    if (CWnd* control = GetDlgItem(id)) {
        control->SetWindowText(text);
    }
}

void CWnd::CheckDlgButton(int id, UINT check) {
    // An unknown id and a control that is not a CButton are both passed over silently.
    if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id))) {
        button->SetCheck(static_cast<int>(check));
    }
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    return button == nullptr ? 0 : static_cast<UINT>(button->GetCheck());
}

// Runs the object's DoDataExchange in the chosen direction and gives FALSE if the exchange failed
// or there is no window yet.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    if (StateOf(this) == nullptr) {
        return FALSE;
    }
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return exchange.Failed() ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange* /*pDX*/) {}

void CWnd::PreSubclassWindow() {}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* /*unused*/) {
    WindowState* state = StateOf(this);
    if (state == nullptr) {
        return 0;
    }
    auto& timer = state->timers[id];
    // A second call with the same id keeps the timer and restarts it with the new interval.
    if (timer == nullptr) {
        timer = std::make_unique<QTimer>();
        // The tick carries the handle and not the state's address, so it cannot reach a state that
        // has been deleted.
        const auto handle = reinterpret_cast<HWND>(state->handle);
        QObject::connect(timer.get(), &QTimer::timeout, [handle, id] {
            // Tests may switch the ticks off through this hook; it is asked at each tick, so it
            // also affects timers already running.
            const auto manual = platform::detail::testHooks.timersAreManual;
            if (manual == nullptr || !manual()) {
                platform::detail::DeliverPosted(handle, WM_TIMER, id, 0);
            }
        });
    }
    // An interval of 0 is raised to 1 millisecond.
    timer->start(static_cast<int>(std::max<UINT>(elapseMs, 1)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    WindowState* state = StateOf(this);
    if (state == nullptr) {
        return FALSE;
    }
    auto it = state->timers.find(id);
    if (it == state->timers.end()) {
        return FALSE;
    }
    it->second->stop();
    it->second.release()->deleteLater();  // it may be the timer whose tick is running
    state->timers.erase(it);
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // This works on the object itself and needs no window, unlike PostMessage, which goes through
    // the handle.
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(GetSafeHwnd(), message, wParam, lParam);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    QWidget* widget = WidgetOf(this);
    // The box gets the top-level window as its parent even when called on a control; without a
    // window it has none.
    return platform::detail::ShowMessageBox(widget == nullptr ? nullptr : widget->window(), text,
                                            caption, type);
}

void CWnd::OnNotify(int controlId, UINT code, std::function<void()> handler) {
    // A later handler for the same id and code replaces the earlier one.
    d_->notifyHandlers[{controlId, code}] = std::move(handler);
}

void CWnd::OnCommand(int commandId, std::function<void()> handler) {
    OnNotify(commandId, BN_CLICKED, std::move(handler));
}

void CWnd::OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
    // These handlers come before everything else in WindowProc: one for WM_TIMER takes the place
    // of OnTimer, and one for WM_COMMAND cuts off the OnCommand handlers.
    d_->messageHandlers[message] = std::move(handler);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers are copied before they run: one may replace the map entry or end the window.
    if (auto it = d_->messageHandlers.find(message); it != d_->messageHandlers.end()) {
        auto handler = it->second;
        return handler(wParam, lParam);
    }
    std::pair<int, UINT> key{0, 0};
    switch (message) {
        case WM_COMMAND:
            // Undoes the packing in WindowState::Notify: 0x030003E9 gives id 1001 and code 0x300.
            key = {LOWORD(wParam), HIWORD(wParam)};
            break;
        case WM_NOTIFY: {
            // For WM_NOTIFY lParam must point to a valid NMHDR; it is read without a test.
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            key = {static_cast<int>(header->idFrom), header->code};
            break;
        }
        case WM_TIMER:
            OnTimer(static_cast<UINT_PTR>(wParam));
            return 0;
        default:
            return DefWindowProc(message, wParam, lParam);
    }
    if (auto it = d_->notifyHandlers.find(key); it != d_->notifyHandlers.end()) {
        auto handler = it->second;
        // No member is used after this call, because the handler may have ended the window.
        handler();
    }
    return 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // This is where an unhandled close request really ends the window.
    if (message == WM_CLOSE) {
        DestroyWindow();
    }
    return 0;
}

void CWnd::OnTimer(UINT_PTR /*id*/) {}

BOOL CWnd::OnEraseBkgnd(CDC* /*dc*/) {
    // FALSE says that nothing was erased, and RunPaint then leaves the clearing to Qt.
    return FALSE;
}

void CWnd::OnPaint() {
    // RunPaint reads this flag to learn that the widget should draw itself.
    d_->baseHandlerRan = true;
}
