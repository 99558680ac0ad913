/*
 * Lists the wireless networks found by the adapter's survey and takes the chosen one into
 * g_workingSettings. A rescan fills g_surveyEntries on a worker thread; survey::Split sorts the
 * entries into g_surveyResults, and FillList shows the half that matches the working network mode.
 * Rows keep the order of that vector, so a row number is also the index SelectNetwork uses.
 * Choosing a network builds a new record with survey::Joined, checks that it can be stored, and
 * only then replaces the working settings. A secured network then leads to the Configuration page,
 * while an open one is applied at once.
 */
#include "pages/site_survey_tab.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pages/page_host.h"
#include "pages/radio_settings.h"
#include "platform/accessibility.h"
#include "platform/app.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/dialog_templates.h"
#include "settings/settings_file.h"

using namespace res::survey_tab;

namespace {

// Without the worker's jump the bar needs 101 steps of 30 ms, so about three seconds at the least.
constexpr int kProgressStepMs = 30;
constexpr int kProgressFull = 100;
constexpr int kSurveyDone = 99;  // the worker's jump: the bar ends one step later
// The longest SSID that 802.11 allows.
constexpr size_t kSsidBytes = 32;

constexpr const char* kMsgNetworkNameNotStorable =
    "The name of this network contains a line break or a zero byte, which the settings cannot "
    "hold. It cannot be chosen.";
constexpr const char* kMsgHiddenNetwork =
    "This network does not broadcast its name. To join it, type its name as the SSID on the "
    "Configuration page.";

}  // namespace

CSiteSurveyTab::CSiteSurveyTab() : CTabPage(res::IDD_SITE_SURVEY_TAB, "Site Survey Tab") {
    OnNotify(IDC_RESCAN, BN_CLICKED, [this] { OnRescan(); });
    OnNotify(IDC_NETWORK_LIST, NM_CLICK, [this] { OnListClick(); });
    OnNotify(IDC_NETWORK_LIST, NM_DBLCLK, [this] { OnListDblClick(); });
    OnNotify(IDC_CONNECT, BN_CLICKED, [this] { OnConnect(); });
    OnNotify(IDC_NETWORK_LIST, NM_KILLFOCUS, [this] { OnListKillFocus(); });
}

// The status label is bound twice: as a control, for its colour and announcements, and as text, so
// UpdateData(FALSE) is what puts m_strStatus on the page.
void CSiteSurveyTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATUS_GROUP, m_grpStatus);
    DDX_Control(pDX, IDC_RESCAN, m_btnRescan);
    DDX_Control(pDX, IDC_CONNECT, m_btnConnect);
    DDX_Control(pDX, IDC_STATUS, m_stcStatus);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_NETWORK_LIST, m_lstNetworks);
    DDX_Text(pDX, IDC_STATUS, m_strStatus);
}

void CSiteSurveyTab::OnInitPage() {
    // Must come before the SetColumnWidth loop, which takes its widths from
    // g_siteSurveyColumnWidths.
    settings::ReadSiteSurveyListWidths();
    for (size_t i = 0; i < survey::kColumnKeys.size(); ++i)
        m_lstNetworks.InsertColumn(int(i), Text(survey::kColumnKeys[i]).c_str(), LVCFMT_LEFT);
    for (size_t i = 0; i < survey::kColumnKeys.size(); ++i)
        m_lstNetworks.SetColumnWidth(int(i), LOWORD(g_siteSurveyColumnWidths[i]));
    m_lstNetworks.SetExtendedStyle(m_lstNetworks.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    // Stays disabled until a click in the list finds a marked row.
    m_btnConnect.EnableWindow(FALSE);
    m_strStatus.clear();
    m_progress.SetRange(0, kProgressFull);
    m_progress.SetStep(1);
    OnCtlColor();

    // The survey results are global, so a page that is opened again shows the last survey without
    // a new scan.
    SplitResults();
    FillList(NetworksOfMode());
    LoadTexts();
    platform::AnnounceChanges(m_stcStatus);
}

void CSiteSurveyTab::LoadTexts() {
    m_grpStatus.SetWindowText(Text("Status"));
    m_btnRescan.SetWindowText(Text("Rescan"));
    m_btnConnect.SetWindowText(Text("Connect"));
}

void CSiteSurveyTab::SplitResults() {
    // Reads the count from the old results before replacing them, so a caller with new entries
    // must set g_surveyResults.count first.
    g_surveyResults = survey::Split(g_surveyEntries, g_surveyResults.count);
}

// Appends rows without clearing the list; OnRescan empties it beforehand. Inserting in vector
// order is what lets SelectNetwork use the row as an index.
void CSiteSurveyTab::FillList(const std::vector<SurveyEntry>& networks) {
    if (g_surveyResults.count == 0 || networks.empty())
        return;
    for (size_t i = 0; i < networks.size(); ++i) {
        const survey::Cells cells = survey::CellsOf(networks[i]);
        const std::string ssid = cells.hidden ? Text("(hidden network)") : cells.ssid;
        const int row = m_lstNetworks.InsertItem(int(i), ssid.c_str());
        m_lstNetworks.SetItemText(row, 1, cells.mac.c_str());
        m_lstNetworks.SetItemText(row, 2, cells.channel.c_str());
        m_lstNetworks.SetItemText(row, 3, cells.signal.c_str());
        m_lstNetworks.SetItemText(row, 4, Text(cells.wepKey).c_str());
        m_lstNetworks.SetItemText(row, 5, Text(cells.modeKey).c_str());
    }
    UpdateData(FALSE);
}

// ---- handlers ----------------------------------------------------------------------------

void CSiteSurveyTab::OnRescan() {
    m_lstNetworks.DeleteAllItems();
    m_btnConnect.EnableWindow(FALSE);
    ShowStatus("Scanning...");
    CWaitCursor wait;

    // Zero before the worker starts: a survey that ends at once must find its jump kept.
    m_nProgress = 0;
    int found = 0;
    // The worker writes g_surveyEntries and the local variable found, both by reference. Neither
    // may be read, nor this function left, before Wait returns.
    std::unique_ptr<CWinThread> worker = AfxBeginThread([this, &found] {
        found = g_adapter.SiteSurvey(g_surveyEntries.data());
        m_nProgress = kSurveyDone;
        return 0u;
    });
    // No messages meanwhile, so no timer makes an adapter call during the survey; the bar
    // repaints itself at each step.
    int shown = 0;
    // When the survey ends early, the worker's 99 becomes 100 at the next increment; the bar is
    // drawn full once, and 101 ends the loop. For a survey slower than the bar, the counter
    // reaches 101 by itself and the later jump has no effect.
    do {
        m_progress.SetPos(shown);
        Sleep(kProgressStepMs);
        shown = ++m_nProgress;
    } while (shown <= kProgressFull);
    // A survey longer than the bar: wait for it with the bar full, still handling nothing.
    worker->Wait();

    // Set before SplitResults, which takes the number of entries from here.
    g_surveyResults.count = found;
    SplitResults();
    FillList(NetworksOfMode());
    wait.Restore();
    ShowStatus("Finished");
}

void CSiteSurveyTab::OnListClick() {
    UpdateData(TRUE);
    if (m_lstNetworks.GetSelectionMark() == -1) {
        m_btnConnect.EnableWindow(FALSE);
        MessageBeep(MB_OK);
    } else {
        m_btnConnect.EnableWindow(TRUE);
    }
}

// A double-click is Connect.
void CSiteSurveyTab::OnListDblClick() {
    OnConnect();
}

void CSiteSurveyTab::OnConnect() {
    const int mark = m_lstNetworks.GetSelectionMark();
    if (mark == -1)
        MessageBeep(MB_OK);
    else
        SelectNetwork(mark);
}

// Stores the widths the user may have dragged; OnInitPage reads them back when the page is next
// opened.
void CSiteSurveyTab::OnListKillFocus() {
    for (size_t i = 0; i < g_siteSurveyColumnWidths.size(); ++i)
        g_siteSurveyColumnWidths[i] = m_lstNetworks.GetColumnWidth(int(i));
    settings::SaveSiteSurveyListWidths();
}

void CSiteSurveyTab::OnCtlColor() {
    ColourStatusLabel(m_stcStatus);
}

// ---- shared steps ----------------------------------------------------------------------------

const std::vector<SurveyEntry>& CSiteSurveyTab::NetworksOfMode() const {
    // Any mode other than kAdHoc gets the infrastructure list. The reference points into
    // g_surveyResults, which the next split replaces.
    return g_workingSettings.networkMode == kAdHoc ? g_surveyResults.adHoc
                                                   : g_surveyResults.infrastructure;
}

void CSiteSurveyTab::SelectNetwork(int index) {
    const std::vector<SurveyEntry>& networks = NetworksOfMode();
    if (index < 0 || size_t(index) >= networks.size()) {
        MessageBeep(MB_OK);
        return;
    }
    // A copy, so the security checks further down do not depend on the survey results staying as
    // they are.
    const SurveyEntry network = networks[size_t(index)];
    // Its empty name would be the any-network setting: only the user can name it.
    if (survey::IsHidden(network)) {
        ShowWarningFor(*this, kMsgHiddenNetwork);
        return;
    }
    // Built beside the working settings, so a refusal can return with nothing to undo.
    const ProfileRecord joined = survey::Joined(g_workingSettings, network);
    // Settings the file cannot hold are refused before anything changes.
    if (const char* refusal = CProfileStore::StoreRefusal(joined)) {
        // By text: each unit may hold its own copy of the literal.
        if (std::string_view(refusal) == CProfileStore::kMsgSsidNotStorable)
            refusal = kMsgNetworkNameNotStorable;
        ShowWarningFor(*this, refusal);
        return;
    }

    g_profileStatus = kProfileModified;
    g_awaitingLink = true;
    // The Configuration page shows the keys of the working settings: none, so none masked.
    g_maskPassphrase = 0;
    g_maskWepKey = 0;
    // Joined clears the WPA passphrase only for a WPA-PSK network, so its mask is lifted in that
    // case alone.
    if (survey::SecurityOf(network) == kSecurityWpaPsk)
        g_maskWpaPassphrase = 0;
    g_workingSettings = joined;

    // The working settings are already replaced at this point; without a main dialog only the
    // follow-up is skipped. A secured network needs the Configuration page because Joined has
    // emptied its keys.
    if (g_pMainDlg == nullptr)
        return;
    // Both replace this page: nothing of it may be touched afterwards.
    if (survey::SecurityOf(network) != kSecurityNone)
        g_pMainDlg->SelectTab(kConfigurationTab);
    else
        g_pMainDlg->ApplyWorkingSettings();
}

// UpdateWindow paints at once. OnRescan handles no messages while it waits, so "Scanning..." could
// otherwise stay undrawn until the survey is over.
void CSiteSurveyTab::ShowStatus(const char* key) {
    m_strStatus = Text(key);
    UpdateData(FALSE);
    UpdateWindow();
}

namespace survey {

// WPA is tested first, so a network that reports both WPA-PSK and wepEnabled 1 counts as WPA.
NetworkSecurity SecurityOf(const SurveyEntry& e) {
    if (e.security == kSecurityWpaPsk)
        return kSecurityWpaPsk;
    return e.wepEnabled == 1 ? kSecurityWep : kSecurityNone;
}

bool IsHidden(const SurveyEntry& e) {
    const std::string_view ssid = SsidOf(e);
    // npos covers both cases: an empty name, and one of NUL bytes only. A NUL followed by "a" is
    // not hidden.
    return ssid.find_first_not_of('\0') == std::string_view::npos;
}

Cells CellsOf(const SurveyEntry& e) {
    // Indexed by the NetworkSecurity value, so the texts must keep the order of that enumeration
    // and a new value needs an entry here.
    constexpr const char* kSecurityKeys[] = {"No", "Yes", "WPA"};
    return {IsHidden(e) ? std::string() : ReadableSsid(SsidOf(e)),
            FormatMacAddress(e.bssid),
            std::to_string(e.channel),
            std::to_string(e.signal) + "%",
            kSecurityKeys[SecurityOf(e)],
            e.bssType == kAdHoc ? "Ad-Hoc" : "Infrastructure",
            IsHidden(e)};
}

// For display only: Joined takes the raw bytes from SsidOf, never this text.
std::string ReadableSsid(std::string_view ssid) {
    // Unsigned, because plain char may be signed and bytes from 0x80 up would then fail the range
    // tests below.
    const auto* s = reinterpret_cast<const unsigned char*>(ssid.data());
    const size_t length = std::min(ssid.size(), kSsidBytes);
    std::string shown;
    char mark[12];
    for (size_t i = 0; i < length;) {
        // The well-formed UTF-8 sequence here, if any.
        const unsigned char b = s[i];
        // The lead byte gives the length. Continuation bytes, 0xC0, 0xC1 and everything above 0xF4
        // cannot start a sequence and give 0.
        size_t n = b < 0x80                 ? 1
                   : b >= 0xC2 && b <= 0xDF ? 2
                   : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xF0 && b <= 0xF4 ? 4
                                            : 0;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        // Checked before the continuation bytes are read, so the loop never passes the end. A
        // character cut by the 32-byte limit is therefore shown byte by byte.
        if (i + n > length)
            n = 0;
        for (size_t k = 1; k < n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                n = 0;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC, the euro sign.
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point for each length, indexed by n. E0 80 80 decodes to 0, below
        // 0x800, so it is refused as overlong; surrogates and values above 0x10FFFF are refused
        // too.
        constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (n > 1 && (c < kShortest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            n = 0;
        // Only one byte is consumed, so decoding resumes at the next one and a valid character
        // after a bad byte still appears. A lone FF shows as \xFF.
        if (n == 0) {
            std::snprintf(mark, sizeof mark, "\\x%02X", b);
            shown += mark;
            ++i;
            continue;
        }
        // Controls, line and paragraph separators, and the marks that turn text direction.
        const bool invisible = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C ||
                               (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
                               (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
        if (invisible) {
            std::snprintf(mark, sizeof mark, "\\u+%04X", unsigned(c));
            shown += mark;
        } else {
            shown.append(ssid.data() + i, n);
        }
        i += n;
    }
    return shown;
}

SurveyResults Split(const std::array<SurveyEntry, kSurveyCapacity>& entries, int count) {
    SurveyResults results;
    results.count = count;
    // The clamp keeps the loop inside the array and makes a negative count read nothing, while
    // results.count keeps the number as given.
    for (int i = 0; i < std::clamp(count, 0, kSurveyCapacity); ++i) {
        const SurveyEntry& entry = entries[size_t(i)];
        (entry.bssType == kAdHoc ? results.adHoc : results.infrastructure).push_back(entry);
    }
    return results;
}

ProfileRecord Joined(const ProfileRecord& working, const SurveyEntry& network) {
    ProfileRecord r = working;
    r.passphraseFlag = 0;
    r.defaultKey = 1;
    r.wepPassphrase.clear();
    r.wepKeys64.fill(std::string());
    r.wepKeys128.fill(std::string());
    r.channel = network.channel;
    // Set before the switch, whose WPA case picks the authentication mode from r.networkMode.
    r.networkMode = network.bssType == kAdHoc ? kAdHoc : kInfrastructure;
    // Every byte: a name cut at a NUL would be another network's, or any network.
    r.ssid = SsidOf(network);
    r.encryptionMode = kEncryptionOff;
    r.authenticationMode = kAuthAuto;
    switch (SecurityOf(network)) {
        case kSecurityNone:
            break;
        case kSecurityWep:
            r.encryptionMode = kWep;
            break;
        case kSecurityWpaPsk:
            // What choosing WPA on the Configuration page sets up; the passphrase is asked.
            r.encryptionMode = kTkip;
            // WPA-PSK applies to infrastructure networks; an ad hoc network gets kWpaNone instead.
            r.authenticationMode = r.networkMode == kInfrastructure ? kWpaPsk : kWpaNone;
            r.keyLength = 64;
            r.wpaPassphrase.clear();
            break;
    }
    r.preamble = kPreambleAuto;
    r.fragmentationThreshold = advanced::kThresholdOff;
    r.rtsThreshold = advanced::kThresholdOff;
    r.transmitPower = kTxPowerAuto;
    // With autoRate 1, advanced::TxRateEntry returns the automatic entry whatever the rate index
    // holds.
    r.autoRate = 1;
    r.fixedRateIndex = kRate11M;
    return r;
}

}  // namespace survey
