// What screen readers read from the controls that draw themselves: a meter's role, value and
// text and the changes it tells, a histogram's summary of its current and peak values.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QWidget>

#include <string>

#include "control_fixture.h"
#include "controls/histogram_ctrl.h"
#include "controls/level_meter_ctrl.h"
#include "platform/testing.h"
#include "platform/testing_qt.h"

namespace test {
namespace {

using platform::testing::GrabWindow;
using platform::testing::WidgetOf;

QAccessibleInterface* Accessible(const CWnd& control) {
    return QAccessible::queryAccessibleInterface(WidgetOf(control));
}

struct MeterCase {
    const char* name;
    int pos;
    bool percent, adHoc, enabled;
    const char* text;
    bool level;  // a level with a value; else the word is said with the name, and no value
};
void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << c.name;
}

class MeterText : public ControlTest, public ::testing::WithParamInterface<MeterCase> {
protected:
    MeterText() { meter.SubclassDlgItem(kMeter, &dialog); }
    CLevelMeterCtrl meter;
};

TEST_P(MeterText, IsReadAsTheBarShowsIt) {
    const MeterCase& c = GetParam();
    dialog.ShowWindow(SW_SHOW);
    meter.m_bShowPercent = c.percent;
    meter.m_bShowAdHoc = c.adHoc;
    meter.EnableWindow(c.enabled);
    meter.SetPos(c.pos);
    GrabWindow(meter);

    QAccessibleInterface* accessible = Accessible(meter);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), c.text);
    QAccessibleValueInterface* value = accessible->valueInterface();
    if (!c.level) {
        EXPECT_EQ(value, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.text);
        return;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), std::clamp(c.pos, 0, 100));
}

INSTANTIATE_TEST_SUITE_P(
    States, MeterText,
    ::testing::Values(MeterCase{"Percent", 72, true, false, true, "72 %", true},
                      MeterCase{"OneDigitPercentWithoutPadding", 5, true, false, true, "5 %", true},
                      MeterCase{"AdHoc", 0, false, true, true, "Ad-Hoc", false},
                      MeterCase{"PercentAndAdHoc", 40, true, true, true, "40 % Ad-Hoc", false},
                      MeterCase{"Disabled", 72, true, false, false, "N/A", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTest, AMetersTextFollowsItsValue) {
    CLevelMeterCtrl meter;
    meter.SubclassDlgItem(kMeter, &dialog);
    meter.m_bShowPercent = true;
    dialog.ShowWindow(SW_SHOW);
    meter.SetPos(30);
    GrabWindow(meter);
    meter.SetPos(31);
    GrabWindow(meter);
    EXPECT_EQ(Accessible(meter)->text(QAccessible::Description), "31 %");
}

struct BandCase {
    const char* name;
    double percent;
    int told, band;
};
void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}
class MeterBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(MeterBand, IsLeftOnlyClearlyPastAStop) {
    EXPECT_EQ(LevelMeterBand(GetParam().percent, 8, 80, GetParam().told), GetParam().band);
}

INSTANTIATE_TEST_SUITE_P(Stops8And80, MeterBand,
                         ::testing::Values(BandCase{"NoneToldYet", 80, -1, 2},
                                           BandCase{"BelowTheFirstStop", 7.9, -1, 0},
                                           BandCase{"WaveringAboveTheSecondStop", 84, 1, 1},
                                           BandCase{"ClearlyAboveTheSecondStop", 85, 1, 2},
                                           BandCase{"WaveringBelowTheSecondStop", 76, 2, 2},
                                           BandCase{"ClearlyBelowTheSecondStop", 74.9, 2, 1},
                                           BandCase{"WaveringBelowTheFirstStop", 4, 1, 1},
                                           BandCase{"ClearlyBelowTheFirstStop", 2.9, 1, 0},
                                           BandCase{"AcrossBothStops", 90, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shown meter with the Status page's stops and a name, and what it tells.
class MeterTelling : public ControlTest {
protected:
    MeterTelling() {
        meter.SubclassDlgItem(kMeter, &dialog);
        meter.m_nFirstStop = 8;
        meter.m_nSecondStop = 80;
        meter.m_bShowPercent = true;
        dialog.ShowWindow(SW_SHOW);
        WidgetOf(meter)->setAccessibleName("Signal Strength:");
    }
    void Show(int pos) {
        meter.SetPos(pos);
        GrabWindow(meter);
        QCoreApplication::processEvents();  // told once the change is done
    }
    CLevelMeterCtrl meter;
    platform::testing::AnnouncementRecorder told;
};

// A meter tells its changes only when its bar clearly enters another colour band, or shows a
// word instead of a level; the first level it shows is no change. Each time with its name.
TEST_F(MeterTelling, OnlyTheBandsItEnters) {
    WidgetOf(dialog)->activateWindow();
    QApplication::setActiveWindow(WidgetOf(dialog));
    for (int pos : {50, 60, 82, 79, 86, 77, 83, 40, 74})
        Show(pos);
    meter.m_bShowPercent = false;
    meter.m_bShowAdHoc = true;
    meter.Invalidate(FALSE);
    GrabWindow(meter);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.Announced(),
              (std::vector<std::string>{"Signal Strength: 86 %", "Signal Strength: 40 %",
                                        "Signal Strength: Ad-Hoc"}));
}

// Not while the user is in another window.
TEST_F(MeterTelling, NothingWhileItsWindowIsNotActive) {
    QWidget elsewhere;
    elsewhere.show();
    for (int pos : {50, 90, 3}) {
        QApplication::setActiveWindow(&elsewhere);
        Show(pos);
    }
    EXPECT_TRUE(told.Announced().empty());
}

// As its name: what a reader of the page hears, not only one who asks for a description.
TEST_F(ControlTest, AHistogramIsReadAsItsCurrentAndPeakValues) {
    CHistogramCtrl histogram;
    histogram.SubclassDlgItem(kHistogram, &dialog);
    histogram.AddSample(300'000);
    histogram.AddSample(120'000);
    EXPECT_EQ(Accessible(histogram)->text(QAccessible::Name),
              "Current 120 Kbps/sec, Max. 300 Kbps/sec");

    histogram.m_strCurrentLabel = "Aktuell";
    histogram.m_strPeakLabel = "Max.";
    histogram.m_strUnit = "kBit/s";
    histogram.AddSample(450'000);
    EXPECT_EQ(Accessible(histogram)->text(QAccessible::Name),
              "Aktuell 450 kBit/s, Max. 450 kBit/s");
}

}  // namespace
}  // namespace test
