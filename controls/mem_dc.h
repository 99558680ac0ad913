#pragma once

// An off-screen drawing context for one paint: callers draw in the target's coordinates, and
// the image reaches the target in one copy when the context ends, so nothing flickers.
#include "platform/dc.h"

class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target);
    ~CMemDC() override;

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC;
    CRect m_rect;  // the target's clip box
    // The platform has no printer contexts, so every target gets a buffer; the flag stays
    // for the day one has none.
    bool m_bMemDC;
};
