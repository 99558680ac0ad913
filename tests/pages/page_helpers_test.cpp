// The small pieces the pages share, without a window.
#include "pages/page_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PageHelpers, CentringKeepsTheRightEdge) {
    // Only the left edge moves, to (400 - 300) / 2 = 50; the control gets narrower by the same
    // shift.
    EXPECT_EQ(CenteredInTab(400, CRect(20, 5, 320, 65)), CRect(50, 5, 320, 65));
    EXPECT_EQ(CenteredInTab(401, CRect(0, 0, 300, 10)), CRect(50, 0, 300, 10));
    // A control wider than the tab gets a negative left edge: (100 - 301) / 2 is -100.5, rounded
    // towards zero to -100.
    EXPECT_EQ(CenteredInTab(100, CRect(0, 0, 301, 10)), CRect(-100, 0, 301, 10));
}

TEST(PageHelpers, MacBytesBelowSixteenKeepTheirZero) {
    const std::uint8_t mac[6] = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(FormatMacAddress(mac), "02-1A-2B-3C-4D-5E");
    // 0x0F beside 0xF0 shows up swapped digits as well as a dropped zero.
    const std::uint8_t small[6] = {0x00, 0x0A, 0x01, 0x0F, 0xF0, 0xAB};
    EXPECT_EQ(FormatMacAddress(small), "00-0A-01-0F-F0-AB");
}

TEST(PageHelpers, StatusLabelsArePureBlueUnlessTheFaceIsDark) {
    EXPECT_EQ(StatusColour(RGB(240, 240, 240)), RGB(0, 0, 255));
    EXPECT_EQ(StatusColour(RGB(212, 208, 200)), RGB(0, 0, 255));
    const COLORREF onDark = StatusColour(RGB(45, 45, 48));
    EXPECT_GT(GetRValue(onDark) + GetGValue(onDark), 200) << "readable on a dark face";
}

}  // namespace
