/*
 * Implements a small set of Windows drawing objects on top of Qt. Pens, brushes, fonts and bitmaps
 * are handles around private data records, and a context turns each drawing call into QPainter
 * work or, between two bitmaps, into direct pixel access. A memory context opens its painter
 * lazily on the selected bitmap and closes it whenever that bitmap is changed or written directly;
 * a paint context gets its painter at construction, and a client context has none. Selected pens
 * and fonts are held by plain pointer and read when something is drawn or measured. Colour helpers
 * near the top supply palette colours and readable variants of them.
 */
#include "platform/dc.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/internal.h"

namespace platform::detail {

struct PenData {
    // Stays false until CreatePen runs; LineTo then ignores this record and draws with its own
    // default pen.
    bool created = false;
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushData {
    // While false, FillRect treats the brush as absent and paints nothing.
    bool created = false;
    COLORREF color = 0;
};

// Font parameters are kept as data and become a QFont only when drawing: program-wide
// objects create fonts before the Qt application exists.
struct FontData {
    bool created = false;
    // Once set, this takes precedence over the parameters below: FontOf returns it without looking
    // at them.
    std::optional<QFont> font;  // a window's font, as GetFont hands it out
    std::string face;
    int height = 0;
    int width = 0;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strikeOut = false;

    // CFont befriends this struct, so the free functions here reach its private record through
    // this method. The reference is mutable even for a const CFont, which is what lets FontOf
    // cache its result.
    static FontData& Of(const CFont& font) { return *font.d_; }
};

struct BitmapData {
    // BitBlt reads and writes the rows as 32-bit QRgb values and relies on this format.
    QImage image;  // always Format_RGB32
};

struct DCData {
    enum class Kind { None, Memory, Paint, Client };
    Kind kind = Kind::None;
    // A QPointer becomes null by itself when the widget is destroyed, so a later GetClipBox sees
    // no widget instead of a dangling one.
    QPointer<QWidget> widget;
    // In device coordinates, as reported for the paint; GetClipBox shifts it into logical ones.
    QRect paintRect;
    // Shared with the CBitmap, so the image outlives a bitmap that is reloaded or destroyed while
    // selected.
    std::shared_ptr<BitmapData> surface;  // the selected bitmap of a memory context
    // Kept only to be handed back by the next SelectObject; drawing goes through the surface
    // instead.
    CBitmap* bitmap = nullptr;
    std::unique_ptr<QPainter> painter;
    // Not owned: a selected pen or font must stay alive until it is deselected or the context is
    // no longer used.
    CPen* pen = nullptr;
    CFont* font = nullptr;
    QFont defaultFont;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    QPoint origin;
    // The current point for MoveTo and LineTo, in logical coordinates, so a later change of origin
    // moves it on the surface.
    QPoint position;

    // The painter for the current surface, opened on demand; null when there is nothing to
    // draw on.
    QPainter* Painter() {
        if (painter == nullptr) {
            if (kind == Kind::Memory && surface != nullptr && !surface->image.isNull()) {
                painter = std::make_unique<QPainter>(&surface->image);
            } else {
                // Paint contexts bring their painter with them, so this is reached by client
                // contexts, fresh contexts and memory contexts without a usable bitmap. Callers
                // must test for null.
                return nullptr;
            }
        }
        // Set at every request because the origin may have changed since the last one.
        // setTransform replaces the old transform, so shifts do not add up. With the origin at
        // (10, 20), logical (10, 20) lands on device (0, 0).
        painter->setTransform(QTransform::fromTranslate(-origin.x(), -origin.y()));
        return painter.get();
    }
    void ClosePainter() {
        // Limited to memory contexts because Painter() can reopen only those; a paint context
        // would lose its painter for the rest of the paint.
        if (kind == Kind::Memory && painter != nullptr) {
            painter->end();
            painter.reset();
        }
    }
    QFont CurrentFont() const { return font != nullptr ? FontOf(*font) : defaultFont; }
    // Does by hand what the painter's transform does for ordinary drawing; BitBlt needs it where
    // it addresses image pixels itself. Only the position shifts, never the size.
    QRect DeviceRect(int x, int y, int w, int h) const {
        return QRect(x - origin.x(), y - origin.y(), w, h);
    }
};

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF ToColorRef(const QColor& color) {
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
               static_cast<BYTE>(color.blue()));
}

// Matching ignores case and surrounding blanks, so " Tahoma " becomes Liberation Sans. An unknown
// name goes through exactly as given and is left to Qt's own font matching.
QString MapFaceName(const std::string& face) {
    const QString name = ToQ(face).trimmed().toLower();
    static const char* const sans[] = {"arial",          "ms sans serif", "ms shell dlg",
                                       "ms shell dlg 2", "tahoma",        "verdana",
                                       "helvetica",      "segoe ui",      "system"};
    for (const char* known : sans) {
        if (name == QLatin1String(known)) {
            return QStringLiteral("Liberation Sans");
        }
    }
    if (name == QLatin1String("times new roman") || name == QLatin1String("times")) {
        return QStringLiteral("Liberation Serif");
    }
    if (name == QLatin1String("courier new") || name == QLatin1String("courier")) {
        return QStringLiteral("Liberation Mono");
    }
    return name.isEmpty() ? QStringLiteral("Liberation Sans") : ToQ(face);
}

QFont FontFromParameters(const FontData& data);

QFont TemplateFont(const DialogTemplate& tpl) {
    QFont font(MapFaceName(std::string(tpl.fontName)));
    // Template sizes are in points and so scale with the screen's resolution, unlike CreateFont
    // heights, which are pixels. Zero or a negative size falls back to 8 points.
    font.setPointSize(tpl.fontPointSize > 0 ? tpl.fontPointSize : 8);
    return font;
}

QFont DialogFont() {
    return TemplateFont(DialogTemplate{});
}

// Resolves a font in three ways: a stored QFont is returned as it is; with a GUI application
// running, the parameters are resolved once and stored; before that, a fresh QFont is built at
// each call and not stored, so nothing resolved too early is kept.
QFont FontOf(const CFont& font) {
    FontData& data = FontData::Of(font);
    if (data.font) {
        return *data.font;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        data.font = FontFromParameters(data);  // resolved once the desktop is known
        return *data.font;
    }
    return FontFromParameters(data);
}

QFont FontFromParameters(const FontData& data) {
    QFont qfont(MapFaceName(data.face));
    // The sign of the height is dropped, so -13 gives 13 pixels, and 0 selects 12.
    qfont.setPixelSize(data.height == 0 ? 12 : std::abs(data.height));
    // Weight 0 means "don't care" and becomes 400; the clamp keeps other values in the 100 to 900
    // range used here for QFont weights.
    qfont.setWeight(
        static_cast<QFont::Weight>(std::clamp(data.weight == 0 ? 400 : data.weight, 100, 900)));
    qfont.setItalic(data.italic);
    qfont.setUnderline(data.underline);
    qfont.setStrikeOut(data.strikeOut);
    if (data.width > 0) {
        // Measured after size, weight and slant are set, since they all affect the letter widths,
        // and before any stretch is applied. For a natural average of 8 pixels and a requested
        // width of 6, the stretch is 100 * 6 / 8 = 75 percent.
        const QFontMetrics metrics(qfont);
        const int natural = metrics.averageCharWidth();
        // Guards the division against a font that reports no average width.
        if (natural > 0) {
            qfont.setStretch(std::clamp(100 * data.width / natural, 1, 4000));
        }
    }
    return qfont;
}

void SetFontOf(CFont& font, const QFont& qfont) {
    // Marking the font as created makes later CreateFont and CreateFontLike calls on the same
    // object return FALSE, so the stored font is not replaced by them.
    FontData::Of(font).created = true;
    FontData::Of(font).font = qfont;
}

}  // namespace platform::detail

namespace platform::detail {
// Set by the test library only: drawn texts leave their background but no ink.
bool drawTextHidden = false;
}  // namespace platform::detail

using platform::detail::DCData;
using platform::detail::ToQ;
using platform::detail::ToQColor;

COLORREF GetSysColor(int index) {
    // The cast also yields null for an application object without a GUI, which has no palette to
    // ask; the fixed colours serve that case too.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        // Before the desktop is known: the classic light scheme.
        switch (index) {
            case COLOR_BTNFACE:
                return RGB(240, 240, 240);
            case COLOR_BTNSHADOW:
                return RGB(160, 160, 160);
            case COLOR_GRAYTEXT:
                return RGB(109, 109, 109);
            case COLOR_WINDOW:
            case COLOR_BTNHIGHLIGHT:
                return RGB(255, 255, 255);
            // Covers the two text colours as well, which are black in this scheme.
            default:
                return RGB(0, 0, 0);
        }
    }
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
        case COLOR_WINDOW:
            return platform::detail::ToColorRef(palette.color(QPalette::Active, QPalette::Base));
        case COLOR_WINDOWTEXT:
            return platform::detail::ToColorRef(palette.color(QPalette::Active, QPalette::Text));
        case COLOR_BTNFACE:
            return platform::detail::ToColorRef(palette.color(QPalette::Active, QPalette::Window));
        case COLOR_BTNSHADOW:
            return platform::detail::ToColorRef(palette.color(QPalette::Active, QPalette::Dark));
        // Disabled text is the only colour taken from the palette's disabled group; the others
        // come from the active one.
        case COLOR_GRAYTEXT:
            return platform::detail::ToColorRef(
                palette.color(QPalette::Disabled, QPalette::WindowText));
        case COLOR_BTNTEXT:
            return platform::detail::ToColorRef(
                palette.color(QPalette::Active, QPalette::ButtonText));
        case COLOR_BTNHIGHLIGHT:
            return platform::detail::ToColorRef(palette.color(QPalette::Active, QPalette::Light));
        default:
            return RGB(0, 0, 0);
    }
}

namespace {

// Relative luminance from 0 (black) to 1 (white). Each channel is first converted from its sRGB
// encoding to linear light, and the three weights add up to 1.
double Luminance(COLORREF color) {
    const auto linear = [](BYTE channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(color)) + 0.7152 * linear(GetGValue(color)) +
           0.0722 * linear(GetBValue(color));
}

}  // namespace

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Taking the larger luminance on top makes the result independent of argument order and never
    // below 1. The 0.05 keeps the divisor above zero: white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

COLORREF SearchReadable(COLORREF color, COLORREF back, double ratio) {
    if (ContrastRatio(color, back) >= ratio)
        return color;
    // Judged by the background alone, so the blend may start on one side of it and end on the
    // other.
    const COLORREF end =
        ContrastRatio(RGB(0, 0, 0), back) >= ContrastRatio(RGB(255, 255, 255), back)
            ? RGB(0, 0, 0)
            : RGB(255, 255, 255);
    constexpr int kSteps = 64;
    // A linear scan, because contrast need not grow steadily: a light colour heading for black on
    // a mid-grey background first passes through that grey. The first step that meets the ratio is
    // the smallest change at this resolution, so bisection could not replace it.
    for (int step = 1; step < kSteps; ++step) {
        const auto mix = [step](BYTE from, BYTE to) {
            // The operands are promoted to int, so moving downwards works too: from 200 to 0 at
            // step 16 gives 200 - 200 * 16 / 64 = 150.
            return static_cast<BYTE>(from + (to - from) * step / kSteps);
        };
        const COLORREF blended =
            RGB(mix(GetRValue(color), GetRValue(end)), mix(GetGValue(color), GetGValue(end)),
                mix(GetBValue(color), GetBValue(end)));
        if (ContrastRatio(blended, back) >= ratio)
            return blended;
    }
    // Reached when no intermediate step was enough. The end itself is not tested, so a ratio
    // beyond reach gives the best available colour, not a failure.
    return end;
}

}  // namespace

// Controls ask at every paint, mostly for the same few colours; the search's answers for the
// last of them are kept.
COLORREF ReadableOn(COLORREF color, COLORREF back, double ratio) {
    struct Answer {
        COLORREF color, back;
        double ratio;
        COLORREF readable;
    };
    // Each thread has its own answers, so no lock is needed. The background and ratio are part of
    // the key, and a palette change therefore simply misses instead of returning an outdated
    // colour.
    thread_local std::array<Answer, 8> answers{};
    thread_local std::size_t next = 0, used = 0;
    // Bounded by the filled entries: a zeroed one would otherwise match a query for black on black
    // with ratio 0.
    for (std::size_t i = 0; i < used; ++i) {
        const Answer& a = answers[i];
        if (a.color == color && a.back == back && a.ratio == ratio)
            return a.readable;
    }
    const COLORREF readable = SearchReadable(color, back, ratio);
    answers[next] = {color, back, ratio, readable};
    // Replacement is round-robin: after slot 7 comes slot 0, so the ninth distinct query
    // overwrites the first, however often that one was used.
    next = (next + 1) % answers.size();
    used = std::min(used + 1, answers.size());
    return readable;
}

// ---- pens, brushes, fonts, bitmaps ------------------------------------------------------------

CPen::CPen() : d_(std::make_unique<platform::detail::PenData>()) {}
// Delegates to the default constructor first, because CreatePen writes into the record that
// constructor allocates.
CPen::CPen(int style, int width, COLORREF color) : CPen() {
    CreatePen(style, width, color);
}
// Defined here, where PenData is complete: the unique_ptr cannot delete a type the header only
// forward-declares. The same holds for the brush, font and context destructors.
CPen::~CPen() = default;

// May be called again, overwriting the pen in place; a context that has it selected uses the new
// values from its next line on.
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    *d_ = {true, style, width, color};
    return TRUE;
}

CBrush::CBrush() : d_(std::make_unique<platform::detail::BrushData>()) {}
CBrush::CBrush(COLORREF color) : CBrush() {
    CreateSolidBrush(color);
}
CBrush::~CBrush() = default;

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    *d_ = {true, color};
    return TRUE;
}

CFont::CFont() : d_(std::make_unique<platform::detail::FontData>()) {}
CFont::~CFont() = default;

BOOL CFont::CreateFont(int height, int width, int /*escapement*/, int /*orientation*/, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE /*charSet*/,
                       BYTE /*outPrecision*/, BYTE /*clipPrecision*/, BYTE /*quality*/,
                       BYTE /*pitchAndFamily*/, const char* faceName) {
    // Unlike pens and brushes, a font is created once; a second call fails and leaves the first
    // font unchanged.
    if (d_->created) {
        return FALSE;
    }
    *d_ = {};
    // The reset just above also drops a QFont that FontOf may have cached while this object was
    // still uncreated; it would otherwise hide the new parameters.
    d_->created = true;
    d_->face = faceName == nullptr ? "" : faceName;
    d_->height = height;
    d_->width = width;
    d_->weight = weight;
    d_->italic = italic != 0;
    d_->underline = underline != 0;
    d_->strikeOut = strikeOut != 0;
    return TRUE;
}

BOOL CFont::CreateFontLike(const CFont& base, const char* faceName, int stretch) {
    if (d_->created) {
        return FALSE;
    }
    // Works on a copy, so the base font is unaffected and only family, style hint and stretch
    // differ in the result.
    QFont font = platform::detail::FontOf(base);
    const QString family = platform::detail::MapFaceName(faceName == nullptr ? "" : faceName);
    font.setFamily(family);
    // QFontInfo describes the font actually found. If that is fixed-pitch, the hint asks any
    // substitute to be monospaced as well, which keeps columns aligned.
    font.setStyleHint(QFontInfo(QFont(family)).fixedPitch() ? QFont::Monospace : QFont::AnyStyle);
    font.setStretch(std::clamp(stretch, 1, 4000));
    platform::detail::SetFontOf(*this, font);
    return TRUE;
}

CBitmap::CBitmap() : d_(std::make_shared<platform::detail::BitmapData>()) {}
CBitmap::~CBitmap() = default;

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    const QString path = QStringLiteral(":/bitmaps/%1.png").arg(resourceId);
    QImage image(path);
    // Returning before the record is replaced leaves the bitmap's former contents in place when
    // loading fails.
    if (image.isNull()) {
        return FALSE;
    }
    // A context may still draw on the old surface; it keeps it alive.
    d_ = std::make_shared<platform::detail::BitmapData>();
    // The PNG may decode to another pixel layout, so it is converted before a context can use it.
    d_->image = image.convertToFormat(QImage::Format_RGB32);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*reference*/, int width, int height) {
    if (width <= 0 || height <= 0) {
        return FALSE;
    }
    // A new record instead of a resized one: a context that selected this bitmap earlier continues
    // on the old surface until the bitmap is selected again.
    d_ = std::make_shared<platform::detail::BitmapData>();
    d_->image = QImage(width, height, QImage::Format_RGB32);
    d_->image.fill(Qt::black);
    return TRUE;
}

const void* CBitmap::GetSafeHandle() const {
    // The address of the internal record, useful as a non-null test or for comparing identity; it
    // changes when the bitmap is loaded or created anew.
    return d_->image.isNull() ? nullptr : d_.get();
}

int CBitmap::GetBitmap(BITMAP* info) const {
    if (info == nullptr || d_->image.isNull()) {
        return 0;
    }
    *info = BITMAP{};
    info->bmWidth = d_->image.width();
    info->bmHeight = d_->image.height();
    // Bytes per row as stored by QImage, at four bytes per pixel: a 10-pixel-wide bitmap reports
    // 40.
    info->bmWidthBytes = static_cast<LONG>(d_->image.bytesPerLine());
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const {
    return d_->image.isNull() ? CSize() : CSize(d_->image.width(), d_->image.height());
}

// ---- CDC ---------------------------------------------------------------------------------------

CDC::CDC() : d_(std::make_unique<DCData>()) {}

CDC::~CDC() {
    // Ended explicitly while the surface member is still alive, since the painter draws into its
    // image.
    if (d_->painter != nullptr && d_->painter->isActive()) {
        d_->painter->end();
    }
}

BOOL CDC::CreateCompatibleDC(CDC* /*reference*/) {
    // Works only on a context with no kind yet, so paint and client contexts cannot be turned into
    // memory ones, and a second call fails.
    if (d_->kind != DCData::Kind::None) {
        return FALSE;
    }
    d_->kind = DCData::Kind::Memory;
    d_->defaultFont = QFont(QStringLiteral("Liberation Sans"));
    d_->defaultFont.setPointSize(8);
    return TRUE;
}

BOOL CDC::IsPrinting() const {
    return FALSE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    CBitmap* previous = d_->bitmap;
    if (d_->kind != DCData::Kind::Memory) {
        return nullptr;
    }
    // Must come before the surface is replaced: the painter points into the old image, and
    // releasing the last reference to it would leave the painter without a target.
    d_->ClosePainter();
    d_->bitmap = bitmap;
    // Takes the bitmap's present surface; loading or creating into that bitmap later does not
    // reach this context.
    d_->surface = bitmap == nullptr ? nullptr : bitmap->d_;
    return previous;
}

CPen* CDC::SelectObject(CPen* pen) {
    CPen* previous = d_->pen;
    d_->pen = pen;
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* previous = d_->font;
    d_->font = font;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    return std::exchange(d_->textColor, color);
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return std::exchange(d_->bkColor, color);
}
COLORREF CDC::GetBkColor() const {
    return d_->bkColor;
}
int CDC::SetBkMode(int mode) {
    return std::exchange(d_->bkMode, mode);
}

CPoint CDC::SetWindowOrg(int x, int y) {
    // Nothing is redrawn or transformed here; the next Painter() call or device rectangle picks
    // the new origin up.
    const QPoint previous = std::exchange(d_->origin, QPoint(x, y));
    return {previous.x(), previous.y()};
}

int CDC::GetClipBox(LPRECT rect) const {
    QRect device;
    switch (d_->kind) {
        case DCData::Kind::Paint:
            device = d_->paintRect;
            break;
        case DCData::Kind::Client:
            device = d_->widget == nullptr ? QRect() : d_->widget->rect();
            break;
        case DCData::Kind::Memory:
            device = d_->surface == nullptr ? QRect() : d_->surface->image.rect();
            break;
        case DCData::Kind::None:
            break;
    }
    // The reverse of the painter's shift: a 100-pixel-wide surface with origin x = 10 covers
    // logical 10 to 110.
    const QRect logical = device.translated(d_->origin);
    // The right and bottom edges are left plus width and top plus height because RECT edges are
    // exclusive, whereas QRect::right() is one pixel less. A null rect is accepted and only the
    // region kind is returned.
    if (rect != nullptr) {
        *rect = RECT{logical.left(), logical.top(), logical.left() + logical.width(),
                     logical.top() + logical.height()};
    }
    return logical.isEmpty() ? 1 /* NULLREGION */ : 2 /* SIMPLEREGION */;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (rect != nullptr) {
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                      color);
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // Done before the checks, so the background colour changes even when the rectangle is empty or
    // there is no surface.
    SetBkColor(color);
    if (QPainter* painter = d_->Painter(); painter != nullptr && cx > 0 && cy > 0) {
        painter->fillRect(QRect(x, y, cx, cy), ToQColor(color));
    }
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    QPainter* painter = d_->Painter();
    if (painter == nullptr || rect == nullptr || brush == nullptr || !brush->d_->created) {
        return;
    }
    const QRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (area.width() > 0 && area.height() > 0) {
        painter->fillRect(area, ToQColor(brush->d_->color));
    }
}

int CDC::DrawText(const char* text, LPRECT rect, UINT format) {
    QPainter* painter = d_->Painter();
    if (painter == nullptr || rect == nullptr || text == nullptr) {
        return 0;
    }
    const QRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // Centring wins if both DT_CENTER and DT_RIGHT are given; left is simply the absence of both.
    int flags = (format & DT_CENTER) != 0  ? Qt::AlignHCenter
                : (format & DT_RIGHT) != 0 ? Qt::AlignRight
                                           : Qt::AlignLeft;
    // Vertical alignment is honoured for single-line text only; anything else starts at the top of
    // the rectangle.
    if ((format & DT_SINGLELINE) != 0) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) != 0  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) != 0 ? Qt::AlignBottom
                                             : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if ((format & DT_WORDBREAK) != 0) {
        flags |= Qt::TextWordWrap;
    }
    // Without DT_NOPREFIX, an ampersand is not drawn but underlines the letter after it: "&Save"
    // shows as Save with an underlined S.
    if ((format & DT_NOPREFIX) == 0) {
        flags |= Qt::TextShowMnemonic;
    }
    const QString qtext = ToQ(text);
    painter->setFont(d_->CurrentFont());
    if (d_->bkMode != OPAQUE && !platform::detail::drawTextHidden) {
        // Laid out once: drawing gives the bounds too.
        QRect bounds;
        painter->setPen(ToQColor(d_->textColor));
        painter->drawText(area, flags, qtext, &bounds);
        return bounds.height();
    }
    // An opaque background has to be filled beneath the ink, so the text is measured first. Hidden
    // text takes this path too, and thus still returns its height.
    const QRect bounds = painter->boundingRect(area, flags, qtext);
    if (d_->bkMode == OPAQUE) {
        // Only the part of the text's bounds inside the rectangle is filled, not the whole
        // rectangle.
        painter->fillRect(bounds.intersected(area), ToQColor(d_->bkColor));
    }
    if (!platform::detail::drawTextHidden) {
        painter->setPen(ToQColor(d_->textColor));
        painter->drawText(area, flags, qtext);
    }
    return bounds.height();
}

CSize CDC::GetTextExtent(const char* text) const {
    // Needs no painter, so text can be measured in any kind of context, even without a bitmap.
    // Ampersands count as ordinary characters here, and the height is that of one line whatever
    // the text.
    const QFontMetrics metrics(d_->CurrentFont());
    return {metrics.horizontalAdvance(ToQ(text)), metrics.height()};
}

CPoint CDC::MoveTo(int x, int y) {
    const QPoint previous = std::exchange(d_->position, QPoint(x, y));
    return {previous.x(), previous.y()};
}

BOOL CDC::LineTo(int x, int y) {
    const QPoint from = d_->position;
    const QPoint to(x, y);
    // Moved before anything can return, so a chain of LineTo calls keeps its place even when there
    // is nothing to draw on.
    d_->position = to;
    QPainter* painter = d_->Painter();
    if (painter == nullptr) {
        return FALSE;
    }
    // A zero-length line has only its end point, which is left out, so there is nothing to draw
    // and the call still succeeds.
    if (from == to) {
        return TRUE;
    }
    // A named local, so that the reference chosen below stays valid until the end of the function.
    const platform::detail::PenData defaults{true, PS_SOLID, 1, RGB(0, 0, 0)};
    const platform::detail::PenData& pen =
        d_->pen != nullptr && d_->pen->d_->created ? *d_->pen->d_ : defaults;
    // A one-pixel line with flat ends leaves out its end point, as Windows does.
    QPen qpen(ToQColor(pen.color));
    if (pen.width <= 1) {
        qpen.setCosmetic(true);
        qpen.setWidth(1);
    } else {
        qpen.setWidth(pen.width);
    }
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setStyle(pen.style == PS_DASH  ? Qt::DashLine
                  : pen.style == PS_DOT ? Qt::DotLine
                                        : Qt::SolidLine);
    painter->setPen(qpen);
    painter->drawLine(from, to);
    return TRUE;
}

namespace {

// Works on whole 32-bit values, so the top byte of the result is meaningless; BitBlt replaces it.
// With DSTANDNOTSRC, a white source pixel turns the destination black and a black one leaves it
// unchanged.
QRgb Rop(DWORD rop, QRgb source, QRgb dest) {
    switch (rop) {
        case SRCAND:
            return source & dest;
        case SRCPAINT:
            return source | dest;
        case SRCERASE:
            return source & ~dest;
        case DSTANDNOTSRC:
            return dest & ~source;
        case SRCINVERT:
            return source ^ dest;
        default:
            return source;
    }
}

// The painter's counterpart of Rop, for targets whose pixels are not directly accessible. The two
// switches must stay in step, or the same operation would look different in a bitmap and in a
// window; both treat other codes as a plain copy.
QPainter::CompositionMode RopMode(DWORD rop) {
    switch (rop) {
        case SRCAND:
            return QPainter::RasterOp_SourceAndDestination;
        case SRCPAINT:
            return QPainter::RasterOp_SourceOrDestination;
        case SRCERASE:
            return QPainter::RasterOp_SourceAndNotDestination;
        case DSTANDNOTSRC:
            return QPainter::RasterOp_NotSourceAndDestination;
        case SRCINVERT:
            return QPainter::RasterOp_SourceXorDestination;
        default:
            return QPainter::CompositionMode_Source;
    }
}

}  // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                 DWORD rop) {
    // Only a memory context with a bitmap can be a source; a window's contents cannot be read
    // back.
    if (source == nullptr || source->d_->kind != DCData::Kind::Memory ||
        source->d_->surface == nullptr || source->d_->surface->image.isNull()) {
        return FALSE;
    }
    const QImage& from = source->d_->surface->image;
    const QRect sourceRect = source->d_->DeviceRect(xSource, ySource, width, height);
    if (d_->kind == DCData::Kind::Memory) {
        if (d_->surface == nullptr || d_->surface->image.isNull()) {
            return FALSE;
        }
        // Pixel by pixel, so that every raster operation gives exactly what Windows gives;
        // only the part inside both images.
        d_->ClosePainter();
        QImage& to = d_->surface->image;
        const QRect destRect = d_->DeviceRect(x, y, width, height);
        // Columns count from the start of the requested block, and the same index serves both
        // images. With the source at -3 and the destination at -5, copying starts at column 5, the
        // first one inside both.
        const int first = std::max({0, -sourceRect.left(), -destRect.left()});
        // The exclusive end is cut by the nearer right edge: width 10 with a destination at 15 in
        // an image 20 wide stops at column 5. If nothing overlaps, the end does not exceed the
        // start and the loop runs zero times.
        const int last =
            std::min({width, from.width() - sourceRect.left(), to.width() - destRect.left()});
        const int top = std::max({0, -sourceRect.top(), -destRect.top()});
        const int bottom =
            std::min({height, from.height() - sourceRect.top(), to.height() - destRect.top()});
        for (int row = top; row < bottom; ++row) {
            const auto* in =
                reinterpret_cast<const QRgb*>(from.constScanLine(sourceRect.top() + row)) +
                sourceRect.left();
            auto* out =
                reinterpret_cast<QRgb*>(to.scanLine(destRect.top() + row)) + destRect.left();
            if (rop == SRCCOPY) {
                for (int column = first; column < last; ++column)
                    out[column] = 0xFF000000u | in[column];
            } else {
                // The top byte is forced to 0xFF, as Format_RGB32 expects. SRCINVERT, for example,
                // XORs 0xFF with 0xFF there and would otherwise store 0.
                for (int column = first; column < last; ++column)
                    out[column] = 0xFF000000u | (Rop(rop, in[column], out[column]) & 0x00FFFFFFu);
            }
        }
        return TRUE;
    }
    QPainter* painter = d_->Painter();
    if (painter == nullptr) {
        return FALSE;
    }
    // The mode stays on the painter, which is reused by later calls, so it must be put back
    // afterwards; otherwise text and lines would be combined with this raster operation.
    painter->setCompositionMode(RopMode(rop));
    // The target point remains logical because the painter applies this context's origin, while
    // the source rectangle has already been converted with the source's origin.
    painter->drawImage(QPoint(x, y), from, sourceRect);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (d_->kind != DCData::Kind::Memory || d_->surface == nullptr) {
        return CLR_INVALID;
    }
    const QImage& image = d_->surface->image;
    const QPoint device(x - d_->origin.x(), y - d_->origin.y());
    // Tested after conversion to device coordinates, so the valid logical range moves with the
    // origin. An empty image contains no point and ends here as well.
    if (!image.rect().contains(device)) {
        return CLR_INVALID;
    }
    return platform::detail::ToColorRef(QColor(image.pixel(device)));
}

CPaintDC::CPaintDC(CWnd* window) {
    QWidget* widget = platform::detail::WidgetOf(window);
    // Starts as a client context, which draws nothing, and is promoted below only if a paint of
    // this very widget is under way.
    d_->kind = DCData::Kind::Client;
    d_->widget = widget;
    if (widget == nullptr) {
        return;
    }
    d_->defaultFont = widget->font();
    const auto& paints = platform::detail::PaintsInProgress();
    // Searched from the newest entry backwards, so that with nested paints of the same widget the
    // innermost one supplies the rectangle.
    for (auto it = paints.rbegin(); it != paints.rend(); ++it) {
        if (it->widget == widget) {
            d_->kind = DCData::Kind::Paint;
            d_->paintRect = it->rect;
            // Opened here because Painter() does not create one for windows: Qt allows painting on
            // a widget only during its paint event, which the entry just found stands for.
            d_->painter = std::make_unique<QPainter>(widget);
            break;
        }
    }
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* window) {
    QWidget* widget = platform::detail::WidgetOf(window);
    // With this kind and no painter, drawing calls have no effect, yet the clip box and text
    // measurement still work from the widget's size and font.
    d_->kind = DCData::Kind::Client;
    d_->widget = widget;
    if (widget != nullptr) {
        d_->defaultFont = widget->font();
    }
}

CClientDC::~CClientDC() = default;
