#pragma once

// A progress bar drawn as a bar whose colour runs through three colours (start, middle at
// the first stop, end from the second stop on) inside a frame, with a centred text: the position as
// a percentage, "Ad-Hoc", or "N/A" while the control is disabled. Users set the members directly
// and invalidate; SetPos repaints.
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dc.h"

class CLevelMeterCtrl : public CProgressCtrl {
public:
    CLevelMeterCtrl();

    int SetPos(int pos);

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nFirstStop = 0;   // percent of the client width
    int m_nSecondStop = 0;  // percent of the client width
    COLORREF m_clrStart = RGB(255, 0, 0);
    COLORREF m_clrEnd = RGB(0, 0, 255);
    COLORREF m_clrBackground;
    COLORREF m_clrText = RGB(255, 255, 255);
    COLORREF m_clrMiddle = RGB(127, 0, 127);  // halfway between the default ends
    bool m_bShowPercent = false;
    bool m_bShowAdHoc = false;

protected:
    void OnPaint() override;
    // The bar covers the whole client area; laying the page under it first would only flash.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void DrawBar(CDC* dc, const CRect& client, int length);

private:
    void Describe();  // for screen readers, at each paint

    static constexpr int kBandNotYetTold = -2;
    static constexpr int kNoBand = -1;  // no level shown: a word, or nothing
    int m_nBandTold = kBandNotYetTold;  // the band last told to screen readers

    // The full bar, drawn for the size and colours in m_barKey.
    struct BarKey {
        int width = 0, height = 0, firstStop = 0, secondStop = 0;
        COLORREF start = 0, middle = 0, end = 0;
        bool operator==(const BarKey&) const = default;
    };
    BarKey m_barKey;
    CBitmap m_barBitmap;
};

// The colour of the 1-pixel frame around the whole bar on a face colour: the desktop's shadow
// colour, made to stand out from the face.
COLORREF LevelMeterFrameColour(COLORREF face);

// The colour band a level in percent falls in (0 below the first stop, 1 below the second, 2
// beyond), seen from the band `told` last (negative: none): the level must pass a stop by
// kLevelBandMargin points to leave that band.
constexpr int kLevelBandMargin = 5;
int LevelMeterBand(double percent, int firstStop, int secondStop, int told);

// The texts drawn centred over the bar, in order (both when both flags are set).
std::vector<std::string> LevelMeterTexts(bool enabled, bool showPercent, bool showAdHoc, int pos,
                                         int lower, int upper);
