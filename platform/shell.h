#pragma once

// The desktop around the program: the notification-area icon and its menu, icons, running
// instances found by window title, message boxes and beeps, and the OS version.
#include <memory>
#include <string>

#include "platform/wnd.h"

// ---- icons --------------------------------------------------------------------------------

// From the program's icon resources (":/icons/<id>-16.png" and "-32.png"); null if there is
// neither. Icons live as long as the program; the same id gives the same handle.
HICON LoadIcon(UINT resourceId);

// ---- the notification-area icon ------------------------------------------------------------

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAA {
    DWORD cbSize;  // 88 (the record as the program knows it) or sizeof(NOTIFYICONDATAA)
    HWND hWnd;     // the owner: the window that receives uCallbackMessage
    UINT uID;
    UINT uFlags;  // which of the fields below count: NIF_MESSAGE, NIF_ICON, NIF_TIP
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];  // at most 63 characters are shown
};
constexpr DWORD kNotifyIconDataSize = 88;

// NIM_ADD shows an icon (owner window, uID) with the valid fields; NIM_MODIFY changes the
// valid fields of a shown icon; NIM_DELETE removes it. FALSE for an unknown record size, a
// second add of the same icon, or a change or removal of an icon not shown.
// The icon's mouse actions reach the owner's WindowProc as uCallbackMessage with wParam =
// uID and lParam = the mouse message: a left click gives WM_LBUTTONDOWN then WM_LBUTTONUP,
// a right click WM_RBUTTONDOWN then WM_RBUTTONUP, a double click WM_LBUTTONDBLCLK.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

namespace platform {
// Whether the desktop has a notification area for the icon: a host of StatusNotifierItems, or
// an XEmbed tray. The first time it has none, a line on standard error says so. An icon added
// without one appears when an XEmbed tray does.
bool NotificationAreaPresent();
}  // namespace platform

// ---- menus ----------------------------------------------------------------------------------

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

namespace platform::detail {
struct MenuData;
}

// A menu loaded from a registered MenuTemplate: the menu bar holds one pop-up (GetSubMenu(0))
// with the template's command items.
class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT resourceId);
    CMenu* GetSubMenu(int position);  // owned by this menu; null if there is none
    UINT GetMenuItemCount() const;
    int GetMenuString(UINT item, std::string& text, UINT flags) const;
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR newCommand, const char* text);
    // Shows the menu at (x, y) and waits for the user. The chosen command goes to `owner`
    // as WM_COMMAND (posted, so it runs after this returns), or with TPM_RETURNCMD is
    // returned instead. Returns TRUE (the command with TPM_RETURNCMD; 0 if none was chosen).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT unused = nullptr);

private:
    std::unique_ptr<platform::detail::MenuData> d_;
};

BOOL GetCursorPos(LPPOINT point);

// ---- running instances -----------------------------------------------------------------------

// Every top-level window with a title (dialogs, CreatePopup) listens, while it exists, on a
// local socket that only this user can reach, named after the title; see platform/README.md.
// FindWindowA finds such a window of any program of this user by its exact title (the class
// name is ignored), also one that does not answer (a stopped program); null if there is none.
// PostMessageA queues the message for that window's WindowProc; it returns FALSE, posting
// nothing, if the window is gone or does not answer within a second.
HWND FindWindowA(const char* className, const char* windowName);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- message boxes and beeps -----------------------------------------------------------------

// Modal; returns IDOK, IDCANCEL, IDYES or IDNO. A null caption reads "Error".
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int AfxMessageBox(const char* text, UINT type = MB_OK);  // captioned with the program's name
BOOL MessageBeep(UINT type);                             // 0 or MB_ICON...: the desktop's beep

// ---- the OS version --------------------------------------------------------------------------

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Fills the record whose size field says 148 (basic) or 156 (extended); FALSE for any other
// size. The version reported is 6.2 build 9200 (not XP) unless a test sets another.
BOOL GetVersionExA(OSVERSIONINFOA* info);
inline BOOL GetVersionExA(OSVERSIONINFOEXA* info) {
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info));
}
