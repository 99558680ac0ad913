#pragma once

// A picture with transparent parts: an image and a mask (black where the picture is)
// composed over the current button-face colour, so it blends with the page in any colour
// scheme. The control takes the image's size as soon as it has both.
#include "platform/controls.h"
#include "platform/dc.h"

class CLogoStatic : public CStatic {
public:
    BOOL LoadBitmaps(UINT imageId, UINT maskId);

protected:
    // A page may centre the control in a rectangle of its own: it keeps the picture's size.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;
    void OnPaint() override;

private:
    void TakePictureSize();

    bool m_bFirstPaint = true;
    CBitmap m_bmpMask;
    CBitmap m_bmpMaskCopy;  // scratch surface while composing
    CBitmap m_bmpImage;
    CDC m_dcBack;
    CBitmap m_bmpBack;
};
