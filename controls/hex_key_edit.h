#pragma once

// An edit for keys and passphrases that can keep typing to hexadecimal digits, and that remembers
// whether the last character typed was Backspace (its owner erases a masked secret as a whole on
// Backspace). Text set by the program or pasted does not pass the filter and leaves the flag alone.
#include "platform/controls.h"

class CHexKeyEdit : public CEdit {
public:
    // 1: only hexadecimal digits and Backspace may be typed; any other value: anything but
    // characters outside ASCII, which the settings file cannot keep in a secret.
    void SetHexOnly(int mode) { m_nHexOnly = mode; }
    BOOL LastCharWasBackspace() const { return m_bLastWasBackspace; }
    // Shows keys of up to `digits` characters whole in the field, the first digit included: a
    // monospace face of the field's size, narrowed as far as the longest key needs.
    void FitKeyLength(int digits);
    // A read-only field still shows its key in full: it can be scrolled and selected.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;

    static bool IsHexDigit(char ch);

protected:
    void OnChar(UINT ch, UINT repeatCount, UINT flags) override;

private:
    int m_nHexOnly = 1;
    BOOL m_bLastWasBackspace = FALSE;
};
