#pragma once

// The program's icon in the notification area. Its hidden window receives the icon's mouse
// actions: a left click brings up the main dialog, a right click the Open / About / Exit
// menu, whose commands go to the main dialog.
#include <string>

#include "platform/shell.h"
#include "platform/wnd.h"

class CSystemTray : public CWnd {
public:
    static constexpr DWORD kRecordSize = 88;
    // The message the icon's mouse actions arrive as.
    static constexpr UINT kCallbackMessage = 1135;

    CSystemTray();
    ~CSystemTray() override;

    // Creates the hidden window and shows the icon; FALSE if the window cannot be made.
    BOOL Create(UINT callbackMessage, const char* tip, HICON icon, UINT id);
    BOOL AddIcon(HICON icon, UINT id);
    // Sets icon and tooltip together, changed or not. A tooltip longer than the record's
    // 63 characters is cut.
    BOOL SetIconAndTip(UINT iconResourceId, const std::string& tip);
    BOOL RemoveIcon(UINT iconResourceId);
    // Removes the icon and destroys the hidden window; the destructor does the same.
    void Dispose();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnTrayNotification(WPARAM id, LPARAM mouseMessage);

private:
    BOOL Add(HICON icon, UINT id, UINT callbackMessage, const char* tip);
    void SetTip(const char* tip);
    void ShowMenu(CWnd* mainWindow);

    NOTIFYICONDATAA m_nid;
};
