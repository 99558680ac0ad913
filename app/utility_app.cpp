#include "app/utility_app.h"

#include <cstdio>

#include "app/globals.h"
#include "app/main_dialog.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"

namespace {
constexpr DWORD kHandOverWaitMs = 3000;
constexpr DWORD kExtendedVersionSize = 156;
constexpr DWORD kBasicVersionSize = 148;

void SayRunningDoesNotAnswer() {
    std::fputs(
        "corvane: another corvane runs on this display but does not answer (stopped?); "
        "this one leaves\n",
        stderr);
}
}  // namespace

CUtilityApp theApp;

int CheckOSVersion() {
    OSVERSIONINFOEXA extended{};
    extended.dwOSVersionInfoSize = kExtendedVersionSize;
    DWORD major = 0, minor = 0;
    if (GetVersionExA(&extended)) {
        major = extended.dwMajorVersion;
        minor = extended.dwMinorVersion;
    } else {
        OSVERSIONINFOA basic{};
        basic.dwOSVersionInfoSize = kBasicVersionSize;
        if (!GetVersionExA(&basic))
            return 0;
        major = basic.dwMajorVersion;
        minor = basic.dwMinorVersion;
    }
    g_isWindowsXP = (major == 5 && minor == 1) ? 1 : 0;
    return 1;
}

BOOL CUtilityApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControlsStatic();
    platform::RegisterDialogTemplates(res::DialogTemplates());
    platform::RegisterMenuTemplates(res::MenuTemplates());

    const std::string title = CMainDlg::WindowTitle();
    if (FindWindowA(nullptr, title.c_str()) != nullptr) {
        // Another instance runs: it leaves if it has no adapter, else it is shown instead.
        HWND running = FindWindowA(nullptr, title.c_str());
        if (!PostMessageA(running, CMainDlg::kMsgHandOver, 0, 0) &&
            FindWindowA(nullptr, title.c_str()) != nullptr) {
            // Stopped or hung: it can neither hand over nor be waited for, and it holds the
            // title, so a second instance would run beside it once it goes on.
            SayRunningDoesNotAnswer();
            return FALSE;
        }
        Sleep(kHandOverWaitMs);
        if (FindWindowA(nullptr, title.c_str()) != nullptr) {
            MessageBeep(MB_ICONEXCLAMATION);
            if (!PostMessageA(running, CMainDlg::kMsgShow, 0, 0))
                SayRunningDoesNotAnswer();
            return FALSE;
        }
    }

    CheckOSVersion();
    g_settingsPath = settings::kSettingsFile;

    auto* dialog = new CMainDlg;
    g_pMainDlg = dialog;
    m_pMainWnd = dialog;
    if (!dialog->Create(res::IDD_MAIN)) {
        // Without its window nothing could ever end the program: leave now.
        m_pMainWnd = nullptr;
        delete dialog;
        g_pMainDlg = nullptr;
        return FALSE;
    }
    dialog->ShowWindow(SW_HIDE);
    m_endOnSignal =
        std::make_unique<platform::TerminationSignals>(dialog->GetSafeHwnd(), CMainDlg::kMsgExit);
    return TRUE;
}

int CUtilityApp::ExitInstance() {
    m_endOnSignal.reset();
    m_pMainWnd = nullptr;
    delete g_pMainDlg;
    g_pMainDlg = nullptr;
    return CWinApp::ExitInstance();
}
