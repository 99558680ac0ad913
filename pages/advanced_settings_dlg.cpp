/*
 * Edits six radio settings held in g_workingSettings. Opening the dialog sets the slider ranges,
 * loads the texts and fills the controls from the record. While it is open, the handlers merely
 * note a list change or refresh the threshold labels. OnOK converts the selections back into
 * stored values, writes them to the record and enables Apply on the main dialog if something was
 * touched.
 */
#include "pages/advanced_settings_dlg.h"

#include "pages/page_host.h"
#include "resources/dialog_templates.h"
#include "settings/profile_store.h"

using namespace res::advanced_dlg;

namespace {

constexpr int kTickEvery = 100;

// The position in these lists is what the advanced:: conversion functions produce and read back,
// so reordering or inserting an entry means changing both directions of its conversion.
constexpr const char* kTxRates[] = {"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps", "Fully Automatic"};
constexpr const char* kPreambles[] = {"Auto", "Long Tx Preamble", "Short Tx Preamble"};
constexpr const char* kTxPowers[] = {"Auto", "100 %", "75 %", "50 %", "25 %", "12.5 %", "Minimum"};
constexpr const char* kPowerSavings[] = {"Off", "Normal", "Maximum"};

}  // namespace

CAdvancedSettingsDlg::CAdvancedSettingsDlg()
    : CDialog(res::IDD_ADVANCED_SETTINGS), CLanguageSection("Advanced Tab") {
    OnNotify(IDC_PREAMBLE, CBN_SELCHANGE, [this] { OnSelChangeSetting(); });
    // The sliders' custom draw serves as their change signal: a redraw, whether from dragging or
    // from Invalidate, refreshes the number and the state label.
    OnNotify(IDC_FRAGMENTATION, NM_CUSTOMDRAW, [this] { OnCustomDrawFragmentation(); });
    OnNotify(IDC_RTS, NM_CUSTOMDRAW, [this] { OnCustomDrawRts(); });
    OnNotify(IDC_TX_POWER, CBN_SELCHANGE, [this] { OnSelChangeSetting(); });
    OnNotify(IDC_POWER_SAVING, CBN_SELCHANGE, [this] { OnSelChangeSetting(); });
    OnNotify(IDC_TX_RATE, CBN_SELCHANGE, [this] { OnSelChangeSetting(); });
}

void CAdvancedSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_OK, m_btnOK);
    DDX_Control(pDX, IDC_TX_RATE, m_cbTxRate);
    DDX_Control(pDX, IDC_RTS_STATE, m_lblRtsState);
    DDX_Control(pDX, IDC_FRAGMENTATION_STATE, m_lblFragmentationState);
    DDX_Control(pDX, IDC_RTS_VALUE, m_lblRtsValue);
    DDX_Control(pDX, IDC_FRAGMENTATION_VALUE, m_lblFragmentationValue);
    DDX_Control(pDX, IDC_TX_POWER, m_cbTxPower);
    DDX_Control(pDX, IDC_POWER_SAVING, m_cbPowerSaving);
    DDX_Control(pDX, IDC_RTS, m_sliderRts);
    DDX_Control(pDX, IDC_FRAGMENTATION, m_sliderFragmentation);
    DDX_Control(pDX, IDC_PREAMBLE, m_cbPreamble);
    DDX_Text(pDX, IDC_POWER_SAVING_LABEL, m_strPowerSavingLabel);
    DDX_Text(pDX, IDC_TX_RATE_LABEL, m_strTxRateLabel);
    DDX_Text(pDX, IDC_TX_POWER_LABEL, m_strTxPowerLabel);
    DDX_Text(pDX, IDC_PREAMBLE_LABEL, m_strPreambleLabel);
    DDX_Text(pDX, IDC_FRAGMENTATION_LABEL, m_strFragmentationLabel);
    DDX_Text(pDX, IDC_RTS_LABEL, m_strRtsLabel);
}

BOOL CAdvancedSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (CSliderCtrl* slider : {&m_sliderFragmentation, &m_sliderRts}) {
        slider->SetRange(advanced::kThresholdMin, advanced::kThresholdOff, FALSE);
        slider->SetTicFreq(kTickEvery);
    }
    m_nChanged = 0;
    // The platform has no control-colour request: the status labels get their colours once.
    OnCtlColor(m_lblFragmentationState);
    OnCtlColor(m_lblRtsState);
    LoadTexts();
    FillControls();
    ShowWindow(SW_SHOW);
    // Read back from the sliders, not from the record: a slider keeps its position inside its
    // range, so a stored value beyond the range would otherwise look like a move made by the user.
    m_nFragmentationShown = m_sliderFragmentation.GetPos();
    m_nRtsShown = m_sliderRts.GetPos();
    return TRUE;
}

void CAdvancedSettingsDlg::LoadTexts() {
    SetWindowText(Text("Advanced Settings"));
    m_strTxRateLabel = Text("Transmit Rate:");
    m_strPowerSavingLabel = Text("Power Saving:");
    m_strTxPowerLabel = Text("Transmit Power:");
    m_strPreambleLabel = Text("Preamble Type:");
    m_strFragmentationLabel = Text("Fragmentation Threshold:");
    m_strRtsLabel = Text("RTS/CTS Threshold:");
    m_btnOK.SetWindowText(Text("OK"));
    m_btnCancel.SetWindowText(Text("Cancel"));
}

void CAdvancedSettingsDlg::FillControls() {
    const ProfileRecord& w = g_workingSettings;
    Fill(m_cbTxRate, kTxRates, advanced::TxRateEntry(w.autoRate, w.fixedRateIndex));
    Fill(m_cbPreamble, kPreambles, advanced::PreambleEntry(w.preamble));
    m_sliderFragmentation.SetPos(w.fragmentationThreshold);
    // The redraw brings on the custom-draw handler, which sets the enabled or disabled label; this
    // function itself writes just the number.
    m_sliderFragmentation.Invalidate();
    m_lblFragmentationValue.SetWindowText(std::to_string(w.fragmentationThreshold));
    m_sliderRts.SetPos(w.rtsThreshold);
    m_sliderRts.Invalidate();
    m_lblRtsValue.SetWindowText(std::to_string(w.rtsThreshold));
    Fill(m_cbTxPower, kTxPowers, advanced::TxPowerEntry(w.transmitPower));
    Fill(m_cbPowerSaving, kPowerSavings, advanced::PowerSavingEntry(w.powerSaveMode));
    // LoadTexts has only stored the label strings in members; this call puts them on the page, so
    // it has to come after LoadTexts.
    UpdateData(FALSE);
}

// ---- handlers ----------------------------------------------------------------------------

void CAdvancedSettingsDlg::OnSelChangeSetting() {
    m_nChanged = 1;
}

void CAdvancedSettingsDlg::OnCustomDrawFragmentation() {
    ShowThreshold(m_sliderFragmentation, m_lblFragmentationValue, m_lblFragmentationState);
}

void CAdvancedSettingsDlg::OnCustomDrawRts() {
    ShowThreshold(m_sliderRts, m_lblRtsValue, m_lblRtsState);
}

void CAdvancedSettingsDlg::OnCtlColor(CStatic& label) {
    ColourStatusLabel(label);
}

void CAdvancedSettingsDlg::OnOK() {
    UpdateData(TRUE);
    ProfileRecord& w = g_workingSettings;
    // One list entry decides two fields, the automatic flag and the fixed rate index, so they are
    // written together.
    const advanced::TxRate rate = advanced::TxRateOf(m_cbTxRate.GetCurSel());
    w.autoRate = rate.autoRate;
    w.fixedRateIndex = rate.rateIndex;
    w.powerSaveMode = advanced::PowerSavingOf(m_cbPowerSaving.GetCurSel());
    w.transmitPower = advanced::TxPowerOf(m_cbTxPower.GetCurSel());
    w.preamble = advanced::PreambleOf(m_cbPreamble.GetCurSel());
    w.fragmentationThreshold = m_sliderFragmentation.GetPos();
    w.rtsThreshold = m_sliderRts.GetPos();
    // Moving a slider does not set m_nChanged, so the positions are compared with those at
    // opening. A slider dragged away and back counts as unmoved, while a list changed and changed
    // back still counts as changed.
    const bool moved = m_sliderFragmentation.GetPos() != m_nFragmentationShown ||
                       m_sliderRts.GetPos() != m_nRtsShown;
    if ((m_nChanged == 1 || moved) && g_pMainDlg != nullptr)
        g_pMainDlg->EnableApply(TRUE);
    // Closes the dialog, so the controls are read before this call.
    CDialog::OnOK();
}

void CAdvancedSettingsDlg::ShowThreshold(CSliderCtrl& slider, CStatic& number, CStatic& state) {
    const int position = slider.GetPos();
    number.SetWindowText(std::to_string(position));
    // The upper end of the range means the threshold is off; a position one step below it already
    // counts as enabled.
    state.SetWindowText(Text(position == advanced::kThresholdOff ? "(Disable)" : "(Enable)"));
}

// Taking the array by reference lets N follow the table, so a new entry needs no separate count.
// The list is emptied first, as a second fill would otherwise append duplicates.
template <size_t N>
void CAdvancedSettingsDlg::Fill(CComboBox& list, const char* const (&entries)[N], int selected) {
    list.ResetContent();
    for (size_t i = 0; i < N; ++i)
        list.InsertString(int(i), Text(entries[i]).c_str());
    list.SetCurSel(selected);
}
