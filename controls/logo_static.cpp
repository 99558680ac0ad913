/*
 * Composes the picture off screen over the button-face colour and copies the result to the window.
 * LoadBitmaps has to run before the first paint, because the back bitmap is made then, once, with
 * the size the image has at that moment. Later paints reuse that bitmap and its context but
 * rebuild the contents, so a changed face colour shows at the next paint.
 */
#include "controls/logo_static.h"

BOOL CLogoStatic::LoadBitmaps(UINT imageId, UINT maskId) {
    m_bmpImage.LoadBitmap(imageId);
    m_bmpMask.LoadBitmap(maskId);
    m_bmpMaskCopy.LoadBitmap(maskId);
    TakePictureSize();
    return TRUE;
}

LRESULT CLogoStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGED)
        TakePictureSize();
    return CStatic::WindowProc(message, wParam, lParam);
}

void CLogoStatic::PreSubclassWindow() {
    TakePictureSize();
}

// Sized before the first paint: a paint clips to the size the control had when it began.
void CLogoStatic::TakePictureSize() {
    const CSize size = m_bmpImage.GetSize();
    // The image and the window may come in either order: whichever arrives second finds both
    // present and sets the size.
    if (GetSafeHwnd() != nullptr && size.cx > 0 && size.cy > 0)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CLogoStatic::OnPaint() {
    CPaintDC dc(this);
    const CSize size = m_bmpImage.GetSize();
    const int w = size.cx, h = size.cy;

    if (m_bFirstPaint) {
        m_bmpBack.CreateCompatibleBitmap(&dc, w, h);
        m_dcBack.CreateCompatibleDC(&dc);
    }
    m_dcBack.SelectObject(&m_bmpBack);
    CRect client;
    GetClientRect(client);
    m_dcBack.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));

    CDC maskDC, scratchDC, imageDC;
    maskDC.CreateCompatibleDC(&dc);
    scratchDC.CreateCompatibleDC(&dc);
    imageDC.CreateCompatibleDC(&dc);
    maskDC.SelectObject(&m_bmpMask);
    scratchDC.SelectObject(&m_bmpMaskCopy);
    imageDC.SelectObject(&m_bmpImage);

    m_dcBack.BitBlt(0, 0, w, h, &maskDC, 0, 0, SRCAND);       // picture area turns black
    // The previous paint left its result in this bitmap, so the mask is copied in again.
    scratchDC.BitBlt(0, 0, w, h, &maskDC, 0, 0, SRCCOPY);     // a fresh mask
    // Where the mask is white this gives zero, and the OR below then leaves the face colour
    // unchanged.
    scratchDC.BitBlt(0, 0, w, h, &imageDC, 0, 0, SRCERASE);   // image AND NOT mask
    m_dcBack.BitBlt(0, 0, w, h, &scratchDC, 0, 0, SRCPAINT);  // picture over the face colour

    // The bitmaps outlive these local contexts and are selected again at the next paint.
    maskDC.SelectObject(static_cast<CBitmap*>(nullptr));
    scratchDC.SelectObject(static_cast<CBitmap*>(nullptr));
    imageDC.SelectObject(static_cast<CBitmap*>(nullptr));

    dc.BitBlt(0, 0, w, h, &m_dcBack, 0, 0, SRCCOPY);
    m_bFirstPaint = false;
}
