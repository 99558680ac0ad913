#include "controls/level_meter_ctrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls/mem_dc.h"
#include "platform/accessibility.h"

namespace {

// Above the 4.5 that text wants: the small antialiased glyphs rarely reach their full colour.
constexpr double kTextContrast = 7.0;

// One gradient segment from colour a to colour b over [s, e): one strip per step of the
// largest channel difference. Draws every strip when `dc` is given; returns where the picture
// of a bar ending at `length` stops: the right edge of the strip that crosses the length (the
// background starts there), or -1 when the bar runs past the segment.
int DrawSegment(CDC* dc, COLORREF a, COLORREF b, int s, int e, int height, int length) {
    const int dR = GetRValue(b) - GetRValue(a);
    const int dG = GetGValue(b) - GetGValue(a);
    const int dB = GetBValue(b) - GetBValue(a);
    // Equal colours make one strip, a solid fill.
    const int n = std::max({std::abs(dR), std::abs(dG), std::abs(dB), 1});
    const float w = static_cast<float>(e - s) / static_cast<float>(n);
    const float stepR = static_cast<float>(dR) / static_cast<float>(n);
    const float stepG = static_cast<float>(dG) / static_cast<float>(n);
    const float stepB = static_cast<float>(dB) / static_cast<float>(n);
    const bool partial = length < e;
    int right = s;
    for (int i = 0; i < n; ++i) {
        const int left = s + static_cast<int>(static_cast<float>(i) * w);
        right = s + static_cast<int>(static_cast<float>(i + 1) * w);
        if (dc != nullptr) {
            const auto channel = [i](float step, BYTE from) {
                return static_cast<BYTE>(static_cast<int>(static_cast<float>(i) * step + from) &
                                         0xFF);
            };
            CBrush brush(RGB(channel(stepR, GetRValue(a)), channel(stepG, GetGValue(a)),
                             channel(stepB, GetBValue(a))));
            const CRect strip(left, 0, right, height + 1);
            dc->FillRect(strip, &brush);
        } else if (partial && right > length) {
            break;
        }
    }
    // Rounding may leave the last strip short of the length: the background starts there.
    return partial ? right : -1;
}

}  // namespace

CLevelMeterCtrl::CLevelMeterCtrl() : m_clrBackground(GetSysColor(COLOR_BTNFACE)) {}

int CLevelMeterCtrl::SetPos(int pos) {
    const bool moved = pos != m_nPos;
    m_nPos = pos;
    const int previous = CProgressCtrl::SetPos(pos);  // paints when the bar's value moves
    // Out of range shows as an empty box, although the bar keeps its clamped value.
    if (moved && previous == CProgressCtrl::GetPos())
        RedrawWindow();
    return previous;
}

void CLevelMeterCtrl::OnPaint() {
    Describe();
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    CMemDC mem(&dc);
    mem.SelectObject(GetFont());
    // The frame marks where the bar would end, also around an empty or out-of-range one.
    const auto frame = [&] {
        const COLORREF border = LevelMeterFrameColour(face);
        const int w = client.Width(), h = client.Height();
        mem.FillSolidRect(0, 0, w, 1, border);
        mem.FillSolidRect(0, h - 1, w, 1, border);
        mem.FillSolidRect(0, 0, 1, h, border);
        mem.FillSolidRect(w - 1, 0, 1, h, border);
    };
    if (m_nPos < m_nLower || m_nPos > m_nUpper) {
        mem.FillSolidRect(client, face);
        frame();
        return;
    }
    // The templates have no vertical bars: the length is always along the width. An upper
    // end of 0 has no length to share out.
    const double share =
        m_nUpper != 0 ? static_cast<double>(m_nPos) / m_nUpper * client.Width() : 0.0;
    const int length = share > 0 ? static_cast<int>(std::min(share, double(client.Width()))) : 0;
    if (length == 0)
        mem.FillSolidRect(client, face);
    else
        DrawBar(&mem, client, length);

    const std::vector<std::string> texts = LevelMeterTexts(
        IsWindowEnabled(), m_bShowPercent, m_bShowAdHoc, m_nPos, m_nLower, m_nUpper);
    const auto draw = [&](CDC& on, COLORREF color) {
        on.SetTextColor(color);
        on.SetBkMode(TRANSPARENT);
        for (const std::string& text : texts) {
            CRect box = client;
            on.DrawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    };
    if (!texts.empty()) {
        // The text colour is chosen for the bar; where the text runs past the bar's end it
        // stands on the background and takes a colour readable there.
        const COLORREF rest = length == 0 ? face : m_clrBackground;
        if (length < client.Width()) {
            CDC restDC;
            restDC.CreateCompatibleDC(&dc);
            CBitmap restBitmap;
            restBitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
            restDC.SelectObject(&restBitmap);
            restDC.SelectObject(GetFont());
            // Only the part past the bar's end is copied back.
            restDC.BitBlt(length, 0, client.Width() - length, client.Height(), &mem, length, 0,
                          SRCCOPY);
            draw(restDC, ReadableOn(m_clrText, rest, kTextContrast));
            if (length > 0)
                draw(mem, m_clrText);
            mem.BitBlt(length, 0, client.Width() - length, client.Height(), &restDC, length, 0,
                       SRCCOPY);
            restDC.SelectObject(static_cast<CBitmap*>(nullptr));
        } else {
            draw(mem, m_clrText);
        }
    }
    frame();
}

void CLevelMeterCtrl::DrawBar(CDC* dc, const CRect& client, int length) {
    const int width = client.Width(), height = client.Height();
    const int x1 = m_nFirstStop * width / 100;
    const int x2 = m_nSecondStop * width / 100;
    const BarKey key{width, height, x1, x2, m_clrStart, m_clrMiddle, m_clrEnd};
    CDC bar;
    bar.CreateCompatibleDC(dc);
    if (key != m_barKey || m_barBitmap.GetSafeHandle() == nullptr) {
        // The gradient is the same at every paint: it is drawn once for its size and colours.
        m_barBitmap.CreateCompatibleBitmap(dc, width, height);
        bar.SelectObject(&m_barBitmap);
        DrawSegment(&bar, m_clrStart, m_clrMiddle, 0, x1, height, width);
        DrawSegment(&bar, m_clrMiddle, m_clrEnd, x1, x2, height, width);
        m_barKey = key;
    } else {
        bar.SelectObject(&m_barBitmap);
    }
    int end = DrawSegment(nullptr, m_clrStart, m_clrMiddle, 0, x1, height, length);
    if (end < 0)
        end = DrawSegment(nullptr, m_clrMiddle, m_clrEnd, x1, x2, height, length);
    if (end >= 0) {
        dc->BitBlt(0, 0, end, height, &bar, 0, 0, SRCCOPY);
        dc->FillSolidRect(end, 0, width - end, height, m_clrBackground);
    } else {
        dc->BitBlt(0, 0, x2, height, &bar, 0, 0, SRCCOPY);
        dc->FillSolidRect(x2 - 1, 0, length - (x2 - 1), height, m_clrEnd);
        dc->FillSolidRect(length, 0, width - length, height, m_clrBackground);
    }
    bar.SelectObject(static_cast<CBitmap*>(nullptr));
}

COLORREF LevelMeterFrameColour(COLORREF face) {
    return ReadableOn(GetSysColor(COLOR_BTNSHADOW), face, 3.0);
}

std::vector<std::string> LevelMeterTexts(bool enabled, bool showPercent, bool showAdHoc, int pos,
                                         int lower, int upper) {
    if (!enabled)
        return {"N/A"};
    std::vector<std::string> texts;
    if (showPercent) {
        // An empty range has no share to show: it counts as 0 percent, like its empty bar.
        const double percent =
            upper != lower ? (double(pos) - lower) * 100.0 / (double(upper) - lower) : 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%3.0f %%", percent);
        texts.emplace_back(text);
    }
    if (showAdHoc)
        texts.emplace_back("Ad-Hoc");
    return texts;
}

void CLevelMeterCtrl::Describe() {
    // What the bar shows, for screen readers: nothing while it shows an empty box.
    std::string description;
    const bool inRange = m_nPos >= m_nLower && m_nPos <= m_nUpper;
    if (inRange) {
        for (const std::string& text : LevelMeterTexts(IsWindowEnabled(), m_bShowPercent,
                                                       m_bShowAdHoc, m_nPos, m_nLower, m_nUpper)) {
            const size_t start = text.find_first_not_of(' ');
            if (start == std::string::npos)
                continue;
            if (!description.empty())
                description += ' ';
            description.append(text, start);
        }
    }
    const bool level = inRange && IsWindowEnabled() && m_bShowPercent && !m_bShowAdHoc;
    platform::SetMeterText(*this, description, level);
    // A change is told when the bar enters another colour band or shows a word instead.
    const double percent = m_nUpper != m_nLower
                               ? (double(m_nPos) - m_nLower) * 100.0 / (double(m_nUpper) - m_nLower)
                               : 0.0;
    const int band =
        level ? LevelMeterBand(percent, m_nFirstStop, m_nSecondStop, m_nBandTold) : kNoBand;
    if (band != m_nBandTold && !description.empty()) {
        if (m_nBandTold != kBandNotYetTold)
            platform::AnnounceValue(*this, description);
        m_nBandTold = band;
    }
}

int LevelMeterBand(double percent, int firstStop, int secondStop, int told) {
    const auto bandOf = [&](double p) { return p < firstStop ? 0 : p < secondStop ? 1 : 2; };
    const int band = bandOf(percent);
    if (told < 0 || band == told)
        return band;
    // Taken back towards the band told by the margin: a level wavering at a stop stays there.
    const double held = band > told ? percent - kLevelBandMargin : percent + kLevelBandMargin;
    return bandOf(held) == told ? told : band;
}
