#pragma once

#include "platform/app.h"

class CUtilityApp : public CWinApp {
public:
    // Hands over to, or yields to, a running instance; then creates the hidden main dialog.
    BOOL InitInstance() override;
    int ExitInstance() override;
};

// 1 when the version could be read; sets g_isWindowsXP.
int CheckOSVersion();

extern CUtilityApp theApp;
