// One paint of the level meter and of the histogram at the Status and Statistics pages'
// template sizes, through the window's normal paint path; the figure includes reading the
// pixels back (GrabWindow), so it is an upper bound:
//
//   QT_QPA_PLATFORM=offscreen build/default/tests/benchmarks/paint_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include "controls/histogram_ctrl.h"
#include "controls/level_meter_ctrl.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/testing.h"
#include "resources/dialog_templates.h"

namespace {

// The pages' own templates: the meter and the histogram at their real sizes.
struct Page {
    explicit Page(int templateId) : dialog(templateId) {
        platform::testing::EnsureApplication();
        platform::RegisterDialogTemplates(res::DialogTemplates());
        dialog.Create(templateId);
    }
    CDialog dialog;
};

void BM_LevelMeterPaint(benchmark::State& state) {
    Page page(res::IDD_STATUS_TAB);
    CLevelMeterCtrl meter;
    meter.m_nFirstStop = 8;
    meter.m_nSecondStop = 80;
    meter.m_clrMiddle = RGB(255, 255, 0);
    meter.m_clrEnd = RGB(50, 217, 3);
    meter.m_clrText = RGB(0, 0, 0);
    meter.m_bShowPercent = true;
    meter.SubclassDlgItem(res::status_tab::IDC_SIGNAL_METER, &page.dialog);
    meter.SetPos(static_cast<int>(state.range(0)));
    for (auto _ : state)
        platform::testing::GrabWindow(meter);
}
BENCHMARK(BM_LevelMeterPaint)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_HistogramPaint(benchmark::State& state) {
    Page page(res::IDD_STATISTICS_TAB);
    CHistogramCtrl histogram;
    histogram.SetLabelWidth(47);
    histogram.SetLineCount(6);
    histogram.SetMaximum(100'000'000);
    histogram.CreateSmallFont();
    const char* labels[] = {"100000", "10000", "1000", "100", "10", "0"};
    std::copy(std::begin(labels), std::end(labels), histogram.m_strLabels);
    for (int i = 0; i < 2000; ++i)
        histogram.AddSample((i * 7919) % 6'000'000);
    histogram.SubclassDlgItem(res::stats_tab::IDC_TX_HISTOGRAM, &page.dialog);
    for (auto _ : state)
        platform::testing::GrabWindow(histogram);
}
BENCHMARK(BM_HistogramPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
