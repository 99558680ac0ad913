#pragma once

#include <cstdint>
#include <string>

#include "controls/histogram_ctrl.h"
#include "pages/tab_page.h"

class CStatisticsTab : public CTabPage {
public:
    CStatisticsTab();

    // One poll's traffic, in bytes per direction: the kilobit texts and one throughput
    // sample per histogram. Samples arrive whether or not the page's window exists.
    void AddTrafficSample(std::uint32_t txBytesDelta, std::uint32_t rxBytesDelta);

    CHistogramCtrl m_histTx;
    CHistogramCtrl m_histRx;
    std::string m_strTxKbits;
    std::string m_strRxKbits;
    std::string m_strTxPackets;
    std::string m_strRxPackets;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitPage() override;
    void OnReading() override;

private:
    void LoadTexts();
    void ShowPackets();

    std::string m_strPerformanceGroup, m_strStatisticsGroup;
    std::string m_strTxKbitsTitle, m_strTxKbitsLabel, m_strRxKbitsTitle, m_strRxKbitsLabel;
    std::string m_strTxPacketsTitle, m_strTxPacketsLabel, m_strRxPacketsTitle, m_strRxPacketsLabel;
};

extern CStatisticsTab g_statisticsTab;

// One direction of a poll: the kilobits shown and the histogram sample. The arithmetic is
// unsigned 32-bit, so a counter that went backwards gives the wrapped values.
struct TrafficSample {
    std::int32_t kilobits;
    double sample;
};
TrafficSample TrafficSampleOf(std::uint32_t byteDelta);
