#pragma once

// A scrolling bar chart of throughput samples: one 2-pixel column per sample, the newest at
// the right edge, on five equal bands (below 10,000, then one per decade up to the maximum),
// with scale labels in a strip on the right and the peak and current values as text. It
// keeps taking samples while it has no window and shows them once it has one.
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/dc.h"

class CHistogramCtrl : public CStatic {
public:
    CHistogramCtrl();
    ~CHistogramCtrl() override;

    // Each redraws at once when the window exists; false (and nothing done) while the
    // sample buffer is missing.
    bool AddSample(double value);
    bool SetLabelWidth(int pixels);
    bool SetLineCount(int count);
    bool SetMaximum(double maximum);
    void CreateSmallFont();

    std::string m_strLabels[10];  // top to bottom; the first m_nLineCount are drawn
    COLORREF m_clrLabelText = RGB(0, 0, 0);
    COLORREF m_clrLabelBack;
    COLORREF m_clrInfoText = RGB(255, 255, 255);
    COLORREF m_clrGrid = RGB(255, 0, 0);
    COLORREF m_clrPlotBack = RGB(0, 0, 0);
    COLORREF m_clrBar = RGB(255, 0, 0);
    // The words of the two text lines, "<label> = <kilobits> <unit>"; owners translate them.
    std::string m_strPeakLabel = "Max.";
    std::string m_strCurrentLabel = "Current";
    std::string m_strUnit = "Kbps/sec";
    int m_nMarginRight = 2, m_nMarginLeft = 2, m_nMarginTop = 2, m_nMarginBottom = 2;

    // Read by tests: the ring buffer and what the text lines say.
    int SampleCount() const { return m_nSampleCount; }
    double Sample(int index) const { return m_pSamples[index]; }
    int Newest() const { return m_nNewest; }
    double Peak() const { return m_dPeak; }
    const std::string& PeakText() const { return m_strPeak; }
    const std::string& CurrentText() const { return m_strCurrent; }

protected:
    void OnPaint() override;

private:
    void RedrawNow();
    void Describe();  // the accessible description: the current and peak values

    bool m_bReady;
    int m_nLineCount = 0;
    int m_nLabelWidth = 0;
    int m_nNewest = 0;
    double m_dMaximum = 6.0;
    std::unique_ptr<double[]> m_pSamples;
    int m_nSampleCount;
    std::unique_ptr<CFont> m_pSmallFont;
    double m_dPeak = 0;
    double m_dLast = 0;
    std::string m_strPeak, m_strCurrent;
};

// The height of a sample's column on a column scale q, limited to q.
int HistogramColumnHeight(double sample, int q);
