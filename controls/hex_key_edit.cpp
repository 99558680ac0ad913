#include "controls/hex_key_edit.h"

#include "platform/shell.h"

namespace {

constexpr UINT kBackspace = 8;
constexpr UINT kFirstNonAscii = 0x7F;

}  // namespace

bool CHexKeyEdit::IsHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

void CHexKeyEdit::OnChar(UINT ch, UINT repeatCount, UINT flags) {
    m_bLastWasBackspace = FALSE;
    if (m_nHexOnly == 1) {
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
