#include "controls/hex_key_edit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <string>

#include "platform/internal.h"
#include "platform/shell.h"

namespace {

constexpr UINT kBackspace = 8;
constexpr UINT kFirstNonAscii = 0x7F;

}  // namespace

void CHexKeyEdit::FitKeyLength(int digits) {
    auto* edit = qobject_cast<QLineEdit*>(platform::detail::WidgetOf(this));
    if (edit == nullptr || digits <= 0)
        return;
    QFont font = edit->font();
    font.setFamily(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setStretch(QFont::Unstretched);
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    // The line edit keeps a small margin each side of the text, and room for the cursor.
    constexpr int kInnerMargins = 2 * 2 + 1;
    const int room =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
        edit->textMargins().left() - edit->textMargins().right() - kInnerMargins;
    int widest = 0;
    for (char digit : std::string("0123456789ABCDEFabcdef"))
        widest = std::max(
            widest, QFontMetrics(font).horizontalAdvance(QString(digits, QLatin1Char(digit))));
    if (widest > room && room > 0)
        font.setStretch(std::max(50, 100 * room / widest));
    // The window layer keeps each control in its template font, re-applied on every polish:
    // this field's own font is kept the same way.
    font.setResolveMask(QFont::AllPropertiesResolved);
    edit->setProperty("corvane.templateFont", font);
    edit->setFont(font);
}

void CHexKeyEdit::SetReadOnly(bool readOnly) {
    if (auto* edit = qobject_cast<QLineEdit*>(platform::detail::WidgetOf(this)))
        edit->setReadOnly(readOnly);
}

bool CHexKeyEdit::IsReadOnly() const {
    auto* edit = qobject_cast<QLineEdit*>(platform::detail::WidgetOf(this));
    return edit != nullptr && edit->isReadOnly();
}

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
