#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "pages/tab_page.h"

class CStatisticsTab : public CTabPage {
public:
    CStatisticsTab();

    // One poll's traffic, in bytes per direction: the kilobit texts and one throughput
    // sample per direction.
    void AddTrafficSample(std::uint32_t txBytesDelta, std::uint32_t rxBytesDelta);

    std::string m_strTxKbits;
    std::string m_strRxKbits;

    // The throughput samples, newest last, until the histogram controls take them over;
    // only as many as a graph can show are kept.
    static constexpr size_t kKeptSamples = 1024;
    std::deque<double> m_txSamples;
    std::deque<double> m_rxSamples;
};

extern CStatisticsTab g_statisticsTab;
