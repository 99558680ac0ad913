#pragma once

// The application object, worker threads and the wait cursor.
#include <functional>
#include <memory>

#include "platform/wnd.h"

// One per program, a static object. main() is `return theApp.Run(argc, argv);`.
class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Creates the Qt application (unless one exists), calls InitInstance and, if it returns
    // TRUE and m_pMainWnd has a window, runs the message loop until that window is
    // destroyed; then ExitInstance. Returns ExitInstance's result (0 if InitInstance fails).
    int Run(int argc, char** argv);

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    HICON LoadIcon(UINT resourceId) const;          // as the free LoadIcon (platform/shell.h)
    BOOL Enable3dControlsStatic() { return TRUE; }  // the look is always the desktop's

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();  // the application's m_pMainWnd, or null
inline void AfxEnableControlContainer() {}

// Worker threads. The CWinThread owns the thread: destroying it waits for the thread to end,
// so results written by the thread are complete once the object is gone.
using AFX_THREADPROC = UINT (*)(LPVOID);
constexpr int THREAD_PRIORITY_NORMAL = 0;

class CWinThread {
public:
    explicit CWinThread(std::function<UINT()> work);
    ~CWinThread();  // waits
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    bool IsFinished() const;
    // Waits up to that long, in real time, for the thread to end; whether it has.
    bool WaitFor(unsigned milliseconds) const;
    UINT Wait();  // blocks until the thread has ended; returns its exit code

private:
    struct State;
    std::unique_ptr<State> s_;
};

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                                           int priority = THREAD_PRIORITY_NORMAL);
std::unique_ptr<CWinThread> AfxBeginThread(std::function<UINT()> work,
                                           int priority = THREAD_PRIORITY_NORMAL);

// Shows the busy cursor over the program while it lives (or until Restore).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();

private:
    bool active_;
};
