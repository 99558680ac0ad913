#pragma once

// Small pieces the pages, their dialogs and the main dialog share.
#include <cstdint>
#include <string>

#include "platform/dc.h"
#include "platform/wnd.h"

// The texts of one section of the language file: a page's or a dialog's own.
class CLanguageSection {
public:
    explicit CLanguageSection(const char* section) : m_section(section) {}

    // The text of `key` in the user's language.
    std::string Text(const std::string& key) const;

private:
    const char* m_section;
};

// The text of `key` in the "Warning Dialog" section.
std::string WarningText(const std::string& key);
// The warning when the system's own wireless manager refuses to give up or take back the adapter.
inline constexpr const char* kMsgHandOverRefused =
    "The system's wireless manager refused the change.";

// Says why settings are refused: a beep, then `text` in a box under the warning title.
enum class Beep { kYes, kNo };
void ShowWarning(CWnd& owner, const std::string& text, Beep beep = Beep::kYes);
// The same with the "Warning Dialog" text of `key`.
void ShowWarningFor(CWnd& owner, const char* key);

// Six bytes as 02-1A-2B-3C-4D-5E.
std::string FormatMacAddress(const std::uint8_t (&mac)[6]);

// The logo's rectangle centred in the tab width; its right edge stays where it was.
CRect CenteredInTab(int tabWidth, const CRect& logo);

// The status labels' text colour: pure blue, or a light blue a dark face colour lets one read.
constexpr COLORREF StatusColour(COLORREF face) {
    const int luminance = 299 * GetRValue(face) + 587 * GetGValue(face) + 114 * GetBValue(face);
    return luminance >= 128 * 1000 ? RGB(0, 0, 255) : RGB(110, 160, 255);
}
// Gives a status label that colour over the dialog's face.
void ColourStatusLabel(CWnd& label);
