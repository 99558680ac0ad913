// The level meter painted at the Status page's size, against pictures worked out here from
// the design's gradient rules (stops 8 % and 80 %, red, yellow, green).
#include <cmath>
#include <cstdlib>
#include <string>

#include <QWidget>

#include "control_fixture.h"
#include "controls/level_meter_ctrl.h"
#include "platform/testing_qt.h"

namespace test {
namespace {

using platform::testing::GrabWindow;

constexpr COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0), kGreen = RGB(50, 217, 3);

// The bar as the design draws it: per segment, one strip per step of the largest colour
// difference, strips of (e - s) / n pixels in single precision, colour i * d / n past the
// start; the strip that crosses the bar length drawn whole, the background after it; solid
// green from one pixel before the second stop.
Picture ExpectedMeter(int w, int h, int pos, COLORREF face, COLORREF background) {
    Picture p(w, h);
    const double length = pos / 100.0 * w;
    if (pos < 0 || pos > 100 || !(length > 0)) {
        p.Fill(0, 0, w, h, face);
        return p;
    }
    const int l = static_cast<int>(length);
    const int x1 = 8 * w / 100, x2 = 80 * w / 100;
    auto segment = [&](COLORREF a, COLORREF b, int s, int e, bool partial) {
        const int d[3] = {GetRValue(b) - GetRValue(a), GetGValue(b) - GetGValue(a),
                          GetBValue(b) - GetBValue(a)};
        const int n = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
        const float step = static_cast<float>(e - s) / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const int left = s + static_cast<int>(static_cast<float>(i) * step);
            const int right = s + static_cast<int>(static_cast<float>(i + 1) * step);
            auto c = [&](int k, BYTE from) { return BYTE(int(double(i) * d[k] / n + from)); };
            p.Fill(left, 0, right, h + 1,
                   RGB(c(0, GetRValue(a)), c(1, GetGValue(a)), c(2, GetBValue(a))));
            if (partial && right > l) {
                p.Fill(right, 0, w, h, background);
                return true;
            }
        }
        return false;
    };
    if (segment(kRed, kYellow, 0, x1, l < x1) || segment(kYellow, kGreen, x1, x2, l < x2))
        return p;
    p.Fill(x2 - 1, 0, l, h, kGreen);
    p.Fill(l, 0, w, h, background);
    return p;
}

class LevelMeterTest : public ControlTest {
protected:
    LevelMeterTest() {
        meter.m_nFirstStop = 8;
        meter.m_nSecondStop = 80;
        meter.m_clrStart = kRed;
        meter.m_clrMiddle = kYellow;
        meter.m_clrEnd = kGreen;
        meter.m_clrBackground = RGB(10, 20, 30);  // told apart from the face colour
        meter.m_clrText = RGB(0, 0, 0);
        meter.SubclassDlgItem(kMeter, &dialog);
        meter.GetClientRect(client);
    }

    CLevelMeterCtrl meter;
    CRect client;
};

struct MeterCase {
    const char* name;
    int pos;
    bool percent, adHoc, enabled;
    const char* text;  // nullptr: no text at all
};
void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << c.name;
}

class MeterPicture : public LevelMeterTest, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(MeterPicture, MatchesTheDesignAndCentresItsText) {
    const MeterCase& c = GetParam();
    meter.m_bShowPercent = c.percent;
    meter.m_bShowAdHoc = c.adHoc;
    meter.EnableWindow(c.enabled);
    meter.SetPos(c.pos);

    const platform::testing::Image shot = GrabWindow(meter);
    ASSERT_EQ(shot.width, client.Width());
    ASSERT_EQ(shot.height, client.Height());
    const Picture expected = ExpectedMeter(client.Width(), client.Height(), c.pos,
                                           GetSysColor(COLOR_BTNFACE), meter.m_clrBackground);
    const Difference text = Compare(shot, expected);
    if (c.text == nullptr) {
        EXPECT_EQ(text.count, 0) << "first difference at " << text.left << "," << text.top;
        return;
    }
    // The ink lies within the text's centred box and ends at its right end (leading
    // spaces take room but no ink), halfway down the bar.
    ASSERT_GT(text.count, 0) << "no text drawn";
    CClientDC reference(&meter);
    const int extent = reference.GetTextExtent(c.text).cx;
    const int boxLeft = (client.Width() - extent) / 2, boxRight = boxLeft + extent;
    EXPECT_GE(text.left, boxLeft - 1);
    EXPECT_NEAR(text.right, boxRight, 2);
    EXPECT_NEAR((text.top + text.bottom) / 2.0, client.Height() / 2.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    StatusPageMeter, MeterPicture,
    ::testing::Values(MeterCase{"Position0Percent", 0, true, false, true, "  0 %"},
                      MeterCase{"Position50", 50, false, false, true, nullptr},
                      MeterCase{"Position100", 100, false, false, true, nullptr},
                      MeterCase{"Position101NoTextDespitePercent", 101, true, true, true, nullptr},
                      MeterCase{"AdHocAtPosition0", 0, false, true, true, "Ad-Hoc"},
                      MeterCase{"DisabledShowsNA", 50, true, false, false, "N/A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMeterTest, Position100ShowsNoBackgroundAndEndsGreen) {
    meter.SetPos(100);
    const platform::testing::Image shot = GrabWindow(meter);
    const int x2 = 80 * client.Width() / 100;
    for (int x = x2 - 1; x < client.Width(); ++x)
        EXPECT_EQ(shot.At(x, client.Height() / 2), kGreen) << x;
}

TEST_F(LevelMeterTest, NeverLetsThePageShowThroughItsPaint) {
    meter.SetPos(30);
    GrabWindow(meter);
    QWidget* widget = platform::testing::ControlWidget(dialog, kMeter);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(LevelMeterTest, EqualColoursMakeASolidSegment) {
    meter.m_clrMiddle = kRed;  // segment 1 runs from red to red
    meter.SetPos(100);
    const platform::testing::Image shot = GrabWindow(meter);
    const int x1 = 8 * client.Width() / 100;
    for (int x = 0; x < x1; ++x)
        EXPECT_EQ(shot.At(x, 1), kRed) << x;
}

TEST_F(LevelMeterTest, AnEmptyRangeShowsAnEmptyBoxAtZeroPercent) {
    meter.m_nLower = meter.m_nUpper = 0;
    meter.m_bShowPercent = true;
    meter.SetPos(0);
    const platform::testing::Image shot = GrabWindow(meter);
    EXPECT_EQ(shot.At(0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(shot.At(client.Width() - 1, 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(LevelMeterTest, TheFaceColourIsTheDesktopsAtPaintTime) {
    platform::testing::SystemColor dark(COLOR_BTNFACE, RGB(45, 45, 48));
    meter.SetPos(101);
    EXPECT_EQ(GrabWindow(meter).At(3, 3), RGB(45, 45, 48));
}

// The Status page sets both meters on every poll: only a new position costs a paint, and an
// out-of-range one, which the bar keeps clamped, still shows as the empty box.
class CountingMeter : public CLevelMeterCtrl {
public:
    int paints = 0;

protected:
    void OnPaint() override {
        ++paints;
        CLevelMeterCtrl::OnPaint();
    }
};

TEST_F(ControlTest, AMeterPaintsOnlyWhenItsPositionChanges) {
    CountingMeter counting;
    counting.SubclassDlgItem(kMeter, &dialog);
    dialog.ShowWindow(SW_SHOW);
    counting.SetPos(40);
    platform::testing::ProcessEvents();
    struct Step {
        int pos;
        bool painted;
    };
    for (const Step& step : {Step{40, false}, Step{41, true}, Step{41, false}, Step{100, true},
                             Step{101, true}, Step{101, false}, Step{100, true}}) {
        SCOPED_TRACE(step.pos);
        const int before = counting.paints;
        counting.SetPos(step.pos);
        platform::testing::ProcessEvents();
        EXPECT_EQ(counting.paints > before, step.painted);
    }
}

TEST(LevelMeterTexts, FollowTheFlagsAndTheRange) {
    struct Case {
        bool enabled, percent, adHoc;
        int pos, lower, upper;
        std::vector<std::string> texts;
    };
    for (const Case& c :
         {Case{true, true, false, 0, 0, 100, {"  0 %"}},
          Case{true, true, false, 100, 0, 100, {"100 %"}},
          Case{true, true, false, 5, 0, 10, {" 50 %"}}, Case{true, true, false, 1, 0, 3, {" 33 %"}},
          Case{true, true, true, 40, 0, 100, {" 40 %", "Ad-Hoc"}},
          Case{true, false, true, 0, 0, 100, {"Ad-Hoc"}}, Case{true, false, false, 60, 0, 100, {}},
          Case{false, true, true, 60, 0, 100, {"N/A"}},
          Case{true, true, false, 7, 7, 7, {"  0 %"}}}) {
        SCOPED_TRACE(::testing::Message() << c.pos << " of " << c.lower << ".." << c.upper);
        EXPECT_EQ(LevelMeterTexts(c.enabled, c.percent, c.adHoc, c.pos, c.lower, c.upper), c.texts);
    }
}

}  // namespace
}  // namespace test
