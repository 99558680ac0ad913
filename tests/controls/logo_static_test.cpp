// A logo in a control smaller than its picture, as the templates size them: the control takes
// the picture's size before it is first painted, so the first paint already shows it whole.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "controls/logo_static.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/testing.h"
#include "resources/dialog_templates.h"

namespace test {
namespace {

using platform::testing::GrabWindow;

// Puts a logo control on a small dialog and checks that its first painted image has the picture's
// full size and the same pixels as the next one. The fixture registers the template and creates
// the dialog; each case then sets the order of loading and attaching, and whether the control is
// moved before it is painted.
constexpr int kLogoDialog = 901;
constexpr int kLogo = 1001;

inline constexpr std::array kLogoDialogControls{
    platform::ControlTemplate{kLogo, platform::ControlKind::BitmapStatic, "", 10, 10, 20, 8},
};
inline constexpr std::array kLogoDialogs{
    platform::DialogTemplate{kLogoDialog, "Logo", false, 0, 0, 236, 196, kLogoDialogControls},
};

struct LogoCase {
    const char* name;
    UINT image, mask;
    bool loadedBeforeAttaching;       // the program loads them before the page exists
    bool centredKeepingTheRightEdge;  // a page moves the left edge alone
};

// googletest finds this by its name and prints a failing case by its name instead of its raw
// bytes.
void PrintTo(const LogoCase& c, std::ostream* out) {
    *out << c.name;
}

class LogoStaticTest : public ::testing::TestWithParam<LogoCase> {
protected:
    LogoStaticTest() {
        // The application comes before any window, and the template before Create, which is given
        // only the dialog's id.
        platform::testing::EnsureApplication();
        platform::RegisterDialogTemplates(kLogoDialogs);
        dialog.Create(kLogoDialog);
    }
    ~LogoStaticTest() override {
        dialog.DestroyWindow();
        platform::testing::ProcessEvents();
    }

    CDialog dialog{kLogoDialog};
};

TEST_P(LogoStaticTest, TheFirstPaintShowsThePictureWhole) {
    const LogoCase& c = GetParam();
    CLogoStatic logo;
    if (c.loadedBeforeAttaching)
        logo.LoadBitmaps(c.image, c.mask);
    ASSERT_TRUE(logo.SubclassDlgItem(kLogo, &dialog));
    if (!c.loadedBeforeAttaching)
        logo.LoadBitmaps(c.image, c.mask);
    if (c.centredKeepingTheRightEdge) {
        CRect rect;
        logo.GetWindowRect(rect);
        dialog.ScreenToClient(rect);
        // Width() is taken after this, so the right edge stays: 100 to 300 becomes 120 to 300, 180
        // wide instead of 200.
        rect.left += 20;
        logo.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
    }
    // A separate load gives the expected size independently of the control under test.
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(c.image));
    const CSize size = picture.GetSize();

    const platform::testing::Image first = GrabWindow(logo);
    ASSERT_EQ(first.width, size.cx);
    ASSERT_EQ(first.height, size.cy);
    // Nothing changes between the two grabs, so differing pixels mean the first paint was
    // incomplete or out of place.
    const platform::testing::Image second = GrabWindow(logo);
    EXPECT_EQ(first.pixels, second.pixels) << "the first paint differs from a later one";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LogoStaticTest,
    ::testing::Values(
        LogoCase{"LogoLoadedFirst", res::IDB_LOGO, res::IDB_LOGO_MASK, true, false},
        LogoCase{"BannerLoadedFirst", res::IDB_BANNER, res::IDB_BANNER_MASK, true, false},
        LogoCase{"BannerLoadedOnceAttached", res::IDB_BANNER, res::IDB_BANNER_MASK, false, false},
        LogoCase{"BannerCentredKeepingItsRightEdge", res::IDB_BANNER, res::IDB_BANNER_MASK, true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
