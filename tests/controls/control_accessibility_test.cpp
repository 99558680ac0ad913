// What screen readers read from the controls that draw themselves: a meter's role, value and
// text, a histogram's summary of its current and peak values.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QWidget>

#include <string>

#include "control_fixture.h"
#include "controls/histogram_ctrl.h"
#include "controls/level_meter_ctrl.h"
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
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), std::clamp(c.pos, 0, 100));
}

INSTANTIATE_TEST_SUITE_P(
    States, MeterText,
    ::testing::Values(MeterCase{"Percent", 72, true, false, true, "72 %"},
                      MeterCase{"OneDigitPercentWithoutPadding", 5, true, false, true, "5 %"},
                      MeterCase{"AdHoc", 40, false, true, true, "Ad-Hoc"},
                      MeterCase{"PercentAndAdHoc", 40, true, true, true, "40 % Ad-Hoc"},
                      MeterCase{"Disabled", 72, true, false, false, "N/A"}),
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

TEST_F(ControlTest, AHistogramSummarisesItsCurrentAndPeakValues) {
    CHistogramCtrl histogram;
    histogram.SubclassDlgItem(kHistogram, &dialog);
    histogram.AddSample(300'000);
    histogram.AddSample(120'000);
    EXPECT_EQ(Accessible(histogram)->text(QAccessible::Description),
              "Current 120 Kbps/sec, Max. 300 Kbps/sec");

    histogram.m_strCurrentLabel = "Aktuell";
    histogram.m_strPeakLabel = "Max.";
    histogram.m_strUnit = "kBit/s";
    histogram.AddSample(450'000);
    EXPECT_EQ(Accessible(histogram)->text(QAccessible::Description),
              "Aktuell 450 kBit/s, Max. 450 kBit/s");
}

}  // namespace
}  // namespace test
