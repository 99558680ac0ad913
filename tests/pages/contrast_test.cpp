// Every text a page shows reads against what lies behind it, in the light palette and a dark
// one: at least 4.5:1 by relative luminance. Each page is pictured twice, with its texts and
// with every text's ink hidden (the widgets' text colours made transparent, the controls' own
// DrawText calls left without ink); the pixels that differ are the texts. They are grouped
// into words, split where the background changes (a meter's text runs over the bar and past
// it), and a word's strongest pixel is its text colour. The logos are pictures: their lettering
// is compared with the logo's own background. Disabled controls are left out, as greyed text is
// meant to recede. With CONTRAST_DEBUG set to a directory, both pictures of each case are
// written there.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "dark_palette.h"
#include "monitor_page_fixture.h"
#include "pages/about_tab.h"
#include "platform/dc.h"
#include "platform/testing_qt.h"

namespace test {
namespace {

constexpr double kMinimum = 4.5;

struct Box {
    int left, top, right, bottom;
};

// Where the lettering lies in each logo picture (its graphics and the rule under the name
// are no text).
const std::vector<Box> kLogoText = {{62, 4, 266, 36}, {62, 43, 266, 56}};
const std::vector<Box> kBannerText = {{24, 0, 109, 22}, {113, 0, 171, 22}};

COLORREF Colour(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

bool SameBackground(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 40 &&
           std::abs(GetGValue(a) - GetGValue(b)) <= 40 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 40;
}

struct Lowest {
    double ratio = 21;
    int x = -1, y = -1;
    COLORREF text = 0, back = 0;
};

// The lowest contrast of a word between a picture with texts and one without. Ink pixels up to
// a pixel apart make one word, so that a thin letter that no pixel covers whole counts with its
// neighbours.
Lowest LowestContrast(const QImage& with, const QImage& without) {
    const int w = with.width(), h = with.height();
    std::vector<char> seen(static_cast<size_t>(w * h), 0);
    const auto ink = [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); };
    Lowest lowest;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<size_t>(y0 * w + x0)] || !ink(x0, y0))
                continue;
            Lowest glyph{0};
            int pixels = 0;
            stack.assign(1, {x0, y0});
            seen[static_cast<size_t>(y0 * w + x0)] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++pixels;
                const COLORREF text = Colour(with, x, y), back = Colour(without, x, y);
                if (const double r = ContrastRatio(text, back); r > glyph.ratio)
                    glyph = {r, x, y, text, back};
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h ||
                            seen[static_cast<size_t>(ny * w + nx)] || !ink(nx, ny) ||
                            !SameBackground(back, Colour(without, nx, ny)))
                            continue;
                        seen[static_cast<size_t>(ny * w + nx)] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            // A pixel or two of antialiasing cut off where the background changes is no glyph.
            if (pixels >= 3 && glyph.ratio < lowest.ratio)
                lowest = glyph;
        }
    }
    return lowest;
}

// Hides the ink of every enabled widget's text while it lives.
class HiddenText {
public:
    explicit HiddenText(QWidget* top) {
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* widget : widgets) {
            saved_.emplace_back(widget, widget->palette());
            QPalette palette = widget->palette();
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                for (auto role :
                     {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::HighlightedText, QPalette::PlaceholderText, QPalette::BrightText})
                    palette.setColor(group, role, Qt::transparent);
            }
            widget->setPalette(palette);
        }
    }
    ~HiddenText() {
        for (auto& [widget, palette] : saved_)
            widget->setPalette(palette);
    }

private:
    platform::testing::HiddenDrawnText drawn_;
    std::vector<std::pair<QWidget*, QPalette>> saved_;
};

struct ContrastCase {
    const char* name;
    int page;
    bool dark;
    int signal;
};
void PrintTo(const ContrastCase& c, std::ostream* os) {
    *os << c.name;
}

class PageContrast : public MonitorPageTest, public ::testing::WithParamInterface<ContrastCase> {
protected:
    PageContrast() {
        std::string environment = kPageEnvironment;
        environment.replace(environment.find("Signal=80"), 9,
                            "Signal=" + std::to_string(GetParam().signal));
        WlanSim_LoadConfigText(environment.c_str());
    }
    ~PageContrast() override { QApplication::setPalette(light_); }

    // The logo's lettering against the logo's background (its commonest colour). Antialiasing and a
    // light fringe around the letters make a few pixels lighter or darker: the letters' body,
    // most of their pixels, decides.
    static void AddLogo(CWnd& logo, const std::vector<Box>& boxes, QWidget* top, const QImage& with,
                        Lowest& lowest) {
        QWidget* widget = platform::testing::WidgetOf(logo);
        if (widget == nullptr || !widget->isVisible())
            return;
        const QPoint at = widget->mapTo(top, QPoint(0, 0));
        std::map<COLORREF, int> counts;
        for (int y = 0; y < widget->height(); ++y) {
            for (int x = 0; x < widget->width(); ++x)
                ++counts[Colour(with, at.x() + x, at.y() + y)];
        }
        const COLORREF plate = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                   return a.second < b.second;
                               })->first;
        for (const Box& box : boxes) {
            std::vector<std::pair<double, QPoint>> ink;
            for (int y = box.top; y < std::min(box.bottom, widget->height()); ++y) {
                for (int x = box.left; x < std::min(box.right, widget->width()); ++x) {
                    const COLORREF pixel = Colour(with, at.x() + x, at.y() + y);
                    if (pixel != plate)
                        ink.emplace_back(ContrastRatio(pixel, plate),
                                         QPoint(at.x() + x, at.y() + y));
                }
            }
            if (ink.empty())
                continue;
            std::sort(ink.begin(), ink.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            const auto& [ratio, where] = ink[ink.size() * 3 / 4];
            if (ratio < lowest.ratio)
                lowest = {ratio, where.x(), where.y(), Colour(with, where.x(), where.y()), plate};
        }
    }

    const QPalette light_ = QApplication::palette();
};

TEST_P(PageContrast, EveryTextReads) {
    const ContrastCase& c = GetParam();
    Open();
    for (int i = 0; i < 8; ++i)
        Settle();
    if (c.dark)
        QApplication::setPalette(DarkPalette());
    platform::testing::ProcessEvents();
    dialog->SelectTab(c.page);
    for (int tick = 0; tick < 3; ++tick) {
        Settle();
        platform::testing::FireTimer(*g_currentPage, 1);
    }
    QWidget* top = platform::testing::WidgetOf(*dialog);
    const QImage with = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage without;
    {
        HiddenText hidden(top);
        without = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    if (const char* dir = std::getenv("CONTRAST_DEBUG")) {
        with.save(QString(dir) + "/" + c.name + "-with.png");
        without.save(QString(dir) + "/" + c.name + "-without.png");
    }
    Lowest lowest = LowestContrast(with, without);
    AddLogo(g_statusTab.m_logo, kLogoText, top, with, lowest);
    AddLogo(g_aboutTab.m_logo, kLogoText, top, with, lowest);
    AddLogo(g_aboutTab.m_banner, kBannerText, top, with, lowest);
    ASSERT_GE(lowest.x, 0) << "no text found";
    std::ostringstream figure;
    figure << std::fixed << std::setprecision(2) << lowest.ratio << ":1 at " << lowest.x << ","
           << lowest.y << ", RGB(" << int(GetRValue(lowest.text)) << ","
           << int(GetGValue(lowest.text)) << "," << int(GetBValue(lowest.text)) << ") on RGB("
           << int(GetRValue(lowest.back)) << "," << int(GetGValue(lowest.back)) << ","
           << int(GetBValue(lowest.back)) << ")";
    RecordProperty("lowest", figure.str());
    std::cout << "[ lowest   ] " << c.name << ": " << figure.str() << "\n";
    EXPECT_GE(lowest.ratio, kMinimum) << figure.str();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageContrast,
    ::testing::Values(ContrastCase{"StatusLight", kStatusTab, false, 80},
                      ContrastCase{"StatusDark", kStatusTab, true, 80},
                      ContrastCase{"StatusWeakSignalLight", kStatusTab, false, 20},
                      ContrastCase{"StatusWeakSignalDark", kStatusTab, true, 20},
                      ContrastCase{"ConfigurationLight", kConfigurationTab, false, 80},
                      ContrastCase{"ConfigurationDark", kConfigurationTab, true, 80},
                      ContrastCase{"ProfileLight", kProfileTab, false, 80},
                      ContrastCase{"ProfileDark", kProfileTab, true, 80},
                      ContrastCase{"SiteSurveyLight", kSiteSurveyTab, false, 80},
                      ContrastCase{"SiteSurveyDark", kSiteSurveyTab, true, 80},
                      ContrastCase{"StatisticsLight", kStatisticsTab, false, 80},
                      ContrastCase{"StatisticsDark", kStatisticsTab, true, 80},
                      ContrastCase{"AboutLight", kAboutTab, false, 80},
                      ContrastCase{"AboutDark", kAboutTab, true, 80}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
