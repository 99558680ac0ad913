#pragma once

#include <memory>

#include "platform/app.h"
#include "platform/signals.h"

class CUtilityApp : public CWinApp {
public:
    // Hands over to, or yields to, a running instance; then creates the hidden main dialog.
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    // A signal to end ends the program as the tray's Exit does.
    std::unique_ptr<platform::TerminationSignals> m_endOnSignal;
};

// 1 when the version could be read; sets g_isWindowsXP.
int CheckOSVersion();

extern CUtilityApp theApp;
