// The histogram at the Statistics page's size and settings: column heights per band, the
// ring buffer, the text lines, and the cases the design leaves open.
#include <algorithm>
#include <cmath>
#include <string>

#include "control_fixture.h"
#include "controls/histogram_ctrl.h"

namespace test {
namespace {

using platform::testing::GrabWindow;

// Three distinct colours let a single pixel tell whether grid, bar or empty plot was drawn there.
constexpr COLORREF kGrid = RGB(132, 21, 38), kBar = RGB(255, 0, 0), kPlot = RGB(0, 0, 0);
constexpr int kLabelWidth = 47;

// Callers run this before the control has a window, so the settings must survive SubclassDlgItem.
// Six lines make five intervals, which is where the divisions by 5 in this file come from.
void Configure(CHistogramCtrl& histogram) {
    histogram.SetLabelWidth(kLabelWidth);
    histogram.SetLineCount(6);
    histogram.SetMaximum(100'000'000);
    histogram.CreateSmallFont();
    histogram.m_clrGrid = kGrid;
    histogram.m_clrBar = kBar;
}

class HistogramTest : public ControlTest {
protected:
    // Works out the plot's geometry from the real client size. With h = 80, plotBottom is 78, step
    // is 76 / 5 = 15 and the column scale q is 80 - 5 - 2 = 73.
    HistogramTest() {
        Configure(histogram);
        histogram.SubclassDlgItem(kHistogram, &dialog);
        CRect client;
        histogram.GetClientRect(client);
        w = client.Width();
        h = client.Height();
        plotRight = w - kLabelWidth - 2;
        plotBottom = h - 2;
        step = (plotBottom - 2) / 5;
        q = h - h % step - 2;
    }

    // Checks the column at `x` against a height: bar below, plot colour above, grid rows
    // across both.
    void ExpectColumn(const platform::testing::Image& shot, int x, int height) {
        // Grid rows win over the bar. With plotBottom 78 and step 15 they lie at y = 63, 48, 33,
        // 18 and 3, and a column of height 20 colours the other rows from 58 down. The ASSERT
        // leaves only this helper, not the calling test.
        for (int y = 2; y < plotBottom; ++y) {
            const bool grid = (plotBottom - y) % step == 0;
            const COLORREF expected = grid ? kGrid : y >= plotBottom - height ? kBar : kPlot;
            ASSERT_EQ(shot.At(x, y), expected) << "x " << x << ", y " << y << ", height " << height;
        }
    }

    CHistogramCtrl histogram;
    int w = 0, h = 0, plotRight = 0, plotBottom = 0, step = 0, q = 0;
};

// A sample's decade picks the fifth and its share of the decade's upper end fills that fifth. For
// q = 73, 1,000,000 gives 3 * 73 / 5 = 43 in integers, plus 1.46, cut to 44. The samples go into
// one histogram, and each new one is drawn at the right edge.
TEST_F(HistogramTest, EachDecadeFillsAFifthOfTheScale) {
    struct Case {
        const char* name;
        double sample;
        int height;
    };
    // The heights as the design gives them for a column scale of q pixels.
    for (const Case& c :
         {Case{"0", 0, 0}, Case{"9,999", 9'999, int(q * 0.19998)},
          Case{"10,000", 10'000, int(q / 5 + q * 0.02)},
          Case{"1,000,000", 1'000'000, int(3 * q / 5 + q * 0.02)},
          Case{"100,000,000 at the maximum", 100'000'000, std::min(int(4 * q / 5 + q * 0.2), q)}}) {
        SCOPED_TRACE(c.name);
        histogram.AddSample(c.sample);
        const platform::testing::Image shot = GrabWindow(histogram);
        ExpectColumn(shot, plotRight - 1, c.height);
        // A sample is two pixels wide, so the second column must match the first.
        ExpectColumn(shot, plotRight - 2, c.height);
    }
}

// The stored value is cut to the maximum by painting, not by AddSample: it reads 150,000,000
// before the grab and 100,000,000 after it. The peak is kept apart and must survive both the cut
// and a later, smaller sample.
TEST_F(HistogramTest, ASampleAboveTheMaximumIsStoredBackButKeepsItsPeak) {
    histogram.AddSample(150'000'000);
    EXPECT_EQ(histogram.Sample(histogram.Newest()), 150'000'000);
    ExpectColumn(GrabWindow(histogram), plotRight - 1, std::min(int(4 * q / 5 + q * 0.2), q));
    EXPECT_EQ(histogram.Sample(histogram.Newest()), 100'000'000);
    EXPECT_EQ(histogram.PeakText(), " Max. = 150000 Kbps/sec");

    histogram.AddSample(6'000'000);
    GrabWindow(histogram);
    EXPECT_EQ(histogram.CurrentText(), " Current = 6000 Kbps/sec");
    EXPECT_EQ(histogram.PeakText(), " Max. = 150000 Kbps/sec");
}

// Adds count + 1 samples in all, one more than the ring holds, so the newest lands in slot 1 after
// the wrap. At two pixels a sample, the offsets 1, 3 and 5 from plotRight are the newest, the one
// before it and an older zero.
TEST_F(HistogramTest, AfterTheRingWrapsTheNewestIsStillAtTheRightEdge) {
    const int count = histogram.SampleCount();
    EXPECT_EQ(count, GetSystemMetrics(SM_CXSCREEN)) << "one sample per screen pixel";
    for (int i = 0; i < count - 1; ++i)
        histogram.AddSample(0);
    histogram.AddSample(9'999);
    histogram.AddSample(10'000'000);
    EXPECT_EQ(histogram.Newest(), 1);

    const platform::testing::Image shot = GrabWindow(histogram);
    ExpectColumn(shot, plotRight - 1, int(4 * q / 5 + q * 0.02));
    ExpectColumn(shot, plotRight - 3, int(q * 0.19998));
    ExpectColumn(shot, plotRight - 5, 0);
}

TEST_F(HistogramTest, TheLabelStripTakesItsColours) {
    histogram.m_clrLabelBack = RGB(45, 45, 48);
    const platform::testing::Image shot = GrabWindow(histogram);
    EXPECT_EQ(shot.At(w - 1, h - 1), RGB(45, 45, 48));
    EXPECT_EQ(shot.At(w - kLabelWidth, h / 2), RGB(45, 45, 48));
}

// The box of the pixels in the label strip that differ from its background; top -1 without.
CRect LabelInk(const platform::testing::Image& shot, int stripLeft, COLORREF back) {
    // Starts inside out, so the first ink pixel sets every side. `top` is tracked separately
    // because -1 in ink.top has to remain the sign for "no ink".
    CRect ink(shot.width, shot.height, 0, 0);
    ink.top = -1;
    int top = shot.height;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = stripLeft; x < shot.width; ++x) {
            if (shot.At(x, y) == back)
                continue;
            top = std::min(top, y);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    if (top < shot.height)
        ink.top = top;
    return ink;
}

TEST_F(HistogramTest, EachScaleLabelIsWholeAtItsGridLine) {
    constexpr COLORREF kBack = RGB(255, 255, 255);
    histogram.m_clrLabelBack = kBack;
    histogram.m_clrLabelText = RGB(0, 0, 0);
    // "0" alone on one line of the scale; at the top it stands whole.
    const auto inkAt = [&](int line) {
        // Clearing the other labels leaves one digit's ink in the strip, so the box measures that
        // label alone.
        for (std::string& label : histogram.m_strLabels)
            label.clear();
        // Not = "0": GCC 12 warns falsely (-Wrestrict) on that assignment at -O3.
        histogram.m_strLabels[line] = std::string(1, '0');
        return LabelInk(GrabWindow(histogram), w - kLabelWidth, kBack);
    };
    const CRect top = inkAt(0);
    ASSERT_GE(top.top, 0) << "the label leaves ink";
    struct Case {
        const char* name;
        int line;
    };
    CRect above = top;
    for (const Case& c : {Case{"10000", 1}, Case{"1000", 2}, Case{"100", 3}, Case{"10", 4},
                          Case{"0 at the bottom edge", 5}}) {
        SCOPED_TRACE(c.name);
        const CRect ink = inkAt(c.line);
        EXPECT_EQ(ink.Width(), top.Width());
        EXPECT_EQ(ink.Height(), top.Height()) << "the text is whole";
        EXPECT_GT(ink.top, above.top) << "below the label above it";
        if (c.line < 5) {
            EXPECT_EQ(ink.top, top.top + c.line * step) << "at its grid line";
        }
        above = ink;
    }
}

// One line leaves no interval to divide the plot into, and 0 or -3 would give a negative number of
// them. The large sample would show as a tall column if it were still drawn.
TEST_F(HistogramTest, FewerThanTwoGridLinesLeaveAnEmptyPlot) {
    histogram.AddSample(50'000'000);
    for (int lines : {1, 0, -3}) {
        SCOPED_TRACE(lines);
        histogram.SetLineCount(lines);
        const platform::testing::Image shot = GrabWindow(histogram);
        for (int y = 2; y < plotBottom; ++y)
            ASSERT_EQ(shot.At(plotRight - 1, y), kPlot) << y;
    }
}

TEST_F(ControlTest, AHistogramWithoutAWindowKeepsItsSamplesForLater) {
    CHistogramCtrl histogram;
    Configure(histogram);
    EXPECT_TRUE(histogram.AddSample(1'000'000));
    EXPECT_TRUE(histogram.AddSample(2'000'000));
    EXPECT_EQ(histogram.Peak(), 2'000'000);

    histogram.SubclassDlgItem(kHistogram, &dialog);
    const platform::testing::Image shot = GrabWindow(histogram);
    CRect client;
    histogram.GetClientRect(client);
    // The same geometry as in HistogramTest, repeated because this test uses the plain fixture.
    // For a height of 80, q is 73, the column is 43 + 2.92 cut to 45 high, and `top` is row 33.
    const int q = client.Height() - client.Height() % ((client.Height() - 4) / 5) - 2;
    const int x = client.Width() - kLabelWidth - 3;
    const int top = client.Height() - 2 - int(3 * q / 5 + q * 0.04);
    EXPECT_EQ(shot.At(x, client.Height() - 3), kBar);
    // Only "not plot" is asked because the column's top row can also be a grid row, as row 33 is
    // in that example.
    EXPECT_NE(shot.At(x, top), kPlot);
    EXPECT_NE(shot.At(x, top - 1), kBar);
}

// Converting NaN or a double beyond the range of int is undefined in C++, so the limits have to be
// applied before any cast.
TEST(HistogramColumnHeight, StaysWithinTheScale) {
    EXPECT_EQ(HistogramColumnHeight(-5, 40), 0);
    EXPECT_EQ(HistogramColumnHeight(1e300, 40), 40);
    EXPECT_EQ(HistogramColumnHeight(std::nan(""), 40), 0);
}

}  // namespace
}  // namespace test
