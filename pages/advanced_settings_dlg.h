#pragma once

// The radio settings the Configuration page does not show: transmit rate, power saving,
// transmit power, preamble, and the fragmentation and RTS/CTS thresholds. OK writes all six
// into the working settings; Cancel and the close box write nothing.
#include <string>

#include "pages/page_helpers.h"
#include "platform/dialog.h"

namespace advanced {

constexpr int kThresholdMin = 256;
constexpr int kThresholdOff = 2432;  // the top of the range: the threshold is not used

// List entries of each setting, and the settings they stand for.
struct TxRate {
    int autoRate;
    int rateIndex;
};
constexpr int kAutomaticRateEntry = 4;
constexpr int TxRateEntry(int autoRate, int rateIndex) {
    if (autoRate == 1)
        return kAutomaticRateEntry;
    return rateIndex >= 0 && rateIndex <= 3 ? rateIndex : kAutomaticRateEntry;
}
constexpr TxRate TxRateOf(int entry) {
    return entry >= 0 && entry <= 3 ? TxRate{0, entry} : TxRate{1, 3};
}

// Entry 0 is automatic, then 100 % down to the minimum.
constexpr int TxPowerEntry(int power) {
    return power >= 0 && power <= 5 ? 6 - power : 0;
}
constexpr int TxPowerOf(int entry) {
    return entry >= 1 && entry <= 6 ? 6 - entry : 6;
}

// Entries: automatic, long, short; stored as 1 automatic, 0 long, 2 short.
constexpr int PreambleEntry(int preamble) {
    return preamble == 0 ? 1 : preamble == 2 ? 2 : 0;
}
constexpr int PreambleOf(int entry) {
    return entry == 1 ? 0 : entry == 2 ? 2 : 1;
}

constexpr int PowerSavingEntry(int mode) {
    return mode == 1 || mode == 2 ? mode : 0;
}
constexpr int PowerSavingOf(int entry) {
    return entry == 1 || entry == 2 ? entry : 0;
}

}  // namespace advanced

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
