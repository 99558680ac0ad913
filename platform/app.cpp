#include "platform/app.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/internal.h"
#include "platform/shell.h"

namespace {
CWinApp* g_app = nullptr;
constexpr const char* kNoShm = "QT_XCB_NO_MITSHM";

// Qt ends the program with exit(1) from inside the message loop when the display goes away
// (a logout, a display server that dies). Static objects would then be destroyed while the
// windows and the adapter library's threads still use them, and the program would crash on
// its way out; so it ends at once instead, as exit(1) means to.
void EndInsideMessageLoop() {
    if (platform::detail::MainLoopRunning()) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

int CWinApp::Run(int argc, char** argv) {
    static int s_argc = 0;  // QApplication keeps a reference
    std::unique_ptr<QApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        s_argc = argc;
        // Each shared-memory flush costs the X server and Qt's event thread a wakeup more than
        // a plain one; the windows' flushes are a few small rectangles twice a second. Not
        // passed on to programs started from here.
        const bool shmChosen = qEnvironmentVariableIsSet(kNoShm);
        if (!shmChosen)
            qputenv(kNoShm, "1");
        app = std::make_unique<QApplication>(s_argc, argv);
        if (!shmChosen)
            qunsetenv(kNoShm);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        gui->setQuitOnLastWindowClosed(false);  // a tray program lives with its windows hidden
    }
    if (InitInstance() && m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr) {
        // Registered once the windows exist, so it runs before their statics' destructors.
        static const bool registered = std::atexit(EndInsideMessageLoop) == 0;
        (void)registered;
        platform::detail::MainLoopRunning() = true;
        QCoreApplication::exec();
        platform::detail::MainLoopRunning() = false;
    }
    const int result = ExitInstance();
    if (app != nullptr) {
        platform::detail::ShutdownWindows();
    }
    return result;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

HICON CWinApp::LoadIcon(UINT resourceId) const {
    return ::LoadIcon(resourceId);
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app == nullptr ? nullptr : g_app->m_pMainWnd;
}

// ---- threads ---------------------------------------------------------------------------------

struct CWinThread::State {
    std::thread thread;
    std::atomic<bool> finished{false};
    UINT exitCode = 0;
    std::mutex joining;
};

CWinThread::CWinThread(std::function<UINT()> work) : s_(std::make_unique<State>()) {
    State* state = s_.get();
    state->thread = std::thread([state, work = std::move(work)] {
        state->exitCode = work();
        state->finished.store(true, std::memory_order_release);
    });
}

CWinThread::~CWinThread() {
    Wait();
}

bool CWinThread::IsFinished() const {
    return s_->finished.load(std::memory_order_acquire);
}

bool CWinThread::WaitFor(unsigned milliseconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!IsFinished() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return IsFinished();
}

UINT CWinThread::Wait() {
    std::lock_guard lock(s_->joining);
    if (s_->thread.joinable()) {
        s_->thread.join();
    }
    return s_->exitCode;
}

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority) {
    return AfxBeginThread([proc, param] { return proc(param); }, priority);
}

std::unique_ptr<CWinThread> AfxBeginThread(std::function<UINT()> work, int /*priority*/) {
    return std::make_unique<CWinThread>(std::move(work));
}

// ---- the wait cursor ---------------------------------------------------------------------------

CWaitCursor::CWaitCursor()
    : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (active_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

CWaitCursor::~CWaitCursor() {
    Restore();
}

void CWaitCursor::Restore() {
    if (active_) {
        QGuiApplication::restoreOverrideCursor();
        active_ = false;
    }
}
