/*
 * Centres a page's logo in the tab width, working in the page's client coordinates; a logo without
 * a window is left alone.
 */
#include "pages/tab_page.h"

#include "pages/page_state.h"

void CTabPage::CentreLogo(CWnd& logo, bool keepRightEdge) {
    if (!logo.GetSafeHwnd())
        return;
    CRect rect;
    logo.GetWindowRect(rect);
    ScreenToClient(rect);
    const CRect centred = CenteredInTab(g_tabWidth, rect);
    if (keepRightEdge) {
        logo.SetWindowPos(nullptr, centred.left, centred.top, centred.Width(), centred.Height(),
                          SWP_NOZORDER);
    } else {
        // SWP_NOSIZE makes the two zeros ignored.
        logo.SetWindowPos(nullptr, centred.left, centred.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}
