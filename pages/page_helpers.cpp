/*
 * Looks up texts in the language table, shows warnings, formats hardware addresses and places or
 * colours controls for the pages. CLanguageSection keeps only the pointer to its section name, so
 * that string must outlive it.
 */
#include "pages/page_helpers.h"

#include <cstdio>

#include "pages/page_state.h"
#include "platform/shell.h"
#include "settings/language_table.h"

std::string CLanguageSection::Text(const std::string& key) const {
    return g_languageTable.Lookup(m_section, key);
}

std::string WarningText(const std::string& key) {
    return g_languageTable.Lookup("Warning Dialog", key);
}

void ShowWarning(CWnd& owner, const std::string& text, Beep beep) {
    if (beep == Beep::kYes)
        MessageBeep(0);
    owner.MessageBox(text.c_str(), g_warningTitle.c_str(), MB_ICONINFORMATION);
}

void ShowWarningFor(CWnd& owner, const char* key) {
    ShowWarning(owner, WarningText(key));
}

std::string FormatMacAddress(const std::uint8_t (&mac)[6]) {
    char text[3 * 6] = {};
    // Six pairs and five dashes take 17 characters, which with the terminator fill the 18 bytes
    // exactly.
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

CRect CenteredInTab(int tabWidth, const CRect& logo) {
    const int left = (tabWidth + logo.left - logo.right) / 2;
    return {left, logo.top, logo.right, logo.bottom};
}

void ColourStatusLabel(CWnd& label) {
    // The face colour is read at the time of the call, so a later change of system colours needs
    // another call.
    label.SetTextColor(StatusColour(GetSysColor(COLOR_BTNFACE)));
    label.SetBkMode(TRANSPARENT);
}
