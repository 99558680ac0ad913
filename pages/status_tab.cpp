/*
 * Shows the state of the wireless link on a tab page and chooses the tray icon and tooltip that go
 * with it. Each reading copies the global link status and counters into the controls, then settles
 * whether the channel field needs its fast timer. g_awaitingLink carries the link's history
 * between calls: it is set while no infrastructure link has been noted and cleared when LinkUp
 * notes one. RefreshStatus has to run before FollowLiveChannel, which reads that flag. The
 * functions after the class turn state numbers into display choices and take that state as
 * arguments.
 */
#include "pages/status_tab.h"

#include <cstring>

#include "adapter/adapter.h"
#include "pages/page_host.h"
#include "pages/page_state.h"
#include "platform/accessibility.h"
#include "platform/system.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"

namespace {

using namespace res::status_tab;

constexpr const char* kProductText = "VORLANX KX4036E";
// CTabPage keeps its timers in a map keyed by this id, so another timer of this page needs a
// different number.
constexpr UINT_PTR kChannelTimer = 2;
constexpr UINT kChannelMs = 100;
constexpr DWORD kLinkUpPauseMs = 100;
constexpr const char* kScanning = "Scanning...";
constexpr const char* kEncryptionHint = "Enable Encryption to join this BSS/IBSS";

}  // namespace

CStatusTab::CStatusTab() : CTabPage(res::IDD_STATUS_TAB, "Status Tab") {
    // Both meters get the same look and range. The two show flags start false, which is also the
    // display of a scanning link, so ShowMeters repaints for a mode change only when a refresh
    // finds another kind of link.
    for (CLevelMeterCtrl* meter : {&m_signalMeter, &m_linkQualityMeter}) {
        meter->m_nFirstStop = 8;
        meter->m_nSecondStop = 80;
        meter->m_clrStart = RGB(255, 0, 0);
        meter->m_clrMiddle = RGB(255, 255, 0);
        meter->m_clrEnd = RGB(50, 217, 3);
        meter->m_clrBackground = GetSysColor(COLOR_BTNFACE);
        meter->m_clrText = RGB(0, 0, 0);
        meter->m_nLower = 0;
        meter->m_nUpper = 100;
        meter->m_bShowPercent = false;
        meter->m_bShowAdHoc = false;
    }
}

void CStatusTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGO, m_logo);
    DDX_Control(pDX, IDC_SIGNAL_METER, m_signalMeter);
    DDX_Control(pDX, IDC_LINK_QUALITY_METER, m_linkQualityMeter);
}

void CStatusTab::OnInitPage() {
    CentreLogo(m_logo, false);
    // The page object outlives its window, so an encryption hint left from an earlier showing is
    // dropped here. RefreshStatus brings it back if the link is still refused.
    m_bScanningText = true;
    UpdateData(FALSE);
    platform::AnnounceChanges(*GetDlgItem(IDC_CONNECTED_TO));  // a link found or lost

    CWnd* value = GetDlgItem(IDC_CONNECTED_TO);
    // Measured before the first move, because both layouts derive from this rectangle. The
    // two-line one is 10 pixels taller: a box from 40 to 53 becomes 32 to 55.
    value->GetWindowRect(m_rcValueOneLine);
    ScreenToClient(m_rcValueOneLine);
    m_rcValueTwoLines = m_rcValueOneLine;
    m_rcValueTwoLines.top -= 8;
    m_rcValueTwoLines.bottom += 2;
    value->MoveWindow(std::strlen(g_linkStatus.ssid) > 10 ? m_rcValueTwoLines : m_rcValueOneLine);

    LoadTexts();
    RefreshStatus();
    FollowLiveChannel();
    Invalidate(FALSE);
}

void CStatusTab::OnTimer(UINT_PTR id) {
    if (id == kChannelTimer)
        ShowChannel();
    CTabPage::OnTimer(id);
}

// Each 500 ms reading refreshes the page in the same wakeup.
void CStatusTab::OnReading() {
    RefreshStatus();
    FollowLiveChannel();
}

void CStatusTab::LoadTexts() {
    for (auto [id, key] :
         {std::pair{IDC_CONNECTED_TO_LABEL, "Connected To:"},
          std::pair{IDC_NETWORK_MODE_LABEL, "Network Mode:"},
          std::pair{IDC_CHANNEL_LABEL, "Channel:"}, std::pair{IDC_TX_RATE_LABEL, "Transmit Rate:"},
          std::pair{IDC_ENCRYPTION_LABEL, "Encryption:"},
          std::pair{IDC_DATA_TX_LABEL, "Data Transmitted:"},
          std::pair{IDC_DATA_RX_LABEL, "Data Received:"},
          std::pair{IDC_SIGNAL_LABEL, "Signal Strength:"},
          std::pair{IDC_LINK_QUALITY_LABEL, "Link Quality:"}})
        SetDlgItemText(id, Text(key).c_str());
}

// Copies the link status into the controls and notes a new link on the way. The meters' background
// is renewed ahead of the ready check, so it follows the system colour even while the adapter is
// not ready and everything else stays as it was.
void CStatusTab::RefreshStatus() {
    m_signalMeter.m_clrBackground = m_linkQualityMeter.m_clrBackground = GetSysColor(COLOR_BTNFACE);
    if (g_adapterReady != 1)
        return;

    const LinkStatus& link = g_linkStatus;
    switch (link.linkState) {
        case kLinkScanning:
            // The flag outlives the refused state that cleared it: a refused link that falls back
            // to scanning keeps showing the hint until a link comes up.
            SetDlgItemText(IDC_CONNECTED_TO,
                           Text(m_bScanningText ? kScanning : kEncryptionHint).c_str());
            g_awaitingLink = true;
            break;
        case kLinkInfrastructure:
            ShowConnectedTo();
            m_bScanningText = true;
            // True only at the first refresh after some other state, so the pause and the channel
            // query happen once per link and not at each reading.
            if (g_awaitingLink)
                LinkUp(true);
            break;
        case kLinkAdHoc:
            ShowConnectedTo();
            // Stays set during an ad hoc link, since LinkUp(false) does not clear it. A later
            // infrastructure link therefore counts as new.
            g_awaitingLink = true;
            m_bScanningText = true;
            LinkUp(false);
            break;
        case kLinkRefused:
            // The network wants encryption that is not set up: say so instead of scanning.
            m_bScanningText = g_adapter.IsAuthenticationOk() != 0;
            SetDlgItemText(IDC_CONNECTED_TO,
                           Text(m_bScanningText ? kScanning : kEncryptionHint).c_str());
            g_awaitingLink = true;
            break;
        default:
            // An unlisted state leaves the network text and the meters alone, but the next
            // infrastructure link still has its channel noted.
            g_awaitingLink = true;
            break;
    }
    if (const std::optional<MeterDisplay> meters = MetersForLinkState(link.linkState)) {
        ShowMeters(meters->percent, meters->adHoc, meters->linkPositions ? link.signalStrength : 0,
                   meters->linkPositions ? link.linkQuality : 0);
    }

    SetDlgItemText(IDC_NETWORK_MODE, Text(NetworkModeKey(link.networkMode)).c_str());
    SetDlgItemText(IDC_TX_RATE, Text(TxRateKey(link.txRateIndex)).c_str());
    if (const char* encryption = EncryptionKey(link.privacyMode, link.keyLength))
        SetDlgItemText(IDC_ENCRYPTION, Text(encryption).c_str());
    SetDlgItemText(IDC_DATA_TX,
                   std::to_string(static_cast<std::int32_t>(g_statistics.txPackets)).c_str());
    SetDlgItemText(IDC_DATA_RX,
                   std::to_string(static_cast<std::int32_t>(g_statistics.rxPackets)).c_str());
}

// While the adapter scans, the main dialog keeps `channel` current, so the value hops. A link
// shows the channel noted when it came up; until a refresh has noted it, the noted one is 0 or
// the previous link's, so the live one is shown (an ad hoc cell's is noted at every refresh).
void CStatusTab::ShowChannel() {
    const LinkStatus& link = g_linkStatus;
    const int channel =
        ShowsLiveChannel(link.linkState, g_awaitingLink) ? link.channel : link.connectChannel;
    SetDlgItemText(IDC_CHANNEL, std::to_string(channel).c_str());
}

// A noted channel changes only at a refresh, which shows it: the channel timer would wake the
// program ten times a second for nothing.
void CStatusTab::FollowLiveChannel() {
    // Read after RefreshStatus, which may just have cleared the flag: a freshly noted link then
    // stops the timer in this same pass.
    const bool live = ShowsLiveChannel(g_linkStatus.linkState, g_awaitingLink);
    if (live && g_pMainDlg != nullptr)
        g_pMainDlg->FollowLiveChannel();
    ShowChannel();
    // Does nothing when the timer is already in the wanted state, so calling this at every reading
    // does not restart the interval.
    RunPageTimer(kChannelTimer, kChannelMs, live);
}

void CStatusTab::ShowConnectedTo() {
    const ConnectedToText value = FormatConnectedTo(g_linkStatus.ssid, g_linkStatus.bssid);
    CWnd* control = GetDlgItem(IDC_CONNECTED_TO);
    // Repeated at each refresh because the next network's name may need the other layout.
    control->MoveWindow(value.twoLines ? m_rcValueTwoLines : m_rcValueOneLine);
    control->SetWindowText(value.text);
}

// The channel of a new link is noted once: the adapter reports it, and both profile records
// take it. A link in an infrastructure network settles first.
void CStatusTab::LinkUp(bool firstInfrastructureRefresh) {
    if (firstInfrastructureRefresh) {
        // Cleared here so that the next refresh skips LinkUp. The pause blocks the calling thread,
        // which is why it is limited to this one pass.
        g_awaitingLink = false;
        Sleep(kLinkUpPauseMs);
    }
    // Has to come before the copies below, which take the channel from the structure passed here.
    // With both settings records given the same number, the channel makes no difference between
    // them.
    g_adapter.RefreshChannel(&g_linkStatus);
    g_linkStatus.connectChannel = g_linkStatus.channel;
    g_workingSettings.channel = g_linkStatus.channel;
    g_savedSettings.channel = g_linkStatus.channel;
}

void CStatusTab::ShowMeters(bool percent, bool adHoc, int signal, int quality) {
    for (auto [meter, position] :
         {std::pair{&m_signalMeter, signal}, std::pair{&m_linkQualityMeter, quality}}) {
        // Repaints only on a change of mode, so a steady link costs no painting at each reading.
        if (meter->m_bShowPercent != percent || meter->m_bShowAdHoc != adHoc) {
            meter->m_bShowPercent = percent;
            meter->m_bShowAdHoc = adHoc;
            meter->Invalidate(FALSE);
        }
        // A moved bar is painted with the texts of this refresh, not in a paint of its own.
        if (meter->m_nPos != position) {
            meter->SetRedraw(FALSE);
            meter->SetPos(position);
            meter->SetRedraw(TRUE);
        }
    }
}

void CStatusTab::UpdateTrayIcon(int signalStrength) {
    const UINT icon = TrayIconFor(g_linkStatus.networkMode, signalStrength);
    // The wording follows the icon and not linkState: outside ad hoc mode, a signal of 0 reads as
    // scanning even if a link is reported. The network name belongs to the second branch only.
    const std::string tip =
        std::string(kProductText) + " " +
        (icon == res::IDI_TRAY_NO_LINK
             ? g_languageTable.Lookup("System Tray", "Scanning")
             : g_languageTable.Lookup("System Tray", "Connect to") + " " + g_linkStatus.ssid);
    if (g_pMainDlg != nullptr)
        g_pMainDlg->SetTrayIconAndTip(icon, tip);
}

void CStatusTab::FollowLinkState() {
    // Only ever sets the flag. During an infrastructure link it is left alone, so a link that
    // returned while the page was hidden stays pending until a refresh notes it.
    if (g_linkStatus.linkState != kLinkInfrastructure)
        g_awaitingLink = true;
}

// ---- the tables ---------------------------------------------------------------------------------

std::optional<MeterDisplay> MetersForLinkState(int linkState) {
    switch (linkState) {
        case kLinkScanning:
        case kLinkRefused:
            return MeterDisplay{false, false, false};
        case kLinkInfrastructure:
            // The one state whose bars show measured values; the others that set the meters put
            // both bars at 0.
            return MeterDisplay{true, false, true};
        case kLinkAdHoc:
            return MeterDisplay{false, true, false};
        default:
            return std::nullopt;
    }
}

bool ShowsLiveChannel(int linkState, bool awaitingLink) {
    // Unlisted states count as linked here, but RefreshStatus sets awaitingLink for them, so they
    // show the live channel too. An infrastructure link shows the noted one once the flag is
    // cleared.
    const bool linked = linkState != kLinkScanning && linkState != kLinkRefused;
    return !linked || awaitingLink;
}

UINT TrayIconFor(int networkMode, int signalStrength) {
    // Tested before the signal, so an ad hoc link with signal 0 does not get the no-link icon.
    if (networkMode == kAdHoc)
        return res::IDI_TRAY_GOOD;
    if (signalStrength == 0)
        return res::IDI_TRAY_NO_LINK;
    // The bounds are inclusive: 5 is weak, 6 and 39 are medium, and 40 is good.
    if (signalStrength >= 1 && signalStrength <= 5)
        return res::IDI_TRAY_WEAK;
    if (signalStrength >= 6 && signalStrength <= 39)
        return res::IDI_TRAY_MEDIUM;
    return res::IDI_TRAY_GOOD;
}

const char* NetworkModeKey(int networkMode) {
    return networkMode == kAdHoc ? "802.11 Ad-Hoc" : "Infrastructure";
}

const char* TxRateKey(int txRateIndex) {
    switch (txRateIndex) {
        case kRate1M:
            return "1 Mbps";
        case kRate2M:
            return "2 Mbps";
        case kRate5_5M:
            return "5.5 Mbps";
        // Any index other than the three above reads as the highest rate.
        default:
            return "11 Mbps";
    }
}

const char* EncryptionKey(int privacyMode, int keyLength) {
    // The mode decides before the key length, which counts only when the mode is neither off, TKIP
    // nor AES.
    if (privacyMode == kEncryptionOff)
        return "Disable";
    if (privacyMode == kTkip || privacyMode == kAes)
        return "WPA";
    if (keyLength == 64)
        return "64-bit WEP";
    if (keyLength == 128)
        return "128-bit WEP";
    return nullptr;
}

ConnectedToText FormatConnectedTo(const char* ssid, const std::uint8_t (&bssid)[6]) {
    // The same limit as in OnInitPage, and the two must change together or the text and its box
    // disagree. A name of 10 characters stays on one line; one of 11 puts the address on the
    // second.
    const bool twoLines = std::strlen(ssid) > 10;
    return {std::string(ssid) + (twoLines ? " : \n" : " : ") + FormatMacAddress(bssid), twoLines};
}
