#include "controls/histogram_ctrl.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include "platform/accessibility.h"

namespace {

// Above the 4.5 that text wants: the small antialiased labels rarely reach their full colour.
constexpr double kLabelContrast = 7.0;

// Kilobits of a sample for the text lines; values beyond an int are held at its ends.
int Kilo(double value) {
    return static_cast<int>(std::clamp(value * 0.001, double(INT_MIN), double(INT_MAX)));
}

std::string Line(const std::string& label, double value, const std::string& unit) {
    return " " + label + " = " + std::to_string(Kilo(value)) + " " + unit;
}

}  // namespace

CHistogramCtrl::CHistogramCtrl()
    : m_clrLabelBack(GetSysColor(COLOR_BTNFACE)),
      m_nSampleCount(std::max(GetSystemMetrics(SM_CXSCREEN), 1)) {
    m_pSamples.reset(new (std::nothrow) double[static_cast<size_t>(m_nSampleCount)]());
    m_bReady = m_pSamples != nullptr;
}

CHistogramCtrl::~CHistogramCtrl() = default;

bool CHistogramCtrl::AddSample(double value) {
    if (!m_bReady)
        return false;
    ++m_nNewest;
    if (value > m_dPeak)
        m_dPeak = value;
    m_dLast = value;
    if (m_nNewest >= m_nSampleCount)
        m_nNewest = 0;
    m_pSamples[m_nNewest] = value;
    Describe();
    RedrawNow();
    return true;
}

bool CHistogramCtrl::SetLabelWidth(int pixels) {
    if (!m_bReady)
        return false;
    m_nLabelWidth = pixels;
    RedrawNow();
    return true;
}

bool CHistogramCtrl::SetLineCount(int count) {
    if (!m_bReady)
        return false;
    m_nLineCount = count;
    RedrawNow();
    return true;
}

bool CHistogramCtrl::SetMaximum(double maximum) {
    if (!m_bReady)
        return false;
    m_dMaximum = maximum;
    RedrawNow();
    return true;
}

void CHistogramCtrl::CreateSmallFont() {
    if (m_pSmallFont != nullptr)
        return;
    m_pSmallFont = std::make_unique<CFont>();
    m_pSmallFont->CreateFont(10, 5, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                             "Tahoma");
}

void CHistogramCtrl::RedrawNow() {
    if (GetSafeHwnd())
        RedrawWindow();
}

void CHistogramCtrl::OnPaint() {
    if (!m_bReady) {
        CStatic::OnPaint();
        return;
    }
    Describe();  // the texts drawn may have changed since the last sample
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    const int W = client.Width(), H = client.Height();

    const CRect R(0, 0, W - m_nLabelWidth, H);
    const CRect P(R.left - m_nMarginLeft, R.top + m_nMarginTop, R.right - m_nMarginRight,
                  R.bottom - m_nMarginBottom);
    dc.FillSolidRect(P, m_clrPlotBack);
    dc.FillSolidRect(CRect(W - m_nLabelWidth, 0, W, H), m_clrLabelBack);

    // Without two grid lines (or room for them) there is no scale to draw on.
    const int s = m_nLineCount >= 2 ? P.Height() / (m_nLineCount - 1) : 0;
    if (s <= 0)
        return;

    dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    // The desktop's shadow colour, which the labels take, is made for lines, not for text.
    dc.SetTextColor(ReadableOn(m_clrLabelText, m_clrLabelBack, kLabelContrast));
    const int lineHeight = dc.GetTextExtent("").cy;
    for (int i = 0; i < std::min(m_nLineCount, 10); ++i) {
        CRect label(W - m_nLabelWidth, i * s, W, (i + 1) * s);
        // The bottom line leaves its label no room below: that one is lifted to end at the
        // edge rather than be cut off.
        const int overflow = label.top + lineHeight - H;
        if (overflow > 0)
            label.OffsetRect(0, -overflow);
        dc.DrawText(m_strLabels[i], label, DT_LEFT | DT_TOP | DT_WORDBREAK);
    }
    if (m_dMaximum == 0)
        return;

    const int q = H - H % s - 2;
    CRect column(P.right - 2, 0, P.right, 0);
    int index = m_nNewest;
    for (;;) {
        if (m_pSamples[index] > m_dMaximum)
            m_pSamples[index] = m_dMaximum;
        const int h = HistogramColumnHeight(m_pSamples[index], q);
        dc.FillSolidRect(CRect(column.left, P.bottom - h, column.right, P.bottom), m_clrBar);
        index = index == 0 ? m_nSampleCount - 1 : index - 1;
        column.OffsetRect(-2, 0);
        if (column.left < R.left - 3)
            break;
        if (column.left == R.left - 3)
            column.OffsetRect(1, 0);
    }

    CPen grid(PS_SOLID, 1, m_clrGrid);
    CPen* oldPen = dc.SelectObject(&grid);
    for (int i = 0; i < m_nLineCount; ++i) {
        dc.MoveTo(P.left, P.bottom - i * s);
        dc.LineTo(P.right, P.bottom - i * s);
    }
    dc.SelectObject(oldPen);

    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(m_clrPlotBack);
    dc.SetTextColor(m_clrInfoText);
    if (m_pSmallFont != nullptr)
        dc.SelectObject(m_pSmallFont.get());
    const int r = P.Height() % s;
    CRect line(P.left, P.top + r, P.right, P.top + 2 * r + s);
    m_strCurrent = Line(m_strCurrentLabel, m_dLast, m_strUnit);
    m_strPeak = Line(m_strPeakLabel, m_dPeak, m_strUnit);
    dc.DrawText(m_strPeak, line, DT_LEFT | DT_TOP | DT_WORDBREAK);
    line.OffsetRect(0, s);
    dc.DrawText(m_strCurrent, line, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

int HistogramColumnHeight(double v, int q) {
    // Each decade fills a fifth of the scale: the integer part is the band's floor, the
    // rest grows within the band.
    double h;
    if (v >= 10'000'000)
        h = 4 * q / 5 + q * v * 2e-9;
    else if (v >= 1'000'000)
        h = 3 * q / 5 + q * v * 2e-8;
    else if (v >= 100'000)
        h = 2 * q / 5 + q * v * 2e-7;
    else if (v >= 10'000)
        h = q / 5 + q * v * 2e-6;
    else
        h = q * v * 2e-5;
    if (!(h > 0))  // nothing to draw, also for samples below zero or not a number
        return 0;
    return static_cast<int>(std::min(h, double(q)));
}

void CHistogramCtrl::Describe() {
    // Screen readers read the two text lines as one summary, the current value first.
    const auto part = [this](const std::string& label, double value) {
        return label + " " + std::to_string(Kilo(value)) + " " + m_strUnit;
    };
    platform::SetShownText(*this,
                           part(m_strCurrentLabel, m_dLast) + ", " + part(m_strPeakLabel, m_dPeak));
}
