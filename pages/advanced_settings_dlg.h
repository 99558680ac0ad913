#pragma once

// The radio settings the Configuration page does not show: transmit rate, power saving,
// transmit power, preamble, and the fragmentation and RTS/CTS thresholds. OK writes all six
// into the working settings; Cancel and the close box write nothing.
#include <string>

#include "pages/page_helpers.h"
#include "pages/radio_settings.h"
#include "platform/dialog.h"

class CAdvancedSettingsDlg : public CDialog, private CLanguageSection {
public:
    CAdvancedSettingsDlg();

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void OnSelChangeSetting();
    void OnCustomDrawFragmentation();
    void OnCustomDrawRts();
    void OnCtlColor(CStatic& label);

    void LoadTexts();
    void FillControls();
    void ShowThreshold(CSliderCtrl& slider, CStatic& number, CStatic& state);
    template <size_t N>
    void Fill(CComboBox& list, const char* const (&entries)[N], int selected);

    int m_nChanged = 0;
    int m_nFragmentationShown = 0;
    int m_nRtsShown = 0;
    CButton m_btnCancel;
    CButton m_btnOK;
    CComboBox m_cbTxRate;
    CStatic m_lblRtsState;
    CStatic m_lblFragmentationState;
    CStatic m_lblRtsValue;
    CStatic m_lblFragmentationValue;
    CComboBox m_cbTxPower;
    CComboBox m_cbPowerSaving;
    CSliderCtrl m_sliderRts;
    CSliderCtrl m_sliderFragmentation;
    CComboBox m_cbPreamble;
    std::string m_strPowerSavingLabel;
    std::string m_strTxRateLabel;
    std::string m_strTxPowerLabel;
    std::string m_strPreambleLabel;
    std::string m_strFragmentationLabel;
    std::string m_strRtsLabel;
};
