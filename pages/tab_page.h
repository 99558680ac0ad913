#pragma once

// A page of the main dialog's tab control. The page object lives for the whole run; its
// window exists only while its tab is selected.
#include <map>

#include "platform/dialog.h"

class CTabPage : public CDialog {
public:
    explicit CTabPage(UINT templateId) : CDialog(templateId) {
        OnMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
            OnShowPage(shown != FALSE);
            return 0;
        });
    }

    BOOL CreatePage(CWnd* parent) { return Create(m_nIDTemplate, parent); }

    // Pages show themselves once they are set up.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        ShowPage();
        return TRUE;
    }

protected:
    // Enter and Esc never close a page.
    void OnOK() override {}
    void OnCancel() override {}

    // A page's own timers run only while the page can be seen, so the program costs nothing
    // while it waits hidden in the tray. A page shown again catches up at once
    // (OnPageShownAgain), so nothing it shows is late.
    void StartPageTimer(UINT_PTR id, UINT elapseMs) {
        m_pageTimers[id] = elapseMs;
        m_bTimersPaused = false;
        SetTimer(id, elapseMs);
    }
    // The last step of a page's initialisation.
    void ShowPage() {
        ShowWindow(SW_SHOW);
        if (!IsWindowVisible())  // the main dialog is hidden
            OnShowPage(false);
    }
    virtual void OnPageShownAgain() {}

private:
    void OnShowPage(bool shown) {
        if (!shown && !m_bTimersPaused) {
            for (const auto& [id, elapseMs] : m_pageTimers)
                KillTimer(id);
            m_bTimersPaused = true;
        } else if (shown && m_bTimersPaused) {
            for (const auto& [id, elapseMs] : m_pageTimers)
                SetTimer(id, elapseMs);
            m_bTimersPaused = false;
            OnPageShownAgain();
        }
    }

    std::map<UINT_PTR, UINT> m_pageTimers;
    bool m_bTimersPaused = false;
};
