#pragma once

// A picture with transparent parts: an image and a mask (black where the picture is)
// composed over the current button-face colour, so it blends with the page whatever the
// desktop's colours. The control takes the image's size.
#include "platform/controls.h"
#include "platform/dc.h"

class CLogoStatic : public CStatic {
public:
    BOOL LoadBitmaps(UINT imageId, UINT maskId);

protected:
    void OnPaint() override;

private:
    bool m_bFirstPaint = true;
    CBitmap m_bmpMask;
    CBitmap m_bmpMaskCopy;  // scratch surface while composing
    CBitmap m_bmpImage;
    CDC m_dcBack;
    CBitmap m_bmpBack;
};
