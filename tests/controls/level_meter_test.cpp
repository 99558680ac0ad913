// The level meter painted at the Status page's size, against pictures worked out here from
// the design's gradient rules (stops 8 % and 80 %, red, yellow, green).
#include <cmath>
#include <cstdlib>
#include <optional>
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
Picture ExpectedBar(int w, int h, int pos, COLORREF face, COLORREF background) {
    // Position 0 and positions outside 0 to 100 give a box in the face colour, not in the
    // background colour. That is why the fixture keeps the two colours different.
    Picture p(w, h);
    const double length = pos / 100.0 * w;
    if (pos < 0 || pos > 100 || !(length > 0)) {
        p.Fill(0, 0, w, h, face);
        return p;
    }
    const int l = static_cast<int>(length);
    // Integer division cuts the stops to whole pixels: for w = 216 they are 17 and 172, and
    // position 50 gives l = 108.
    const int x1 = 8 * w / 100, x2 = 80 * w / 100;
    // Draws one gradient and returns true when the bar ended inside it, with the background
    // already filled in. In the example above, yellow to green has 205 strips of about 0.756
    // pixels. The strip that first passes 108 ends at 109, so the background starts at 109, not at
    // 108.
    auto segment = [&](COLORREF a, COLORREF b, int s, int e, bool partial) {
        const int d[3] = {GetRValue(b) - GetRValue(a), GetGValue(b) - GetGValue(a),
                          GetBValue(b) - GetBValue(a)};
        const int n = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
        // Kept in float because a strip edge is cut to a whole pixel, and another precision could
        // move it by one. Strips narrower than a pixel often have equal edges and then fill
        // nothing.
        const float step = static_cast<float>(e - s) / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const int left = s + static_cast<int>(static_cast<float>(i) * step);
            const int right = s + static_cast<int>(static_cast<float>(i + 1) * step);
            // The channel is cut, not rounded. Strip 100 of yellow to green has red 255 - 100 =
            // 155 and green 255 - 18.5, cut to 236.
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
    // The order matters: the second gradient is drawn only if the bar did not end in the first,
    // and the solid part below only if it ended in neither.
    if (segment(kRed, kYellow, 0, x1, l < x1) || segment(kYellow, kGreen, x1, x2, l < x2))
        return p;
    // Starts one pixel early, over the last gradient column. At position 100, l equals w and the
    // background fill after it is empty.
    p.Fill(x2 - 1, 0, l, h, kGreen);
    p.Fill(l, 0, w, h, background);
    return p;
}

// The bar inside its 1-pixel frame.
Picture ExpectedMeter(int w, int h, int pos, COLORREF face, COLORREF background) {
    // The frame goes on last, since it covers the outermost pixels of the bar. Its colour comes
    // from the control's own function, so this picture fixes where the frame runs, while
    // MeterFrame checks how well it stands out.
    Picture p = ExpectedBar(w, h, pos, face, background);
    const COLORREF frame = LevelMeterFrameColour(face);
    p.Fill(0, 0, w, 1, frame);
    p.Fill(0, h - 1, w, h, frame);
    p.Fill(0, 0, 1, h, frame);
    p.Fill(w - 1, 0, w, h, frame);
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
        // Read after the control is attached, because before that there is no window to measure.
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
// gtest finds this through the argument's namespace and prints the case name on failure instead of
// the struct's bytes.
void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << c.name;
}

class MeterPicture : public LevelMeterTest, public ::testing::WithParamInterface<MeterCase> {};

// The expected picture holds no text, so whatever differs from it is taken as text ink. A wrong
// bar pixel therefore shows up either as a count above 0 or as a box that lies outside the text's
// place.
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
    // With a client width of 216 and an extent of 30 the box runs from 93 to 123. The left side is
    // only a lower limit, because the padding in "  0 %" has width but no ink.
    const int extent = reference.GetTextExtent(c.text).cx;
    const int boxLeft = (client.Width() - extent) / 2, boxRight = boxLeft + extent;
    EXPECT_GE(text.left, boxLeft - 1);
    EXPECT_NEAR(text.right, boxRight, 2);
    EXPECT_NEAR((text.top + text.bottom) / 2.0, client.Height() / 2.0, 2.0);
}

// The disabled case still expects the bar at 50; only its text changes to "N/A". Position 101
// drops the text although both flags are set.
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
    // Stops before the last column, which belongs to the frame. The text flags are not set here,
    // as text would cross this middle row.
    for (int x = x2 - 1; x < client.Width() - 1; ++x)
        EXPECT_EQ(shot.At(x, client.Height() / 2), kGreen) << x;
}

TEST_F(LevelMeterTest, NeverLetsThePageShowThroughItsPaint) {
    meter.SetPos(30);
    GrabWindow(meter);
    QWidget* widget = platform::testing::ControlWidget(dialog, kMeter);
    // With this attribute Qt does not clear the area before a paint event, so the control has to
    // cover each pixel itself. The whole-picture comparison in MeterPicture checks that it does.
    EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
}

// With equal ends no channel differs, so a strip count taken from the largest difference would be
// 0. The pixels are checked directly because ExpectedBar relies on that count. Column 0 and row 0
// are skipped as frame.
TEST_F(LevelMeterTest, EqualColoursMakeASolidSegment) {
    meter.m_clrMiddle = kRed;  // segment 1 runs from red to red
    meter.SetPos(100);
    const platform::testing::Image shot = GrabWindow(meter);
    const int x1 = 8 * client.Width() / 100;
    for (int x = 1; x < x1; ++x)
        EXPECT_EQ(shot.At(x, 1), kRed) << x;
}

// A range of 0 to 0 has no width to divide by when the percentage is worked out. The two points
// lie just inside the frame's upper corners, away from the centred text.
TEST_F(LevelMeterTest, AnEmptyRangeShowsAnEmptyBoxAtZeroPercent) {
    meter.m_nLower = meter.m_nUpper = 0;
    meter.m_bShowPercent = true;
    meter.SetPos(0);
    const platform::testing::Image shot = GrabWindow(meter);
    EXPECT_EQ(shot.At(1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(shot.At(client.Width() - 2, 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(LevelMeterTest, TheFaceColourIsTheDesktopsAtPaintTime) {
    // Set after the fixture has built the meter, so a face colour remembered from construction
    // would fail. Position 101 gives the empty box, which makes (3, 3) a face pixel.
    platform::testing::SystemColor dark(COLOR_BTNFACE, RGB(45, 45, 48));
    meter.SetPos(101);
    EXPECT_EQ(GrabWindow(meter).At(3, 3), RGB(45, 45, 48));
}

// The desktop's face and shadow colours, and the meter's background as the Status page sets it.
struct Scheme {
    const char* name;
    COLORREF face, shadow;
};
constexpr Scheme kLight{"Light", RGB(240, 240, 240), RGB(160, 160, 160)};
constexpr Scheme kDark{"Dark", RGB(53, 53, 56), RGB(25, 25, 27)};

class SchemedMeter : public LevelMeterTest {
protected:
    // Call this before grabbing the window. The colour overrides are members, so they outlast this
    // call and are still in force when the meter paints. The background is set to the face colour
    // too, unlike the distinct one from the fixture.
    void Use(const Scheme& scheme) {
        face.emplace(COLOR_BTNFACE, scheme.face);
        shadow.emplace(COLOR_BTNSHADOW, scheme.shadow);
        meter.m_clrBackground = scheme.face;
    }
    std::optional<platform::testing::SystemColor> face, shadow;
};

struct FrameCase {
    const char* name;
    Scheme scheme;
    int pos;
    bool enabled;
};
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class MeterFrame : public SchemedMeter, public ::testing::WithParamInterface<FrameCase> {};

// The whole bar is framed, so that its full end shows, also with nothing in it.
TEST_P(MeterFrame, RunsAroundTheWholeBarAndStandsOutFromTheFace) {
    const FrameCase& c = GetParam();
    Use(c.scheme);
    meter.m_bShowPercent = true;
    meter.EnableWindow(c.enabled);
    meter.SetPos(c.pos);
    const platform::testing::Image shot = GrabWindow(meter);
    const int w = shot.width, h = shot.height;
    const COLORREF frame = shot.At(0, 0);
    EXPECT_GE(ContrastRatio(frame, c.scheme.face), 3.0);
    for (int x = 0; x < w; ++x) {
        ASSERT_EQ(shot.At(x, 0), frame) << "top, x " << x;
        ASSERT_EQ(shot.At(x, h - 1), frame) << "bottom, x " << x;
    }
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(shot.At(0, y), frame) << "left, y " << y;
        ASSERT_EQ(shot.At(w - 1, y), frame) << "right, y " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(States, MeterFrame,
                         ::testing::Values(FrameCase{"LightEmpty", kLight, 0, true},
                                           FrameCase{"LightHalf", kLight, 50, true},
                                           FrameCase{"LightFull", kLight, 100, true},
                                           FrameCase{"DarkEmpty", kDark, 0, true},
                                           FrameCase{"DarkFull", kDark, 100, true},
                                           FrameCase{"DarkOutOfRange", kDark, 101, true},
                                           FrameCase{"DarkBelowRange", kDark, -1, true},
                                           FrameCase{"DarkDisabled", kDark, 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    Scheme scheme;
    int pos;
};
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class MeterText : public SchemedMeter, public ::testing::WithParamInterface<TextCase> {};

// Black reads on every colour of the bar, but not on a dark background: the part of the text
// past the bar's end must read there too. The strongest ink on each side is the text colour.
TEST_P(MeterText, ReadsOnTheBarAndOnTheBackground) {
    const TextCase& c = GetParam();
    Use(c.scheme);
    meter.m_bShowPercent = true;
    meter.SetPos(c.pos);
    const platform::testing::Image shot = GrabWindow(meter);
    platform::testing::Image behind;
    {
        // The inner scope ends the hiding right after the second grab; the first grab must already
        // have been taken with the text showing.
        platform::testing::HiddenDrawnText hidden;
        behind = GrabWindow(meter);
    }
    const int length = c.pos * shot.width / 100;
    double onBar = 0, past = 0;
    int inkOnBar = 0, inkPast = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y) == behind.At(x, y))
                continue;
            const double ratio = ContrastRatio(shot.At(x, y), behind.At(x, y));
            // Splits the ink at the bar's end. At position 20 and width 216 that is column 43,
            // left of short centred text, so one side may have no ink at all.
            if (x < length) {
                ++inkOnBar;
                onBar = std::max(onBar, ratio);
            } else {
                ++inkPast;
                past = std::max(past, ratio);
            }
        }
    }
    // Both checks below are skipped for a side without ink, so without this line a meter that
    // draws no text would pass.
    ASSERT_GT(inkOnBar + inkPast, 0) << "no text drawn";
    if (inkOnBar > 0) {
        EXPECT_GE(onBar, 4.5) << "on the bar";
    }
    if (inkPast > 0) {
        EXPECT_GE(past, 4.5) << "past the bar";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MeterText,
    ::testing::Values(TextCase{"LightEmpty", kLight, 0}, TextCase{"LightWeak", kLight, 20},
                      TextCase{"LightHalf", kLight, 50}, TextCase{"DarkEmpty", kDark, 0},
                      TextCase{"DarkWeak", kDark, 20}, TextCase{"DarkHalf", kDark, 50},
                      TextCase{"DarkFull", kDark, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// The Status page sets both meters on every poll: only a new position costs a paint, and an
// out-of-range one, which the bar keeps clamped, still shows as the empty box.
class CountingMeter : public CLevelMeterCtrl {
public:
    int paints = 0;

protected:
    // Counts and then hands on to the base class, so the meter still paints as usual.
    void OnPaint() override {
        ++paints;
        CLevelMeterCtrl::OnPaint();
    }
};

TEST_F(ControlTest, AMeterPaintsOnlyWhenItsPositionChanges) {
    CountingMeter counting;
    counting.SubclassDlgItem(kMeter, &dialog);
    // A hidden window gets no paint events, so the dialog is shown first. The first position is
    // then set and its events are run, which keeps the initial paint out of the counts.
    dialog.ShowWindow(SW_SHOW);
    counting.SetPos(40);
    platform::testing::ProcessEvents();
    struct Step {
        int pos;
        bool painted;
    };
    // Going from 100 to 101 must paint: if the control compared clamped positions both would be
    // 100, and the full bar would stay where the empty box belongs. The way back to 100 is checked
    // for the same reason.
    for (const Step& step : {Step{40, false}, Step{41, true}, Step{41, false}, Step{100, true},
                             Step{101, true}, Step{101, false}, Step{100, true}}) {
        SCOPED_TRACE(step.pos);
        const int before = counting.paints;
        counting.SetPos(step.pos);
        platform::testing::ProcessEvents();
        // Asks whether it painted at all, not how often, since the number of paint events per
        // change is left open.
        EXPECT_EQ(counting.paints > before, step.painted);
    }
}

// The percentage is the position's share of its range, padded to three places: 5 in 0..10 gives "
// 50 %", and 1 in 0..3 gives " 33 %". Being disabled overrides both flags, the percentage comes
// before "Ad-Hoc", and a range without width, 7..7, reads as 0 %.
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
