#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/level_meter_ctrl.h"
#include "controls/logo_static.h"
#include "pages/tab_page.h"

class CStatusTab : public CTabPage {
public:
    CStatusTab();

    // Chooses the tray icon and tooltip from the link; called on every poll, with or
    // without the page's window.
    void UpdateTrayIcon(int signalStrength);
    // Also on every poll: while the window is hidden the page does not refresh, yet a link that
    // drops meanwhile must have its channel noted again when it comes back.
    void FollowLinkState();

    // Which message kLinkScanning shows: "Scanning..." (true) or the encryption hint that a
    // refused link left behind (false).
    bool m_bScanningText = true;
    CLogoStatic m_logo;
    CLevelMeterCtrl m_signalMeter;
    CLevelMeterCtrl m_linkQualityMeter;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitPage() override;
    void OnTimer(UINT_PTR id) override;
    void OnReading() override;

private:
    void LoadTexts();
    void RefreshStatus();
    void ShowChannel();
    void FollowLiveChannel();
    void ShowConnectedTo();
    void LinkUp(bool pause);
    void ShowMeters(bool percent, bool adHoc, int signal, int quality);

    CRect m_rcValueOneLine;
    CRect m_rcValueTwoLines;
};

extern CStatusTab g_statusTab;

// ---- the page's tables, for tests ------------------------------------------------------------

// How the meters show a link state; nothing for states that leave them as they are.
struct MeterDisplay {
    bool percent;
    bool adHoc;
    bool linkPositions;  // signal strength and link quality; otherwise position 0
};
std::optional<MeterDisplay> MetersForLinkState(int linkState);

// Whether the channel field shows the live channel, which hops while the adapter scans, or the
// channel noted when the link came up, which changes only at a refresh. Only the live one needs
// the 100 ms channel timers.
bool ShowsLiveChannel(int linkState, bool awaitingLink);

// The tray icon of a link: every ad hoc link shows as good, others by their signal.
UINT TrayIconFor(int networkMode, int signalStrength);

// Language keys (section "Status Tab") of the values.
const char* NetworkModeKey(int networkMode);
const char* TxRateKey(int txRateIndex);
// Nothing when the field keeps what it shows (a WEP key length other than 64 or 128).
const char* EncryptionKey(int privacyMode, int keyLength);

// "SSID : BSSID", on two lines when the SSID is longer than 10 characters.
struct ConnectedToText {
    std::string text;
    bool twoLines;
};
ConnectedToText FormatConnectedTo(const char* ssid, const std::uint8_t (&bssid)[6]);
