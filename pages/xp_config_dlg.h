#pragma once

// Offers to switch off the operating system's own wireless manager, once or for good.
#include <string>

#include "pages/page_helpers.h"
#include "platform/dialog.h"

class CXPConfigDlg : public CDialog, private CLanguageSection {
public:
    CXPConfigDlg();
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;      // Yes
    void OnCancel() override;  // No, Esc, the close box

private:
    // Tells the adapter whether the system's manager stays on and, when the user asked not
    // to be asked again, remembers that answer.
    void Answer(int keepSystemManager);

    CButton m_checkBox;
    CButton m_btnNo;
    CButton m_btnYes;
    int m_nDontShow = 0;
    std::string m_strExplanation;
    std::string m_strQuestion;
};
