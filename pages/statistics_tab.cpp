#include "pages/statistics_tab.h"

#include "resources/dialog_templates.h"

namespace {

constexpr double kSampleCap = 6'000'000;

// The arithmetic is unsigned 32-bit on purpose: a delta above 512 MB wraps like the
// counters it comes from.
void Add(std::uint32_t bytes, std::string& kbitsText, std::deque<double>& samples) {
    const std::uint32_t bits = bytes * 8u;
    kbitsText = std::to_string(static_cast<std::int32_t>(bits / 1000u));
    samples.push_back(std::min(static_cast<double>(bits % 10'000'000u), kSampleCap));
    if (samples.size() > CStatisticsTab::kKeptSamples)
        samples.pop_front();
}

}  // namespace

CStatisticsTab::CStatisticsTab() : CTabPage(res::IDD_STATISTICS_TAB) {}

void CStatisticsTab::AddTrafficSample(std::uint32_t txBytesDelta, std::uint32_t rxBytesDelta) {
    Add(txBytesDelta, m_strTxKbits, m_txSamples);
    Add(rxBytesDelta, m_strRxKbits, m_rxSamples);
}
