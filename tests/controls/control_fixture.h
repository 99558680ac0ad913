#pragma once

// A dialog with a meter and a histogram at the Status and Statistics pages' template sizes,
// and the drawing checks the control tests share.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/testing.h"

namespace test {

constexpr int kControlDialog = 900;
constexpr int kMeter = 1004;
constexpr int kHistogram = 1013;

inline constexpr std::array kControlDialogControls{
    platform::ControlTemplate{kMeter, platform::ControlKind::ProgressBar, "", 79, 158, 144, 10,
                              platform::kSmooth | platform::kBorder},
    platform::ControlTemplate{kHistogram, platform::ControlKind::Static, "Tx Histogram", 11, 12,
                              219, 50},
};
inline constexpr std::array kControlDialogs{
    platform::DialogTemplate{kControlDialog, "Controls", false, 0, 0, 236, 196,
                             kControlDialogControls},
};

class ControlTest : public ::testing::Test {
protected:
    ControlTest() {
        platform::testing::EnsureApplication();
        platform::RegisterDialogTemplates(kControlDialogs);
        dialog.Create(kControlDialog);
    }
    ~ControlTest() override {
        dialog.DestroyWindow();
        platform::testing::ProcessEvents();
    }

    CDialog dialog{kControlDialog};
};

// What a control looks like, as a plain grid of colours; kUnset where nothing was drawn.
constexpr COLORREF kUnset = 0xFF000000;
struct Picture {
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), kUnset) {}
    void Fill(int left, int top, int right, int bottom, COLORREF color) {
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x)
                pixels[static_cast<size_t>(y * width + x)] = color;
    }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    int width, height;
    std::vector<COLORREF> pixels;
};

// The pixels where the shot differs from the expected picture: a text drawn over it.
struct Difference {
    int count = 0;
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // bounding box
};
inline Difference Compare(const platform::testing::Image& shot, const Picture& expected) {
    Difference d;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y) == expected.At(x, y))
                continue;
            ++d.count;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x + 1);
            d.bottom = std::max(d.bottom, y + 1);
        }
    }
    return d;
}

}  // namespace test
