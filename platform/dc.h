#pragma once

// Drawing contexts for controls that paint themselves: a CPaintDC on a window inside its
// OnPaint, and memory contexts (CreateCompatibleDC) that draw into a selected CBitmap.
// Coordinates are pixels; SetWindowOrg moves the logical origin.
#include <memory>
#include <string>

#include "platform/wnd.h"

// System colours follow the desktop's palette (dark themes included), read at each call.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;  // the dialog background
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
COLORREF GetSysColor(int index);

// The contrast of two colours by their relative luminance, from 1 (equal) to 21 (black on
// white); text wants 4.5, frames and other shapes 3.
double ContrastRatio(COLORREF a, COLORREF b);
// `color` itself when it has `ratio` against `back`, else `color` blended towards black or
// white (whichever stands out more from `back`) just far enough, or that end if none is.
COLORREF ReadableOn(COLORREF color, COLORREF back, double ratio = 4.5);

// DrawText format.
constexpr UINT DT_TOP = 0x00;
constexpr UINT DT_LEFT = 0x00;
constexpr UINT DT_CENTER = 0x01;
constexpr UINT DT_RIGHT = 0x02;
constexpr UINT DT_VCENTER = 0x04;  // with DT_SINGLELINE
constexpr UINT DT_BOTTOM = 0x08;   // with DT_SINGLELINE
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOPREFIX = 0x800;

// Raster operations of BitBlt (S = source, D = destination).
constexpr DWORD SRCCOPY = 0x00CC0020;       // S
constexpr DWORD SRCAND = 0x008800C6;        // S AND D
constexpr DWORD SRCPAINT = 0x00EE0086;      // S OR D
constexpr DWORD SRCERASE = 0x00440328;      // S AND NOT D
constexpr DWORD DSTANDNOTSRC = 0x00220326;  // D AND NOT S (an image masked in place)
constexpr DWORD SRCINVERT = 0x00660046;     // S XOR D

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;

// Font weights, character sets, pitch and family (CreateFont).
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

class CDC;

namespace platform::detail {
struct PenData;
struct BrushData;
struct FontData;
struct BitmapData;
struct DCData;
}  // namespace platform::detail

class CPen {
public:
    CPen();
    CPen(int style, int width, COLORREF color);
    ~CPen();
    BOOL CreatePen(int style, int width, COLORREF color);

private:
    friend class CDC;
    std::unique_ptr<platform::detail::PenData> d_;
};

class CBrush {
public:
    CBrush();
    explicit CBrush(COLORREF color);
    ~CBrush();
    BOOL CreateSolidBrush(COLORREF color);

private:
    friend class CDC;
    std::unique_ptr<platform::detail::BrushData> d_;
};

// Face names are mapped explicitly: "Arial", "MS Sans Serif", "MS Shell Dlg", "Tahoma" and
// "Verdana" to Liberation Sans, "Times New Roman" to Liberation Serif, "Courier New" to
// Liberation Mono.
class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    // height: pixels (negative: character height, positive: cell height); width: average
    // character width in pixels, 0 for the face's own. The rest as on Windows; escapement,
    // orientation, precision and quality are ignored.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // `base`'s size, weight and slant in the face `faceName`, its letters at `stretch`
    // percent of their designed width (100: as designed).
    BOOL CreateFontLike(const CFont& base, const char* faceName, int stretch = 100);

private:
    friend class CDC;
    friend class CWnd;
    friend struct platform::detail::FontData;
    std::unique_ptr<platform::detail::FontData> d_;
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    LPVOID bmBits = nullptr;
};

class CBitmap {
public:
    CBitmap();
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    // From the program's bitmap resources (":/bitmaps/<id>.png"); FALSE if there is none.
    BOOL LoadBitmap(UINT resourceId);
    // A w x h surface like the one `reference` draws on, initially black.
    BOOL CreateCompatibleBitmap(CDC* reference, int width, int height);
    const void* GetSafeHandle() const;  // null while empty
    int GetBitmap(BITMAP* info) const;  // 0 while empty
    CSize GetSize() const;              // 0 x 0 while empty

private:
    friend class CDC;
    std::shared_ptr<platform::detail::BitmapData> d_;
};

class CDC {
public:
    CDC();  // no surface yet: CreateCompatibleDC makes it a memory context
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context; it draws into the bitmap selected into it (nothing before that).
    BOOL CreateCompatibleDC(CDC* reference);
    BOOL IsPrinting() const;  // always FALSE: there are no printer contexts

    // Each returns the object selected before (null for the context's default). Selecting
    // null restores the default.
    CBitmap* SelectObject(CBitmap* bitmap);
    CPen* SelectObject(CPen* pen);
    CFont* SelectObject(CFont* font);

    COLORREF SetTextColor(COLORREF color);  // returns the previous value
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);            // TRANSPARENT or OPAQUE (the default)
    CPoint SetWindowOrg(int x, int y);  // logical (x, y) maps to the surface's (0, 0)
    // The area being drawn, in logical coordinates: the region a paint context repaints,
    // or the whole selected bitmap.
    int GetClipBox(LPRECT rect) const;

    // Like its Windows namesake, FillSolidRect also sets the background colour.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(LPCRECT rect, CBrush* brush);
    // Text in the selected font and the text colour; with OPAQUE its background is filled
    // with the background colour. Returns the height of the text drawn.
    int DrawText(const char* text, LPRECT rect, UINT format);
    int DrawText(const std::string& text, LPRECT rect, UINT format) {
        return DrawText(text.c_str(), rect, format);
    }
    CSize GetTextExtent(const char* text) const;
    // Lines in the selected pen; LineTo leaves out the end point.
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                DWORD rop);
    // The pixel at logical (x, y); CLR_INVALID outside the surface.
    COLORREF GetPixel(int x, int y) const;

protected:
    friend struct platform::detail::DCData;
    std::unique_ptr<platform::detail::DCData> d_;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The context of a window's paint, opened in its OnPaint; drawing starts in the window's
// font. Outside a paint it draws nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
};

// A window's context outside its paint: it draws nothing (windows draw only in OnPaint),
// but serves as the reference for compatible memory contexts and bitmaps.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;
};
