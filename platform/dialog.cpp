/*
 * Builds Qt windows from dialog templates, runs them modally or modelessly, and moves values
 * between controls and members. Create and DoModal meet in CreateFromTemplate, which finds the
 * template, has WindowState::CreateDialog build the window and its controls, and only then runs
 * OnInitDialog. An OK click comes in through WindowProc to OnOK, which saves the controls and
 * leaves through EndDialog. Dialogs and waits on the window thread also enter one shared list of
 * modal runs, through which EndModalRuns can stop them.
 */
#include "platform/dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/accessibility.h"
#include "platform/internal.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace platform::detail {
namespace {

constexpr int kClosedComboHeight = 14;  // dialog units

// Rounds to the nearest integer, halves away from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 =
// 11, and -7 gives -11. The product is 64 bits wide so that it cannot overflow; the denominator
// must be positive.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                         : (product - denominator / 2) / denominator);
}

// Needs avgCharWidth and charHeight, so the font is measured first. Position and size are rounded
// separately: at width 6, x = 1 and cx = 1 become 2 pixels each, so the right edge is 4, not the 3
// that x + cx would give.
QRect ToPixels(const WindowState& dialog, int x, int y, int cx, int cy) {
    return QRect(MulDiv(x, dialog.avgCharWidth, 4), MulDiv(y, dialog.charHeight, 8),
                 MulDiv(cx, dialog.avgCharWidth, 4), MulDiv(cy, dialog.charHeight, 8));
}

void CreateControls(WindowState* dialog) {
    for (const ControlTemplate& tpl : dialog->dialog->controls) {
        auto control = std::make_unique<WindowState>();
        control->control = &tpl;
        control->parent = dialog;
        control->widget = CreateControlWidget(tpl, dialog->widget, control.get());
        QRect geometry = ToPixels(*dialog, tpl.x, tpl.y, tpl.cx, tpl.cy);
        // At charHeight 13, a template height of 60 units would be 98 pixels; the closed box gets
        // 14 * 13 / 8, rounded to 23.
        if (qobject_cast<QComboBox*>(control->widget) != nullptr) {
            // The template's height includes the dropped list; closed, a combo box is one
            // line high in the template's units, however tall the style would draw it.
            geometry.setHeight(
                std::min(geometry.height(), MulDiv(kClosedComboHeight, dialog->charHeight, 8)));
        }
        control->widget->setGeometry(geometry);
        control->defaultObject = CreateDefaultObject(tpl.kind);
        control->object = control->defaultObject.get();
        WndData::Of(*control->object).window = control.get();
        RegisterHandle(control.get());
        // Moving the pointer leaves the WindowState itself where it is, so the addresses handed
        // out above stay valid while the vector grows.
        dialog->controls.push_back(std::move(control));
    }
    // Frames are drawn under the controls they surround, whatever their template order.
    for (const auto& control : dialog->controls) {
        // A second pass, since lower() acts on the siblings that exist at the time. Of two frames
        // the later one in the template ends up lowest.
        if (control->control->kind == ControlKind::GroupBox) {
            control->widget->lower();
        }
    }
    PrepareAccessibility(dialog);
}

}  // namespace

WindowState* WindowState::CreateDialog(CDialog& owner, const DialogTemplate& tpl,
                                       WindowState* parent, bool modal) {
    auto* state = new WindowState;
    state->object = &owner;
    state->dialog = &tpl;
    state->parent = parent;
    QWidget* parentWidget = parent == nullptr ? nullptr : parent->widget.data();
    // A child template opened without a parent window becomes a top-level window with a frame and
    // title.
    const bool child = tpl.child && parentWidget != nullptr;
    Qt::WindowFlags flags = Qt::Widget;
    if (!child) {
        flags = (modal ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    QWidget* widget = CreateWindowWidget(parentWidget, flags, state);
    state->widget = widget;

    QFont font = TemplateFont(tpl);
    font.setResolveMask(QFont::AllPropertiesResolved);  // the theme's font shows through nowhere
    widget->setFont(font);
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters' mean width, rounded: 312 pixels give 312 / 26 = 12 and (12 + 1) / 2 = 6,
    // while 338 pixels (6.5 a letter) give 7.
    state->avgCharWidth = (alphabet / 26 + 1) / 2;
    state->charHeight = metrics.height();

    const QRect client = ToPixels(*state, tpl.x, tpl.y, tpl.cx, tpl.cy);
    if (child) {
        widget->setGeometry(client);
        // A page covers the tab frame with the dialog colour, as the logos expect.
        widget->setAutoFillBackground(true);
    } else {
        widget->setWindowTitle(ToQ(std::string(tpl.caption)));
        widget->setFixedSize(client.size());
        // The template's x and y do not count for a top-level dialog; it is centred in the area
        // that panels leave free.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            widget->move(screen->availableGeometry().center() -
                         QPoint(client.width() / 2, client.height() / 2));
        }
    }
    CreateControls(state);
    RegisterHandle(state);
    WndData& data = WndData::Of(owner);
    data.window = state;
    data.ownsWindow = true;
    if (parent != nullptr) {
        // Top-level dialogs with a parent are listed here too, not only pages.
        parent->childDialogs.push_back(state);
    }
    if (child) {
        // The explicit hide() also keeps Qt from showing the page together with its parent.
        widget->hide();  // a page shows itself at the end of its initialisation
        widget->raise();
    }
    state->StartListening();
    return state;
}

// Runs are listed in the order they open, so the innermost is last. Whatever `end` refers to must
// outlive this object.
ModalRun::ModalRun(std::function<void()> end) : end_(std::move(end)) {
    Open().push_back(this);
}

ModalRun::~ModalRun() {
    auto& open = Open();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// There is no lock: the list belongs to the window thread, and WaitKeepingWindows turns other
// threads away before it makes a run.
std::vector<ModalRun*>& ModalRun::Open() {
    static std::vector<ModalRun*> open;
    return open;
}

BOOL WindowState::RunInitDialog(CDialog& dialog) {
    return dialog.OnInitDialog();
}

}  // namespace platform::detail

using platform::detail::StateOf;
using platform::detail::WidgetOf;
using platform::detail::WindowState;
using platform::detail::WndData;

// ---- data exchange ------------------------------------------------------------------------

namespace {

WindowState* ControlState(CDataExchange* pDX, int id) {
    WindowState* dialog = StateOf(pDX->m_pDlgWnd);
    return dialog == nullptr ? nullptr : dialog->Control(id);
}

}  // namespace

// A control that cannot be found leaves `value` as it was and does not fail the exchange.
void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) {
        return;
    }
    pDX->m_idLastControl = id;
    WindowState* control = ControlState(pDX, id);
    if (control == nullptr) {
        return;
    }
    CWnd* object = control->object;
    if (pDX->m_bSaveAndValidate) {
        value = object->GetWindowText();
    } else if (control->control->kind == platform::ControlKind::DropDownList) {
        // A list without an edit field shows a text by selecting the entry equal to it. The cast
        // relies on the default object of this kind being a CComboBox, whatever object DDX_Control
        // has attached since.
        auto* list = static_cast<CComboBox*>(control->defaultObject.get());
        list->SetCurSel(list->FindStringExact(-1, value.c_str()));
    } else {
        object->SetWindowText(value);
    }
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    if (pDX->Failed()) {
        return;
    }
    if (!pDX->m_bSaveAndValidate) {
        std::string text = std::to_string(value);
        DDX_Text(pDX, id, text);
        return;
    }
    std::string text;
    DDX_Text(pDX, id, text);
    // strtol sets errno on overflow but does not clear it on success, so an old error would look
    // like a bad number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    // Where long has 64 bits, 3000000000 parses without error; comparing it with its int cast
    // refuses it. `value` is written only after these tests, so a refused text leaves the old
    // number.
    if (text.empty() || end == nullptr || *end != '\0' || errno != 0 ||
        parsed != static_cast<int>(parsed)) {
        pDX->m_pDlgWnd->MessageBox("Please enter an integer.", nullptr, MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = static_cast<int>(parsed);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    if (pDX->Failed()) {
        return;
    }
    pDX->m_idLastControl = id;
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(id));
    } else {
        pDX->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
    }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    if (pDX->Failed()) {
        return;
    }
    pDX->m_idLastControl = id;
    // Attaches whichever way the exchange runs; normally the first load, from OnInitDialog, does
    // it.
    if (WindowState* state = ControlState(pDX, id); state != nullptr) {
        WindowState::Attach(state, control);
    }
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
    if (pDX->Failed()) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        // Checks the text the preceding DDX_Text has just stored: with a limit of 8, 8 pass and 9
        // fail. Failing does not restore the member's earlier text.
        if (static_cast<int>(value.size()) > maxChars) {
            const std::string message =
                "Please enter no more than " + std::to_string(maxChars) + " characters.";
            pDX->m_pDlgWnd->MessageBox(message.c_str(), nullptr, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        return;
    }
    // Loading finds its control through the last DDX_ call, so another DDX_ call in between would
    // put the limit on the wrong control.
    WindowState* control = ControlState(pDX, pDX->m_idLastControl);
    if (control == nullptr) {
        return;
    }
    if (auto* edit = dynamic_cast<CEdit*>(control->defaultObject.get())) {
        edit->SetLimitText(static_cast<UINT>(maxChars));
    } else if (auto* combo = dynamic_cast<CComboBox*>(control->defaultObject.get())) {
        combo->LimitText(maxChars);
    }
}

// ---- modal runs -----------------------------------------------------------------------------

bool platform::AnyModalRunOpen() {
    return !platform::detail::ModalRun::Open().empty();
}

void platform::EndModalRuns() {
    // Works on a copy, so a change to the list during the callbacks cannot upset the iteration.
    // End() only requests the end: a dialog's exits its loop, a wait's sets a flag, and the run
    // leaves the list when its own scope ends.
    const std::vector<platform::detail::ModalRun*> open = platform::detail::ModalRun::Open();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        (*it)->End();
    }
}

namespace {

// A wait on the window thread counts as a modal run, so that an exit or a hand-over ends it
// the way it ends a message box.
platform::WaitResult WaitKeepingWindows(const std::function<bool()>& ready,
                                        std::chrono::milliseconds bound) {
    const QCoreApplication* app = QCoreApplication::instance();
    // Only the window thread may process events and touch the list of runs; elsewhere the wait has
    // nothing to keep alive and just goes on to its bound.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return platform::detail::WaitInSteps(ready, bound, [] { return true; });
    }
    // Declared before `run`, whose callback writes to it, so that it is destroyed after it.
    bool ended = false;
    const platform::detail::ModalRun run([&ended] { ended = true; });
    return platform::detail::WaitInSteps(ready, bound, [&ended] {
        // Paints, signals and posted messages go on; clicks, keys and timers would run
        // handlers inside the one that waits, and are kept for after it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
        return !ended;
    });
}

// Exists for its side effect: the comma expression installs the hook during static initialisation
// and yields true.
[[maybe_unused]] const bool g_windowWaitSet =
    (platform::detail::windowWait = &WaitKeepingWindows, true);

}  // namespace

// ---- CDialog --------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    return CreateFromTemplate(templateId, parent, false);
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent, bool modal) {
    const platform::DialogTemplate* tpl =
        platform::FindDialogTemplate(static_cast<int>(templateId));
    // An object holds one window at a time, and Qt cannot create widgets before there is a
    // QApplication.
    if (tpl == nullptr || StateOf(this) != nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    WindowState::CreateDialog(*this, *tpl, StateOf(parent), modal);
    WindowState::RunInitDialog(*this);
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    // The window the user was in gets the keyboard back, at the control he left it on, also
    // where no window manager hands it back.
    const QPointer<QWidget> before = QApplication::activeWindow();
    QEventLoop loop;
    // Set before the window is made, because OnInitDialog may already call EndDialog, which takes
    // the dialog for modeless while modalLoop_ is null. IDCANCEL stays the result if the loop
    // stops without EndDialog.
    modalLoop_ = &loop;
    modalEnded_ = false;
    modalResult_ = IDCANCEL;
    if (!CreateFromTemplate(m_nIDTemplate, m_pParentWnd, true)) {
        modalLoop_ = nullptr;
        return -1;
    }
    // A dialog that ended itself in OnInitDialog is not shown at all. Modality is set before
    // show(), as Qt ignores a change on a visible window until it is hidden and shown again.
    if (QWidget* widget = WidgetOf(this); widget != nullptr && !modalEnded_) {
        widget->setWindowModality(Qt::ApplicationModal);
        widget->show();
        widget->activateWindow();
        const platform::detail::ModalRun run([this] { EndDialog(IDCANCEL); });
        if (const auto script = platform::detail::testHooks.runModalScript) {
            script(*this);
        }
        // exec() forgets an exit() made before it started, so a dialog the script has already
        // ended would otherwise run on.
        if (!modalEnded_) {
            loop.exec(QEventLoop::DialogExec);
        }
    }
    modalLoop_ = nullptr;
    DestroyWindow();
    // The QPointer is null if that window was deleted while the dialog ran.
    if (before != nullptr && before->isVisible()) {
        before->activateWindow();
    }
    return modalResult_;
}

void CDialog::EndDialog(int result) {
    if (modalLoop_ != nullptr) {
        // The first result stands: EndDialog(IDOK) followed by EndDialog(IDCANCEL) still returns
        // IDOK. DoModal goes on only once control is back in its loop.
        if (!modalEnded_) {
            modalEnded_ = true;
            modalResult_ = result;
            static_cast<QEventLoop*>(modalLoop_)->exit(0);
        }
        return;
    }
    ShowWindow(SW_HIDE);
}

void CDialog::MapDialogRect(LPRECT rect) const {
    WindowState* state = StateOf(this);
    if (state == nullptr || rect == nullptr || state->dialog == nullptr) {
        return;
    }
    // With character width 6 and height 13, {4, 8, 54, 22} becomes {6, 13, 81, 36}. The far edges
    // are start plus size, since QRect::right() and bottom() lie one pixel short of them.
    const QRect pixels = platform::detail::ToPixels(
        *state, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    *rect = RECT{pixels.left(), pixels.top(), pixels.left() + pixels.width(),
                 pixels.top() + pixels.height()};
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const WndData& data = WndData::Of(*this);
    // The message map comes first: a handler for the whole message, or for this button's click,
    // switches the defaults below off.
    if (data.messageHandlers.count(message) == 0) {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
            !WndData::HasNotifyHandler(*this, LOWORD(wParam), BN_CLICKED)) {
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return 0;
            }
        }
        if (message == WM_CLOSE) {
            // Goes through the virtual WindowProc again as a click on IDCANCEL, so a handler for
            // that button, or an overridden OnCancel, also covers closing the window.
            return WindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
