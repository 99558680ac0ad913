#pragma once

// A page of the main dialog's tab control. The page object lives for the whole run; its
// window exists only while its tab is selected.
#include <map>

#include "pages/page_helpers.h"
#include "platform/dialog.h"

// Text() looks up the page's own section of the language file.
class CTabPage : public CDialog, protected CLanguageSection {
public:
    CTabPage(UINT templateId, const char* textSection)
        : CDialog(templateId), CLanguageSection(textSection) {
        OnMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
            OnShowPage(shown != FALSE);
            return 0;
        });
    }

    BOOL CreatePage(CWnd* parent) { return Create(m_nIDTemplate, parent); }

    // The order is the same for every page: the members go into the controls, the page sets
    // itself up, and only then does it show.
    BOOL OnInitDialog() final {
        {
            Loading loading(m_nLoading);
            CDialog::OnInitDialog();
        }
        m_pageTimers.clear();  // a new window: the old one's timers ended with it
        m_bTimersPaused = false;
        OnInitPage();
        ShowPage();
        return TRUE;
    }

    // The adapter's 500 ms reading has been taken into the globals: a page in view shows it.
    void TakeReading() {
        if (IsWindowVisible())
            OnReading();
    }

protected:
    // The page's own set-up, with its controls attached and loaded.
    virtual void OnInitPage() = 0;

    // Enter and Esc never close a page.
    void OnOK() override {}
    void OnCancel() override {}

    // Loads the members into the controls. The edits' change notifications that this sends
    // find IsLoading() true: the page, not the user, changed the text.
    void LoadControls() {
        Loading loading(m_nLoading);
        UpdateData(FALSE);
    }
    bool IsLoading() const { return m_nLoading > 0; }

    // Centres a logo of the page in the tab control's width (CenteredInTab). With
    // `keepRightEdge` the logo also keeps its right edge, so its width changes by its move.
    void CentreLogo(CWnd& logo, bool keepRightEdge);

    // A page's own timers run only while the page can be seen, so the program costs nothing
    // while it waits hidden in the tray. A page shown again shows the latest reading at once
    // (OnReading), so nothing it shows is late.
    void StartPageTimer(UINT_PTR id, UINT elapseMs) {
        m_pageTimers[id] = elapseMs;
        m_bTimersPaused = false;
        SetTimer(id, elapseMs);
    }
    // Starts or stops a timer that serves the page only in some of its states.
    void RunPageTimer(UINT_PTR id, UINT elapseMs, bool run) {
        const bool running = m_pageTimers.count(id) != 0;
        if (run && !running) {
            m_pageTimers[id] = elapseMs;
            if (!m_bTimersPaused)
                SetTimer(id, elapseMs);
        } else if (!run && running) {
            m_pageTimers.erase(id);
            KillTimer(id);
        }
    }
    // Shows the adapter's latest reading: at each one while the page is in view, and when
    // the page comes back into view.
    virtual void OnReading() {}

private:
    struct Loading {
        explicit Loading(int& depth) : depth_(depth) { ++depth_; }
        ~Loading() { --depth_; }
        int& depth_;
    };

    void ShowPage() {
        ShowWindow(SW_SHOW);
        if (!IsWindowVisible())  // the main dialog is hidden
            OnShowPage(false);
    }
    void OnShowPage(bool shown) {
        if (!shown && !m_bTimersPaused) {
            for (const auto& [id, elapseMs] : m_pageTimers)
                KillTimer(id);
            m_bTimersPaused = true;
        } else if (shown && m_bTimersPaused) {
            for (const auto& [id, elapseMs] : m_pageTimers)
                SetTimer(id, elapseMs);
            m_bTimersPaused = false;
            OnReading();
        }
    }

    std::map<UINT_PTR, UINT> m_pageTimers;
    bool m_bTimersPaused = false;
    int m_nLoading = 0;
};
