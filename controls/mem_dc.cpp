/*
 * Draws into a bitmap of the clip box's size, which the destructor copies to the target.
 */
#include "controls/mem_dc.h"

CMemDC::CMemDC(CDC* target) : m_pDC(target), m_bMemDC(!target->IsPrinting()) {
    if (!m_bMemDC)
        return;
    target->GetClipBox(m_rect);
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
    // With a clip box starting at (40, 10), that point lands on bitmap pixel (0, 0).
    SetWindowOrg(m_rect.left, m_rect.top);
}

CMemDC::~CMemDC() {
    if (!m_bMemDC)
        return;
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                  m_rect.top, SRCCOPY);
    SelectObject(m_oldBitmap);
}
