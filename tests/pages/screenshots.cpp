// Pictures of the Configuration page in its four security states and of the Advanced
// settings dialog, in the light and a dark palette, for looking at by eye:
//   pages_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// writes PNG files to $CORVANE_SCREENSHOTS (default: the working directory of the run).
#include <QImage>
#include <cstdlib>
#include <optional>

#include "page_fixture.h"
#include "pages/advanced_settings_dlg.h"
#include "platform/dc.h"

namespace {

using namespace platform::testing;
using test::PageTest;

void Save(CWnd& window, const std::string& name) {
    const Image shot = GrabWindow(window);
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const COLORREF c = shot.At(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    const char* dir = std::getenv("CORVANE_SCREENSHOTS");
    image.save(QString::fromStdString((dir ? std::string(dir) : std::string(".")) + "/" + name));
}

struct Dark {
    SystemColor face{COLOR_BTNFACE, RGB(45, 45, 48)};
    SystemColor window{COLOR_WINDOW, RGB(30, 30, 30)};
    SystemColor text{COLOR_WINDOWTEXT, RGB(230, 230, 230)};
    SystemColor buttonText{COLOR_BTNTEXT, RGB(230, 230, 230)};
    SystemColor grayText{COLOR_GRAYTEXT, RGB(120, 120, 120)};
};

TEST_F(PageTest, DISABLED_Screenshots) {
    for (bool dark : {false, true}) {
        std::optional<Dark> palette;
        if (dark)
            palette.emplace();
        const std::string suffix = dark ? "-dark.png" : "-light.png";
        Start([](ProfileRecord& r) { r.wpaPassphrase = "stored passphrase"; });
        ShowConfiguration();
        Save(*dialog, "configuration-off" + suffix);
        Click(Page(), res::config_tab::IDC_ENABLE_ENCRYPTION);
        TypeText(Page(), res::config_tab::IDC_KEY, "0123456789");
        Save(*dialog, "configuration-manual" + suffix);
        Click(Page(), res::config_tab::IDC_CREATE_WITH_PASSPHRASE);
        TypeText(Page(), res::config_tab::IDC_PASSPHRASE, "corvane");
        Save(*dialog, "configuration-passphrase" + suffix);
        Click(Page(), res::config_tab::IDC_WPA_PSK);
        TypeText(Page(), res::config_tab::IDC_WPA_PASSPHRASE, "long enough");
        Save(*dialog, "configuration-wpa" + suffix);
        modals.QueueAction([&](CWnd& advanced) {
            PressKey(advanced, res::advanced_dlg::IDC_RTS, VK_LEFT);
            ProcessEvents();
            Save(advanced, "advanced" + suffix);
        });
        Click(Page(), res::config_tab::IDC_ADVANCED_SETTINGS);
        dialog->DestroyWindow();
        dialog.reset();
        g_adapterReady = 0;
    }
}

}  // namespace
