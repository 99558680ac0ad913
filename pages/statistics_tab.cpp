/*
 * Shows transmit and receive traffic as two histograms with kilobit figures, and the adapter's
 * packet counts below the same headings. AddTrafficSample turns byte differences into a bar and a
 * figure for each direction, while OnReading refreshes colours and packet counts. The figures live
 * in string members and reach the page only through UpdateData(FALSE), so new kilobit texts appear
 * with the next such call, normally the one in ShowPackets.
 */
#include "pages/statistics_tab.h"

#include <algorithm>

#include "adapter/adapter.h"
#include "resources/dialog_templates.h"

namespace {

using namespace res::stats_tab;

constexpr int kLabelStripWidth = 47;
// Also the number of scale labels, so the line count and kScaleLabels change together.
constexpr int kGridLines = 6;
// In bits, while the labels are in kilobits: 100,000,000 / 1000 gives the top label, 100000.
constexpr double kScaleMaximum = 100'000'000;
constexpr const char* kScaleLabels[kGridLines] = {"100000", "10000", "1000", "100", "10", "0"};
constexpr double kSampleCap = 6'000'000;

}  // namespace

CStatisticsTab::CStatisticsTab() : CTabPage(res::IDD_STATISTICS_TAB, "Statistics Tab") {}

// Captions and figures are all exchanged as text, so every UpdateData(FALSE) writes the whole set,
// not just the value that changed.
void CStatisticsTab::DoDataExchange(CDataExchange* pDX) {
    CTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TX_HISTOGRAM, m_histTx);
    DDX_Control(pDX, IDC_RX_HISTOGRAM, m_histRx);
    DDX_Text(pDX, IDC_TX_KBITS, m_strTxKbits);
    DDX_Text(pDX, IDC_RX_KBITS, m_strRxKbits);
    DDX_Text(pDX, IDC_TX_PACKETS, m_strTxPackets);
    DDX_Text(pDX, IDC_RX_PACKETS, m_strRxPackets);
    DDX_Text(pDX, IDC_PERFORMANCE_GROUP, m_strPerformanceGroup);
    DDX_Text(pDX, IDC_STATISTICS_GROUP, m_strStatisticsGroup);
    DDX_Text(pDX, IDC_TX_KBITS_TITLE, m_strTxKbitsTitle);
    DDX_Text(pDX, IDC_TX_KBITS_LABEL, m_strTxKbitsLabel);
    DDX_Text(pDX, IDC_TX_PACKETS_TITLE, m_strTxPacketsTitle);
    DDX_Text(pDX, IDC_TX_PACKETS_LABEL, m_strTxPacketsLabel);
    DDX_Text(pDX, IDC_RX_KBITS_TITLE, m_strRxKbitsTitle);
    DDX_Text(pDX, IDC_RX_KBITS_LABEL, m_strRxKbitsLabel);
    DDX_Text(pDX, IDC_RX_PACKETS_TITLE, m_strRxPacketsTitle);
    DDX_Text(pDX, IDC_RX_PACKETS_LABEL, m_strRxPacketsLabel);
}

void CStatisticsTab::OnInitPage() {
    for (CHistogramCtrl* histogram : {&m_histTx, &m_histRx}) {
        histogram->SetLabelWidth(kLabelStripWidth);
        histogram->SetLineCount(kGridLines);
        histogram->m_clrLabelBack = GetSysColor(COLOR_BTNFACE);
        histogram->m_clrLabelText = GetSysColor(COLOR_BTNSHADOW);
        histogram->SetMaximum(kScaleMaximum);
        histogram->CreateSmallFont();
        // Copies all six labels, so m_strLabels must have room for at least kGridLines entries.
        std::copy(std::begin(kScaleLabels), std::end(kScaleLabels), histogram->m_strLabels);
    }
    // Only the colours differ between the two: red for transmit, green for receive.
    m_histTx.m_clrGrid = RGB(132, 21, 38);
    m_histTx.m_clrBar = RGB(255, 0, 0);
    m_histRx.m_clrGrid = RGB(22, 124, 41);
    m_histRx.m_clrBar = RGB(0, 255, 0);
    UpdateData(FALSE);
    RedrawWindow();
    // Comes last and ends with its own UpdateData(FALSE), which is what puts the captions on the
    // page.
    LoadTexts();
}

// Each 500 ms reading redraws the page in the same wakeup.
void CStatisticsTab::OnReading() {
    // Both strips follow the desktop's colours.
    for (CHistogramCtrl* histogram : {&m_histTx, &m_histRx}) {
        histogram->m_clrLabelBack = GetSysColor(COLOR_BTNFACE);
        histogram->m_clrLabelText = GetSysColor(COLOR_BTNSHADOW);
    }
    // While the adapter is not ready the packet counts keep their last texts.
    if (g_adapterReady == 1)
        ShowPackets();
}

// Expects the bytes moved since the previous sample, not running totals. The bars get their
// samples here, but the two texts are only stored.
void CStatisticsTab::AddTrafficSample(std::uint32_t txBytesDelta, std::uint32_t rxBytesDelta) {
    const TrafficSample tx = TrafficSampleOf(txBytesDelta);
    const TrafficSample rx = TrafficSampleOf(rxBytesDelta);
    m_strTxKbits = std::to_string(tx.kilobits);
    m_strRxKbits = std::to_string(rx.kilobits);
    m_histTx.AddSample(tx.sample);
    m_histRx.AddSample(rx.sample);
}

void CStatisticsTab::LoadTexts() {
    m_strPerformanceGroup = Text("Transmit/Receive Performance");
    m_strStatisticsGroup = Text("Transmit/Receive Statistics");
    // Each direction's two headings share one translation, as do the unit labels of both
    // directions.
    m_strTxKbitsTitle = m_strTxPacketsTitle = Text("Transmit");
    m_strRxKbitsTitle = m_strRxPacketsTitle = Text("Receive");
    m_strTxKbitsLabel = m_strRxKbitsLabel = Text("Kbits:");
    m_strTxPacketsLabel = m_strRxPacketsLabel = Text("Packets:");
    for (CHistogramCtrl* histogram : {&m_histTx, &m_histRx}) {
        histogram->m_strPeakLabel = Text("Max.");
        histogram->m_strCurrentLabel = Text("Current");
        histogram->m_strUnit = Text("Kbps/sec");
    }
    UpdateData(FALSE);
}

void CStatisticsTab::ShowPackets() {
    m_strTxPackets = std::to_string(static_cast<std::int32_t>(g_statistics.txPackets));
    m_strRxPackets = std::to_string(static_cast<std::int32_t>(g_statistics.rxPackets));
    UpdateData(FALSE);
    // Redraws the page after the texts are in place, so the histograms show their newest samples
    // as well.
    RedrawWindow();
}

// 125,000 bytes are 1,000,000 bits: the figure is 1000 and the bar gets 1,000,000. With 1,000,000
// bytes the figure is 8000, but the bar's 8,000,000 is held at kSampleCap, 6,000,000; the cap
// never touches the figure.
TrafficSample TrafficSampleOf(std::uint32_t byteDelta) {
    const std::uint32_t bits = byteDelta * 8u;
    // The largest 32-bit value divided by 1000 is 4,294,967, so the cast to a signed number cannot
    // overflow.
    return {static_cast<std::int32_t>(bits / 1000u),
            std::min(static_cast<double>(bits % 10'000'000u), kSampleCap)};
}
