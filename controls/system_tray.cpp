/*
 * Keeps one notification icon and turns its mouse messages into actions on the main window. The
 * record m_nid is filled by Add and reused by the later calls, so the window and id stored there
 * select the icon that is changed or removed. Mouse actions come back as the callback message,
 * which WindowProc passes to OnTrayNotification.
 */
#include "controls/system_tray.h"

#include <cstring>
#include <iterator>

#include "platform/app.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"

namespace {

// Both arrays run in menu order: entry i gives the command and the text for position i of the
// popup.
constexpr UINT kMenuCommands[] = {res::ID_TRAY_OPEN, res::ID_TRAY_ABOUT, res::ID_TRAY_EXIT};
constexpr const char* kMenuTexts[] = {"Open", "About", "Exit"};

}  // namespace

CSystemTray::CSystemTray() {
    std::memset(&m_nid, 0, sizeof m_nid);
}

CSystemTray::~CSystemTray() {
    Dispose();
}

void CSystemTray::SetTip(const char* tip) {
    std::strncpy(m_nid.szTip, tip, sizeof m_nid.szTip - 1);
    // strncpy writes no terminator when the tip fills the space: a 70-character tip leaves 63
    // characters and needs this one.
    m_nid.szTip[sizeof m_nid.szTip - 1] = '\0';
}

BOOL CSystemTray::Create(UINT callbackMessage, const char* tip, HICON icon, UINT id) {
    if (!CreatePopup("CSystemTray Dummy Window"))
        return FALSE;
    return Add(icon, id, callbackMessage, tip);
}

BOOL CSystemTray::AddIcon(HICON icon, UINT id) {
    return Add(icon, id, kCallbackMessage, "VORLANX");
}

BOOL CSystemTray::Add(HICON icon, UINT id, UINT callbackMessage, const char* tip) {
    m_nid.cbSize = kRecordSize;
    m_nid.hWnd = GetSafeHwnd();
    m_nid.uID = id;
    m_nid.hIcon = icon;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = callbackMessage;
    SetTip(tip);
    return Shell_NotifyIconA(NIM_ADD, &m_nid);
}

BOOL CSystemTray::SetIconAndTip(UINT iconResourceId, const std::string& tip) {
    m_nid.hIcon = LoadIcon(iconResourceId);
    SetTip(tip.c_str());
    // NIF_MESSAGE is left out, so the callback message given at Add stays in force.
    m_nid.uFlags = NIF_ICON | NIF_TIP;
    return Shell_NotifyIconA(NIM_MODIFY, &m_nid);
}

BOOL CSystemTray::RemoveIcon(UINT iconResourceId) {
    m_nid.hIcon = LoadIcon(iconResourceId);
    m_nid.uFlags = 0;
    return Shell_NotifyIconA(NIM_DELETE, &m_nid);
}

void CSystemTray::Dispose() {
    // Lets the destructor follow an explicit Dispose, or a Create that made no window, without a
    // second removal.
    if (!GetSafeHwnd())
        return;
    m_nid.uFlags = 0;
    Shell_NotifyIconA(NIM_DELETE, &m_nid);
    DestroyWindow();
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Until Add has run the stored message is 0, and without the first test message 0 would count
    // as a tray notification.
    if (m_nid.uCallbackMessage != 0 && message == m_nid.uCallbackMessage)
        return OnTrayNotification(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CSystemTray::OnTrayNotification(WPARAM id, LPARAM mouseMessage) {
    if (id != m_nid.uID)
        return 0;
    CWnd* mainWindow = AfxGetMainWnd();
    if (mainWindow == nullptr)
        return 1;
    if (mouseMessage == WM_LBUTTONDOWN) {
        mainWindow->ShowWindow(SW_SHOW);
        mainWindow->SetForegroundWindow();
    } else if (mouseMessage == WM_RBUTTONUP) {
        ShowMenu(mainWindow);
    }
    return 1;
}

void CSystemTray::ShowMenu(CWnd* mainWindow) {
    CMenu menu;
    // The icon's id is also the id of its menu resource.
    if (!menu.LoadMenu(m_nid.uID))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    for (UINT position = 0; position < std::size(kMenuCommands); ++position) {
        // Looked up at each opening, so the menu follows the language table's current contents.
        std::string text = g_languageTable.Lookup("System Tray", kMenuTexts[position]);
        popup->ModifyMenu(position, MF_BYPOSITION | MF_STRING, kMenuCommands[position],
                          text.c_str());
    }
    POINT cursor;
    GetCursorPos(&cursor);
    // Windows closes a tray menu on a click elsewhere only if its owner is the foreground window.
    mainWindow->SetForegroundWindow();
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, mainWindow);
}
