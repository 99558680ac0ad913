#pragma once

// A page of the main dialog's tab control. The page object lives for the whole run; its
// window exists only while its tab is selected.
#include "platform/dialog.h"

class CTabPage : public CDialog {
public:
    explicit CTabPage(UINT templateId) : CDialog(templateId) {}

    BOOL CreatePage(CWnd* parent) { return Create(m_nIDTemplate, parent); }

    // Pages show themselves once they are set up.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        ShowWindow(SW_SHOW);
        return TRUE;
    }

protected:
    // Enter and Esc never close a page.
    void OnOK() override {}
    void OnCancel() override {}
};
