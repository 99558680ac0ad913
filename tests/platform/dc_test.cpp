// Drawing contexts: raster operations, origins, text and lines, bitmaps from resources, and
// controls that paint themselves.
#include <algorithm>

#include "platform/controls.h"
#include "platform/dc.h"
#include "window_fixture.h"

namespace test {
namespace {

// Checks the drawing classes by painting on small surfaces and reading pixels back. Most tests
// build a Surface, fill it with a known colour, draw, and compare GetPixel with colours worked out
// by hand. Raster operations and text alignment run as parameterised suites, where one test body
// reads its expected values from a case struct. The later tests attach CStatic and CProgressCtrl
// subclasses to controls of a real dialog, so their OnPaint overrides run and GrabWindow supplies
// the pixels. System colours are shared state, so tests change them through a scoped object that
// puts the old value back.
class DcTest : public WindowTest {};

// A w x h memory context with its own surface.
struct Surface {
    // The bitmap must be selected before anything is drawn, because a memory context without one
    // keeps no pixels. Its initial contents are not set here, so a test that compares against a
    // background fills it first.
    Surface(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
    }
    CDC dc;
    CBitmap bitmap;
};

struct RopCase {
    const char* name;
    DWORD rop;
    // A COLORREF holds red in its lowest byte, so RGB(0xFF, 0xCC, 0x33) reads as 0x33CCFF in hex.
    COLORREF expected;  // destination 0x0F0F0F (source 0x33CCFF)
};
// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const RopCase& c, std::ostream* os) {
    *os << c.name;
}

class RasterOpTest : public DcTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(RasterOpTest, CombinesSourceAndDestinationBitwise) {
    Surface source(1, 1), dest(1, 1);
    source.dc.FillSolidRect(0, 0, 1, 1, RGB(0xFF, 0xCC, 0x33));
    dest.dc.FillSolidRect(0, 0, 1, 1, RGB(0x0F, 0x0F, 0x0F));
    ASSERT_TRUE(dest.dc.BitBlt(0, 0, 1, 1, &source.dc, 0, 0, GetParam().rop));
    EXPECT_EQ(dest.dc.GetPixel(0, 0), GetParam().expected);
}

// Each channel is worked out on its own. For green, source 0xCC and destination 0x0F: AND gives
// 0x0C, OR gives 0xCF, XOR gives 0xC3. SRCERASE is source AND NOT destination, 0xCC & 0xF0 = 0xC0,
// and DSTANDNOTSRC is destination AND NOT source, 0x0F & 0x33 = 0x03.
INSTANTIATE_TEST_SUITE_P(Rops, RasterOpTest,
                         ::testing::Values(RopCase{"SrcCopy", SRCCOPY, RGB(0xFF, 0xCC, 0x33)},
                                           RopCase{"SrcAnd", SRCAND, RGB(0x0F, 0x0C, 0x03)},
                                           RopCase{"SrcPaint", SRCPAINT, RGB(0xFF, 0xCF, 0x3F)},
                                           RopCase{"SrcErase", SRCERASE, RGB(0xF0, 0xC0, 0x30)},
                                           RopCase{"DstAndNotSrc", DSTANDNOTSRC,
                                                   RGB(0x00, 0x03, 0x0C)},
                                           RopCase{"SrcInvert", SRCINVERT, RGB(0xF0, 0xC3, 0x3C)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The off-screen pattern: a buffer for a rectangle of the target, drawn in the target's
// coordinates through the window origin and copied back in one block.
TEST_F(DcTest, WindowOriginLetsABufferDrawInTargetCoordinates) {
    Surface target(20, 20);
    target.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));

    Surface buffer(4, 3);
    // Logical point (10, 5) now lands on the bitmap's pixel (0, 0). The 4 x 3 bitmap therefore
    // covers x 10 to 13 and y 5 to 7, which as a rectangle with exclusive right and bottom edges
    // is (10, 5, 14, 8).
    buffer.dc.SetWindowOrg(10, 5);
    CRect clip;
    buffer.dc.GetClipBox(&clip);
    EXPECT_EQ(clip, CRect(10, 5, 14, 8));
    buffer.dc.FillSolidRect(10, 5, 4, 3, RGB(0, 0, 255));
    buffer.dc.FillSolidRect(12, 6, 1, 1, RGB(255, 0, 0));
    EXPECT_EQ(buffer.dc.GetPixel(12, 6), RGB(255, 0, 0));
    // Logical (0, 0) maps to pixel (-10, -5), outside the bitmap.
    EXPECT_EQ(buffer.dc.GetPixel(0, 0), CLR_INVALID);

    // The source position is given in the buffer's logical coordinates too, so both corners are
    // (10, 5). Columns 9 and 14 of the target lie just outside the copied block and must stay
    // white.
    target.dc.BitBlt(10, 5, 4, 3, &buffer.dc, 10, 5, SRCCOPY);
    EXPECT_EQ(target.dc.GetPixel(9, 5), RGB(255, 255, 255));
    EXPECT_EQ(target.dc.GetPixel(10, 5), RGB(0, 0, 255));
    EXPECT_EQ(target.dc.GetPixel(12, 6), RGB(255, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(14, 7), RGB(255, 255, 255));
}

TEST_F(DcTest, MemoryContextWithoutBitmapDrawsNothing) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.FillSolidRect(0, 0, 5, 5, RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    Surface other(1, 1);
    // A context without a bitmap has no pixels to offer as a source, so the copy has to report
    // failure.
    EXPECT_FALSE(other.dc.BitBlt(0, 0, 1, 1, &dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
}

TEST_F(DcTest, SelectObjectReturnsWhatWasSelected) {
    Surface surface(2, 2);
    CBitmap second;
    second.CreateCompatibleBitmap(&surface.dc, 1, 1);
    // The returned pointers are compared by address: the caller must get back the very object it
    // selected earlier, so that it can restore it later.
    EXPECT_EQ(surface.dc.SelectObject(&second), &surface.bitmap);
    EXPECT_EQ(surface.dc.SelectObject(&surface.bitmap), &second);
    CPen pen(PS_SOLID, 1, RGB(1, 1, 1));
    EXPECT_EQ(surface.dc.SelectObject(&pen), nullptr);
    // Selecting null returns the pen and takes it out of the context. Bitmaps and pens are tracked
    // separately, so the bitmap selected above plays no part here.
    EXPECT_EQ(surface.dc.SelectObject(static_cast<CPen*>(nullptr)), &pen);
}

TEST_F(DcTest, LineToLeavesOutTheEndPoint) {
    Surface surface(8, 8);
    surface.dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    surface.dc.SelectObject(&red);
    surface.dc.MoveTo(1, 2);
    surface.dc.LineTo(5, 2);
    surface.dc.MoveTo(6, 1);
    surface.dc.LineTo(6, 4);
    // The line from x = 1 to x = 5 colours 1 to 4 only. The vertical one likewise stops at y = 3,
    // one short of its end point.
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(surface.dc.GetPixel(x, 2), RGB(255, 0, 0)) << x;
    }
    EXPECT_EQ(surface.dc.GetPixel(5, 2), RGB(255, 255, 255));
    EXPECT_EQ(surface.dc.GetPixel(6, 3), RGB(255, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(6, 4), RGB(255, 255, 255));
}

TEST_F(DcTest, FillSolidRectAlsoSetsTheBackgroundColour) {
    Surface surface(2, 2);
    surface.dc.SetBkColor(RGB(9, 9, 9));
    surface.dc.FillSolidRect(0, 0, 1, 1, RGB(1, 2, 3));
    EXPECT_EQ(surface.dc.GetBkColor(), RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    // Right and bottom edges are exclusive, so this rectangle covers the single pixel (1, 1).
    // Unlike FillSolidRect, filling with a brush must leave the background colour alone.
    CRect rect(1, 1, 2, 2);
    surface.dc.FillRect(&rect, &brush);
    EXPECT_EQ(surface.dc.GetPixel(1, 1), RGB(4, 5, 6));
    EXPECT_EQ(surface.dc.GetBkColor(), RGB(1, 2, 3));
}

// The columns a text's ink covers.
std::pair<int, int> InkColumns(CDC& dc, int width, int height, COLORREF background) {
    int first = width, last = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (dc.GetPixel(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

struct AlignCase {
    const char* name;
    UINT format;
    // Both bounds are inclusive, so 89 is the rectangle's last column.
    int minFirst, maxLast;  // where the ink of "ii" may lie in a 90-pixel-wide rectangle
};
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawTextAlignTest : public DcTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(DrawTextAlignTest, AlignsInTheRectangle) {
    Surface surface(90, 20);
    surface.dc.FillSolidRect(0, 0, 90, 20, RGB(255, 255, 255));
    surface.dc.SetBkMode(TRANSPARENT);
    CRect rect(0, 0, 90, 20);
    surface.dc.DrawText("ii", &rect, GetParam().format);
    const auto [first, last] = InkColumns(surface.dc, 90, 20, RGB(255, 255, 255));
    EXPECT_GE(first, GetParam().minFirst);
    EXPECT_LE(last, GetParam().maxLast);
    // Needed besides the two bounds: with no ink the pair is {90, -1}, which satisfies both of
    // them.
    EXPECT_LE(first, last) << "something was drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DrawTextAlignTest,
    ::testing::Values(AlignCase{"Left", DT_LEFT | DT_SINGLELINE, 0, 20},
                      AlignCase{"Centre", DT_CENTER | DT_SINGLELINE | DT_VCENTER, 30, 60},
                      AlignCase{"Right", DT_RIGHT | DT_SINGLELINE, 70, 89}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DcTest, OpaqueTextFillsItsBackgroundTransparentDoesNot) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Surface surface(60, 20);
        surface.dc.FillSolidRect(0, 0, 60, 20, RGB(255, 255, 255));
        // Set after the fill, because FillSolidRect changes the background colour as well and
        // would leave it white.
        surface.dc.SetBkColor(RGB(255, 0, 0));
        surface.dc.SetTextColor(RGB(0, 0, 255));
        surface.dc.SetBkMode(mode);
        CRect rect(0, 0, 60, 20);
        surface.dc.DrawText("Max", &rect, DT_LEFT | DT_TOP | DT_WORDBREAK);
        // The corner pixel lies inside the text's box but is expected to be free of glyph ink, so
        // it shows red only if the box was filled.
        EXPECT_EQ(surface.dc.GetPixel(0, 0) == RGB(255, 0, 0), mode == OPAQUE) << mode;
        EXPECT_EQ(surface.dc.GetPixel(59, 19), RGB(255, 255, 255)) << "only behind the text";
    }
}

TEST_F(DcTest, WordBreakWrapsOntoMoreLines) {
    Surface surface(30, 60);
    CRect narrow(0, 0, 30, 60);
    const int oneLine = surface.dc.DrawText("Max", &narrow, DT_LEFT | DT_SINGLELINE);
    const int wrapped = surface.dc.DrawText("Max Max Max", &narrow, DT_LEFT | DT_WORDBREAK);
    // DrawText returns the height of the text, so comparing with a measured single line avoids
    // depending on the font's size.
    EXPECT_GE(wrapped, 2 * oneLine);
}

TEST_F(DcTest, FontSizesAreInPixels) {
    Surface surface(10, 10);
    CFont font;
    ASSERT_TRUE(font.CreateFont(10, 5, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, "Tahoma"));
    // A font object that already holds a font refuses a second one. The measurements below then
    // show that the first is still in use.
    EXPECT_FALSE(font.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    surface.dc.SelectObject(&font);
    const CSize extent = surface.dc.GetTextExtent("xxxxxxxxxxxxxxxxxxxx");
    // Averaging over 20 characters evens out rounding: the total may lie between 80 and 120
    // pixels.
    EXPECT_NEAR(extent.cx / 20.0, 5.0, 1.0);
    EXPECT_NEAR(extent.cy, 12, 2);
}

TEST_F(DcTest, BitmapsComeFromTheProgramsResources) {
    CBitmap bitmap;
    EXPECT_EQ(bitmap.GetSize(), CSize(0, 0));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    EXPECT_FALSE(bitmap.LoadBitmap(999));
    ASSERT_TRUE(bitmap.LoadBitmap(910));
    EXPECT_EQ(bitmap.GetSize(), CSize(2, 2));
    BITMAP info;
    EXPECT_GT(bitmap.GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(200, 10, 20));
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(0, 0, 255));
}

TEST_F(DcTest, SystemColoursFollowThePalette) {
    const COLORREF before = GetSysColor(COLOR_BTNFACE);
    {
        // The old colour returns when this object goes out of scope, so the inner block must end
        // before the last check.
        platform::testing::SystemColor dark(COLOR_BTNFACE, RGB(30, 31, 32));
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(30, 31, 32));
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), before);
}

// A picture with a mask, composed over the button face the way the logo control does it.
class MaskedPicture : public CStatic {
public:
    MaskedPicture() {
        image.LoadBitmap(910);
        mask.LoadBitmap(911);
        // Loaded from the mask's resource to get a working bitmap of matching size; OnPaint
        // overwrites its contents.
        scratch.LoadBitmap(911);
    }
    void OnPaint() override {
        CPaintDC dc(this);
        const CSize size = image.GetSize();
        // Shrinks or grows the control to the picture; SWP_NOMOVE makes the two zero coordinates
        // irrelevant.
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        CDC back, maskDc, scratchDc, imageDc;
        CBitmap backBitmap;
        back.CreateCompatibleDC(&dc);
        backBitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
        back.SelectObject(&backBitmap);
        back.FillSolidRect(0, 0, size.cx, size.cy, GetSysColor(COLOR_BTNFACE));
        maskDc.CreateCompatibleDC(&dc);
        scratchDc.CreateCompatibleDC(&dc);
        imageDc.CreateCompatibleDC(&dc);
        maskDc.SelectObject(&mask);
        scratchDc.SelectObject(&scratch);
        imageDc.SelectObject(&image);
        // Keeps the face where the mask is white and blackens it where the image will go, so the
        // later OR adds to zero.
        back.BitBlt(0, 0, size.cx, size.cy, &maskDc, 0, 0, SRCAND);
        // The mask must be copied afresh at every paint, since the next step replaces it in
        // scratch with the cut-out image.
        scratchDc.BitBlt(0, 0, size.cx, size.cy, &maskDc, 0, 0, SRCCOPY);
        // SRCERASE inverts the destination, here the mask, and so leaves the image only where the
        // mask is black.
        scratchDc.BitBlt(0, 0, size.cx, size.cy, &imageDc, 0, 0, SRCERASE);
        back.BitBlt(0, 0, size.cx, size.cy, &scratchDc, 0, 0, SRCPAINT);
        // The window receives the finished picture in one copy, so the intermediate steps never
        // appear on screen.
        dc.BitBlt(0, 0, size.cx, size.cy, &back, 0, 0, SRCCOPY);
        ++paints;
    }
    CBitmap image, mask, scratch;
    int paints = 0;
};

TEST_F(DcTest, MaskedPictureShowsTheButtonFaceThroughItsMask) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    MaskedPicture picture;
    ASSERT_TRUE(picture.SubclassDlgItem(kPicture, &dialog));
    // Two different faces prove that the background is taken from the current system colour at
    // painting time and not fixed in the picture.
    for (COLORREF face : {RGB(236, 233, 216), RGB(40, 44, 52)}) {  // a light and a dark scheme
        platform::testing::SystemColor scheme(COLOR_BTNFACE, face);
        const platform::testing::Image shown = platform::testing::GrabWindow(picture);
        ASSERT_GE(shown.width, 2);
        ASSERT_GE(shown.height, 2);
        EXPECT_EQ(shown.At(0, 0), RGB(200, 10, 20));
        EXPECT_EQ(shown.At(1, 0), face);
        // The image itself is blue at (0, 1), as the resource test shows, so seeing the face here
        // means the mask hid it.
        EXPECT_EQ(shown.At(0, 1), face);
        EXPECT_EQ(shown.At(1, 1), RGB(255, 255, 255));
    }
    CRect rect;
    picture.GetClientRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(2, 2)) << "it took the picture's size";
}

class CountingBar : public CProgressCtrl {
public:
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rect;
        GetClientRect(&rect);
        dc.FillSolidRect(&rect, RGB(0, 200, 0));
        ++paints;
    }
    int paints = 0;
};

TEST_F(DcTest, OwnPaintReplacesTheControlsAndRepaintsComeAtOnce) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    dialog.ShowWindow(SW_SHOW);
    CountingBar bar;
    ASSERT_TRUE(bar.SubclassDlgItem(kProgress, &dialog));
    // Lets pending paints from showing and subclassing run first, so that the counts below start
    // from a settled state.
    platform::testing::ProcessEvents();

    int before = bar.paints;
    bar.SetPos(50);
    EXPECT_EQ(bar.paints, before + 1) << "the position repaints before SetPos returns";
    before = bar.paints;
    EXPECT_TRUE(bar.RedrawWindow());
    EXPECT_EQ(bar.paints, before + 1);
    // Invalidate only marks the control for painting, so events must be processed before the count
    // is read. RedrawWindow already accounts for before + 1, and more than one further paint is
    // allowed.
    bar.Invalidate();
    platform::testing::ProcessEvents();
    EXPECT_GT(bar.paints, before + 1);

    const platform::testing::Image shown = platform::testing::GrabWindow(bar);
    EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), RGB(0, 200, 0));
}

TEST_F(DcTest, PaintContextOutsideAPaintDrawsNothing) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    // Built directly in the test and not from within OnPaint, so there is no paint in progress to
    // draw into.
    CPaintDC dc(dialog.GetDlgItem(kLabel));
    dc.FillSolidRect(0, 0, 5, 5, RGB(1, 2, 3));  // must not crash or paint
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    CRect clip;
    dc.GetClipBox(&clip);
    CRect client;
    dialog.GetDlgItem(kLabel)->GetClientRect(&client);
    // The clip box still reports the control's client area, so code that derives its layout from
    // it gets usable sizes even when nothing can be drawn.
    EXPECT_EQ(clip, client);
}

}  // namespace
}  // namespace test
