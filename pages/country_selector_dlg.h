#pragma once

// Asks, on the first start with an adapter, which regulatory domain the adapter works in.
#include "platform/dialog.h"

class CCountrySelectorDlg : public CDialog {
public:
    CCountrySelectorDlg();
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CComboBox m_countryList;
};
