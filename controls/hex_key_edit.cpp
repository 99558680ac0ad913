/*
 * Screens typed characters before the base edit sees them, and picks a face in which the longest
 * key fits the field. OnChar settles the Backspace flag first, then passes the character to CEdit
 * or beeps and drops it.
 */
#include "controls/hex_key_edit.h"

#include <algorithm>
#include <string>

#include "platform/dc.h"
#include "platform/shell.h"

namespace {

constexpr UINT kBackspace = 8;
// DEL, the first value refused outside hexadecimal mode.
constexpr UINT kFirstNonAscii = 0x7F;

}  // namespace

void CHexKeyEdit::FitKeyLength(int digits) {
    CFont* own = GetFont();
    if (own == nullptr || digits <= 0)
        return;
    CFont mono;
    mono.CreateFontLike(*own, "Courier New");
    CRect text;
    GetRect(text);
    const int room = text.Width();
    int widest = 0;
    {
        CClientDC dc(this);
        dc.SelectObject(&mono);
        for (char digit : std::string("0123456789ABCDEFabcdef"))
            widest = std::max(
                widest, static_cast<int>(dc.GetTextExtent(std::string(digits, digit).c_str()).cx));
    }
    CFont fitted;
    // The width is a percentage, rounded down: room 200 and widest 300 give 66. It stops at 50, so
    // a longer key can still overflow.
    fitted.CreateFontLike(*own, "Courier New",
                          widest > room && room > 0 ? std::max(50, 100 * room / widest) : 100);
    SetFont(&fitted);
}

void CHexKeyEdit::SetReadOnly(bool readOnly) {
    CEdit::SetReadOnly(readOnly ? TRUE : FALSE);
}

bool CHexKeyEdit::IsReadOnly() const {
    return (GetStyle() & ES_READONLY) != 0;
}

bool CHexKeyEdit::IsHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

void CHexKeyEdit::OnChar(UINT ch, UINT repeatCount, UINT flags) {
    // Cleared before any test, so a refused character also ends a Backspace.
    m_bLastWasBackspace = FALSE;
    if (m_nHexOnly == 1) {
        // The range test precedes the cast, which would cut 0x141 to 0x41, 'A'.
        if (ch == kBackspace) {
            m_bLastWasBackspace = TRUE;
        } else if (ch > 0x7F || !IsHexDigit(static_cast<char>(ch))) {
            MessageBeep(0);
            return;
        }
    } else if (ch == kBackspace) {
        m_bLastWasBackspace = TRUE;
    } else if (ch >= kFirstNonAscii) {
        // Keys and passphrases are stored scrambled, which only printable ASCII survives.
        MessageBeep(0);
        return;
    }
    CEdit::OnChar(ch, repeatCount, flags);
}
