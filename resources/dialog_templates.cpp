/*
 * Holds the layout of the main dialog, its tab pages and the pop-up dialogs, together with the
 * tray menu, as constant tables built at compile time. Each control table is wrapped by Page or
 * Popup into a dialog template, kDialogs collects these, and DialogTemplates() hands the whole
 * list out as a view; the menu takes the same path through kMenus and MenuTemplates(). Tables
 * refer to one another by span, so a table has to stand above the one that uses it and nothing is
 * copied on the way. Positions count from the corner of the dialog or page that owns the control.
 * The two path functions turn an image id into the name of its resource.
 */
#include "resources/dialog_templates.h"

#include <string>

namespace res {
namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::kNoId;
using enum platform::ControlKind;
using enum platform::ControlStyle;

// Every page has the same size: the inside of the main dialog's tab control.
constexpr int kPageCx = 236;
// With kPageX 13 and kPageY 22 a page reaches to x 249 and y 218 in the main dialog. The tab
// control there ends at x 255 and y 222, so its border stays visible around the page. Change the
// page size, its position and the tab control together.
constexpr int kPageCy = 196;

// Value fields: the page replaces this text with the value it shows.
constexpr const char* kPlaceholder = "Static";

// A row gives id, kind, text, left, top, width, height and style purely by position, so two
// swapped numbers still compile. The tab control ends at y 222 and the buttons start at 226 and
// 227, which keeps them clear of the pages; all of them stay within the 262 by 250 given in
// kDialogs.
constexpr ControlTemplate kMainControls[] = {
    {main_dlg::IDC_OK, DefPushButton, "OK", 89, 227, 50, 16, kStyleNone},
    {main_dlg::IDC_CANCEL, PushButton, "Cancel", 147, 227, 50, 16, kStyleNone},
    {main_dlg::IDC_APPLY, PushButton, "Apply", 205, 226, 50, 16, kStyleNone},
    {main_dlg::IDC_TAB, TabControl, "Tab1", 7, 7, 248, 215, kStyleNone},
};

// A BitmapStatic carries a bitmap number as its text: "#142" is IDB_LOGO, so renumbering the logo
// means changing this text and the one on the About page too. The first frame ends at y 37 + 89 =
// 126, exactly where the second begins. Values are separate controls from their labels and end at
// x 223; the transmitted and received amounts share one row, as 79 + 38 = 117 leaves room for the
// second label at 119. Both frames have kNoId, so that id cannot single out a control.
constexpr ControlTemplate kStatusControls[] = {
    {status_tab::IDC_LOGO, BitmapStatic, "#142", 28, 1, 177, 40, kStyleNone},
    {kNoId, GroupBox, "", 0, 37, 236, 89, kStyleNone},
    {kNoId, GroupBox, "", 0, 126, 236, 65, kStyleNone},
    {status_tab::IDC_CONNECTED_TO_LABEL, Static, "Connected To:", 10, 49, 67, 14, kStyleNone},
    {status_tab::IDC_NETWORK_MODE_LABEL, Static, "Network Mode:", 10, 63, 67, 12, kStyleNone},
    {status_tab::IDC_CHANNEL_LABEL, Static, "Channel:", 10, 78, 67, 12, kStyleNone},
    {status_tab::IDC_TX_RATE_LABEL, Static, "Transmit Rate:", 10, 93, 67, 12, kStyleNone},
    {status_tab::IDC_ENCRYPTION_LABEL, Static, "Encryption:", 10, 108, 67, 12, kStyleNone},
    {status_tab::IDC_DATA_TX_LABEL, Static, "Data Transmitted:", 10, 140, 67, 12, kStyleNone},
    {status_tab::IDC_DATA_RX_LABEL, Static, "Data Received:", 119, 140, 63, 12, kAlignCenter},
    {status_tab::IDC_SIGNAL_LABEL, Static, "Signal Strength:", 10, 157, 67, 12, kStyleNone},
    {status_tab::IDC_LINK_QUALITY_LABEL, Static, "Link Quality:", 10, 175, 67, 12, kStyleNone},
    {status_tab::IDC_CONNECTED_TO, Static, kPlaceholder, 79, 51, 144, 10, kAlignCenter | kWordWrap},
    {status_tab::IDC_NETWORK_MODE, Static, kPlaceholder, 79, 65, 144, 10, kAlignCenter},
    {status_tab::IDC_CHANNEL, Static, kPlaceholder, 79, 79, 144, 11, kAlignCenter},
    {status_tab::IDC_TX_RATE, Static, kPlaceholder, 79, 94, 144, 11, kAlignCenter},
    {status_tab::IDC_ENCRYPTION, Static, kPlaceholder, 79, 109, 144, 10, kAlignCenter},
    {status_tab::IDC_DATA_TX, Static, kPlaceholder, 79, 140, 38, 12, kAlignCenter},
    {status_tab::IDC_DATA_RX, Static, kPlaceholder, 185, 140, 38, 12, kAlignCenter},
    {status_tab::IDC_SIGNAL_METER, ProgressBar, "", 79, 158, 144, 10, kSmooth | kBorder},
    {status_tab::IDC_LINK_QUALITY_METER, ProgressBar, "", 79, 176, 144, 10, kSmooth | kBorder},
};

// This page is full to the last unit: the banner starts at 181, just under the lower frame that
// ends at 131 + 49 = 180, and is 15 high, which gives the page height of 196. The device name is
// two lines, split by the line break in its text, and its 17 units from y 48 end at 65, where the
// next value begins. The version number has kNoId and therefore no name in about_tab, while the
// date below it can be addressed.
constexpr ControlTemplate kAboutControls[] = {
    {about_tab::IDC_LOGO, BitmapStatic, "#142", 28, 1, 177, 40, kStyleNone},
    {about_tab::IDC_DEVICE_GROUP, GroupBox, "Device", 0, 37, 235, 92, kStyleNone},
    {about_tab::IDC_UTILITY_GROUP, GroupBox, "Wireless LAN Configuration Utility", 0, 131, 235, 49,
     kStyleNone},
    {about_tab::IDC_VERSION_LABEL, Static, "Version:", 22, 146, 65, 12, kStyleNone},
    {about_tab::IDC_DATE_LABEL, Static, "Date:", 22, 161, 65, 12, kStyleNone},
    {about_tab::IDC_DEVICE_NAME_LABEL, Static, "Device Name:", 22, 49, 71, 12, kStyleNone},
    {about_tab::IDC_DOMAIN_LABEL, Static, "Regulatory Domain:", 22, 65, 71, 12, kStyleNone},
    {about_tab::IDC_DRIVER_VERSION_LABEL, Static, "Driver Version:", 22, 81, 71, 12, kStyleNone},
    {about_tab::IDC_DRIVER_DATE_LABEL, Static, "Driver Date:", 22, 97, 71, 12, kStyleNone},
    {about_tab::IDC_MAC_ADDRESS_LABEL, Static, "MAC Address:", 22, 113, 71, 12, kStyleNone},
    {about_tab::IDC_DEVICE_NAME, Static, "VORLANX KX4036E 802.11b\nWireless USB Adapter", 97, 48,
     128, 17, kWordWrap},
    {about_tab::IDC_DOMAIN, Static, "Static", 97, 65, 120, 12, kStyleNone},
    {about_tab::IDC_DRIVER_VERSION, Static, "Static", 97, 81, 120, 12, kStyleNone},
    {about_tab::IDC_DRIVER_DATE, Static, "Static", 97, 97, 120, 12, kStyleNone},
    {about_tab::IDC_MAC_ADDRESS, Static, "Static", 97, 113, 120, 12, kStyleNone},
    {kNoId, Static, "1.0.0.7", 97, 146, 120, 12, kStyleNone},
    {about_tab::IDC_UTILITY_DATE, Static, "March 10, 2004", 97, 161, 120, 12, kStyleNone},
    {about_tab::IDC_BANNER, BitmapStatic, "#145", 60, 181, 114, 15, kStyleNone},
};

// Laid out here: one label and list per row, then each threshold as label and on/off state
// above its slider with the number to the right.
constexpr ControlTemplate kAdvancedControls[] = {
    {kNoId, GroupBox, "", 7, 4, 208, 163, kStyleNone},
    {advanced_dlg::IDC_TX_RATE_LABEL, Static, "Transmit Rate:", 17, 18, 80, 10, kStyleNone},
    {advanced_dlg::IDC_TX_RATE, DropDownList, "", 100, 16, 105, 80, kVScroll},
    {advanced_dlg::IDC_POWER_SAVING_LABEL, Static, "Power Saving:", 17, 36, 80, 10, kStyleNone},
    {advanced_dlg::IDC_POWER_SAVING, DropDownList, "", 100, 34, 105, 60, kVScroll},
    {advanced_dlg::IDC_TX_POWER_LABEL, Static, "Transmit Power:", 17, 54, 80, 10, kStyleNone},
    {advanced_dlg::IDC_TX_POWER, DropDownList, "", 100, 52, 105, 100, kVScroll},
    {advanced_dlg::IDC_PREAMBLE_LABEL, Static, "Preamble Type:", 17, 72, 80, 10, kStyleNone},
    {advanced_dlg::IDC_PREAMBLE, DropDownList, "", 100, 70, 105, 60, kVScroll},
    {advanced_dlg::IDC_FRAGMENTATION_LABEL, Static, "Fragmentation Threshold:", 17, 92, 110, 10,
     kStyleNone},
    {advanced_dlg::IDC_FRAGMENTATION, Slider, "Slider1", 13, 103, 160, 20, kTicksTop},
    {advanced_dlg::IDC_FRAGMENTATION_VALUE, Static, "2432", 177, 110, 28, 10, kStyleNone},
    {advanced_dlg::IDC_FRAGMENTATION_STATE, Static, "(Disabled)", 145, 92, 60, 10, kAlignRight},
    {advanced_dlg::IDC_RTS_LABEL, Static, "RTS/CTS Threshold:", 17, 128, 110, 10, kStyleNone},
    {advanced_dlg::IDC_RTS, Slider, "Slider1", 13, 139, 160, 20, kTicksTop},
    {advanced_dlg::IDC_RTS_VALUE, Static, "2432", 177, 146, 28, 10, kStyleNone},
    {advanced_dlg::IDC_RTS_STATE, Static, "(Disabled)", 145, 128, 60, 10, kAlignRight},
    {advanced_dlg::IDC_OK, DefPushButton, "OK", 108, 175, 50, 14, kStyleNone},
    {advanced_dlg::IDC_CANCEL, PushButton, "Cancel", 165, 175, 50, 14, kStyleNone},
};

// Laid out here: a label column and a field column in each frame; the WEP key and the WPA
// passphrase share one field column wide enough for 26 hex digits.
constexpr ControlTemplate kConfigurationControls[] = {
    {config_tab::IDC_NETWORK_GROUP, GroupBox, "Network", 0, 2, 235, 62, kStyleNone},
    {config_tab::IDC_NETWORK_MODE_LABEL, Static, "Network Mode:", 10, 16, 62, 10, kStyleNone},
    {config_tab::IDC_NETWORK_MODE, DropDownList, "", 75, 14, 150, 40, kStyleNone},
    {config_tab::IDC_SSID_LABEL, Static, "Network SSID:", 10, 32, 62, 10, kStyleNone},
    {config_tab::IDC_SSID, DropDownCombo, "", 75, 30, 150, 100, kAutoHScroll | kVScroll},
    {config_tab::IDC_CHANNEL_LABEL, Static, "Channel:", 10, 48, 62, 10, kStyleNone},
    {config_tab::IDC_CHANNEL, DropDownList, "", 75, 46, 50, 100, kVScroll},
    {config_tab::IDC_SECURITY_GROUP, GroupBox, "Security", 0, 68, 235, 98, kStyleNone},
    {config_tab::IDC_ENABLE_ENCRYPTION, CheckBox, "Enable Encryption", 10, 82, 95, 10, kStyleNone},
    {config_tab::IDC_KEY_LENGTH_LABEL, Static, "Key Length:", 105, 82, 55, 10, kAlignRight},
    {config_tab::IDC_KEY_LENGTH, DropDownList, "", 165, 80, 60, 40, kStyleNone},
    {config_tab::IDC_CREATE_WITH_PASSPHRASE, RadioButton, "Create with Passphrase:", 10, 100, 100,
     10, kStyleNone},
    {config_tab::IDC_PASSPHRASE, Edit, "", 112, 98, 113, 13, kAutoHScroll},
    {config_tab::IDC_MANUAL_ENTRY, RadioButton, "Manual Entry", 10, 118, 68, 10, kStyleNone},
    {config_tab::IDC_KEY_INDEX, DropDownList, "", 80, 116, 40, 60, kStyleNone},
    {config_tab::IDC_KEY, Edit, "", 123, 116, 102, 13, kAutoHScroll},
    {config_tab::IDC_WPA_PSK, RadioButton, "WPA-PSK", 10, 136, 68, 10, kStyleNone},
    {config_tab::IDC_WPA_PASSPHRASE_LABEL, Static, "Passphrase:", 80, 137, 42, 10, kStyleNone},
    {config_tab::IDC_WPA_PASSPHRASE, Edit, "", 123, 134, 102, 13, kAutoHScroll},
    {config_tab::IDC_WPA_LENGTH_HINT, Static, "(8-63 characters)", 123, 150, 102, 10, kAlignRight},
    {config_tab::IDC_ADVANCED_SETTINGS, PushButton, "Advanced Settings", 150, 179, 85, 15,
     kStyleNone},
};

// The height of a drop-down includes its opened list: the name field at y 9 is given 170, although
// the buttons already start at y 25. The three buttons are 50 wide with gaps of 5, from x 63 to
// 223, which lines their right edge up with the list's (13 + 210). The settings list ends at y
// 187, inside the frame that ends at 194.
constexpr ControlTemplate kProfileControls[] = {
    {profile_tab::IDC_PROFILE_GROUP, GroupBox, "Profile", 0, 0, 235, 43, kStyleNone},
    {profile_tab::IDC_NAME_LABEL, Static, "Profile Name:", 14, 9, 60, 12, kVCenter},
    {profile_tab::IDC_NAME, DropDownCombo, "", 75, 9, 129, 170, kAutoHScroll | kVScroll},
    {profile_tab::IDC_SAVE, PushButton, "Save", 63, 25, 50, 13, kStyleNone},
    {profile_tab::IDC_DELETE, PushButton, "Delete", 118, 25, 50, 13, kStyleNone},
    {profile_tab::IDC_ACTIVATE, PushButton, "Activate", 173, 25, 50, 13, kStyleNone},
    {profile_tab::IDC_SETTINGS_GROUP, GroupBox, "Profile:", 0, 43, 235, 151, kStyleNone},
    {kNoId, GroupBox, "", 13, 49, 210, 25, kStyleNone},
    {profile_tab::IDC_STATUS_LABEL, Static, "Status:", 26, 57, 26, 15, kVCenter},
    {profile_tab::IDC_STATUS, Static, "Modified", 60, 57, 158, 15, kVCenter},
    {profile_tab::IDC_SETTINGS_LIST, ListView, "List1", 13, 78, 210, 109, kBorder | kNoSortHeader},
};

// The lower frame is a grid of two columns, Kbits and Packets, by two rows, transmit and receive.
// Each cell has its title and its unit as two controls, which matches the separate "Transmit" and
// "Kbits:" keys in the language table, and one value set between them in height: 142 lies between
// 137 and 146. The histograms are plain Static controls of 219 by 50 and end at y 62 and 119,
// inside the frame that ends at 123.
constexpr ControlTemplate kStatisticsControls[] = {
    {stats_tab::IDC_PERFORMANCE_GROUP, GroupBox, "Transmit/Receive Performance", 0, 2, 235, 121,
     kStyleNone},
    {stats_tab::IDC_TX_HISTOGRAM, Static, "Tx Histogram", 11, 12, 219, 50, kStyleNone},
    {stats_tab::IDC_RX_HISTOGRAM, Static, "Rx Histogram", 11, 69, 219, 50, kStyleNone},
    {stats_tab::IDC_STATISTICS_GROUP, GroupBox, "Transmit/Receive Statistics", 0, 127, 235, 68,
     kStyleNone},
    {stats_tab::IDC_TX_KBITS_TITLE, Static, "Transmit", 12, 137, 36, 12, kStyleNone},
    {stats_tab::IDC_TX_KBITS_LABEL, Static, "Kbits:", 13, 146, 36, 12, kStyleNone},
    {stats_tab::IDC_TX_KBITS, Static, kPlaceholder, 51, 142, 62, 12, kAlignCenter},
    {stats_tab::IDC_RX_KBITS_TITLE, Static, "Receive", 12, 162, 36, 12, kStyleNone},
    {stats_tab::IDC_RX_KBITS_LABEL, Static, "Kbits:", 13, 173, 36, 12, kStyleNone},
    {stats_tab::IDC_RX_KBITS, Static, kPlaceholder, 51, 169, 62, 12, kAlignCenter},
    {stats_tab::IDC_TX_PACKETS_TITLE, Static, "Transmit", 123, 138, 38, 12, kStyleNone},
    {stats_tab::IDC_TX_PACKETS_LABEL, Static, "Packets:", 124, 147, 38, 12, kStyleNone},
    {stats_tab::IDC_TX_PACKETS, Static, kPlaceholder, 163, 142, 62, 12, kAlignCenter},
    {stats_tab::IDC_RX_PACKETS_TITLE, Static, "Receive", 123, 163, 38, 12, kStyleNone},
    {stats_tab::IDC_RX_PACKETS_LABEL, Static, "Packets:", 124, 173, 38, 12, kStyleNone},
    {stats_tab::IDC_RX_PACKETS, Static, kPlaceholder, 163, 169, 62, 12, kAlignCenter},
};

// The list, the status frame and the buttons are stacked down to y 195, one unit short of the page
// height, so a taller list has to take its room from the parts below. The list's row holds no
// columns; the template gives only its place and style.
constexpr ControlTemplate kSiteSurveyControls[] = {
    {survey_tab::IDC_NETWORK_LIST, ListView, "", 0, 5, 235, 127, kBorder | kNoSortHeader},
    {survey_tab::IDC_STATUS_GROUP, GroupBox, "Status", 0, 137, 235, 40, kStyleNone},
    {survey_tab::IDC_STATUS, Static, "Finished", 15, 146, 55, 12, kStyleNone},
    {survey_tab::IDC_PROGRESS, ProgressBar, "", 15, 158, 207, 10, kSmooth | kBorder},
    {survey_tab::IDC_RESCAN, PushButton, "Rescan", 15, 180, 54, 14, kStyleNone},
    {survey_tab::IDC_CONNECT, DefPushButton, "Connect", 159, 180, 53, 15, kStyleNone},
};

// Yes and No have the ids 1 and 2, the same numbers as OK and Cancel in the main dialog. The
// explanation is two literals that the compiler joins, and the blank at the end of the first keeps
// the words apart. These texts are spelled exactly like the keys in the "XP Dialog" section of the
// language table, down to the blank before the question mark.
constexpr ControlTemplate kXPConfigControls[] = {
    {xp_dlg::IDC_YES, DefPushButton, "Yes", 138, 53, 43, 12, kStyleNone},
    {xp_dlg::IDC_NO, PushButton, "No", 193, 53, 43, 12, kStyleNone},
    {xp_dlg::IDC_DONT_SHOW_AGAIN, CheckBox, "Don't show this message again", 7, 54, 126, 10,
     kStyleNone},
    {xp_dlg::IDC_EXPLANATION, Static,
     "You need to disable Windows XP Wireless Configuration Manager to fully control your "
     "VORLANX Wireless Network Card using VORLANX Wireless Configuration Utility.",
     7, 7, 232, 28, kWordWrap},
    {xp_dlg::IDC_QUESTION, Static, "Do you want to disable it ?", 7, 37, 163, 9, kStyleNone},
};

// OK is the only button here, so this table offers no Cancel. The list's height of 161 is far more
// than the dialog's 71, since it counts the opened list. The two texts have kNoId and so cannot be
// addressed one by one.
constexpr ControlTemplate kCountrySelectorControls[] = {
    {country_dlg::IDC_OK, DefPushButton, "OK", 125, 38, 50, 14, kStyleNone},
    {kNoId, Static, "Please select the country domain.", 14, 10, 89, 22, kWordWrap},
    // Three lines of Liberation Sans need 3 dialog units more than the 23 of the original
    // layout, or the last line is clipped.
    {kNoId, Static,
     "WARNING: Selecting the incorrect region may be in violating of applicable law.", 14, 34, 92,
     26, kWordWrap},
    {country_dlg::IDC_COUNTRY, DropDownList, "", 106, 10, 81, 161, kStyleNone},
};

// Gives a page everything the pages have in common: child, no caption, fixed place and size. A
// caller supplies just the id and the controls. The span takes its length from the array, so a row
// added to a table needs no count changed, but it only refers to the array, which must therefore
// live as long as the template.
constexpr DialogTemplate Page(int id, std::span<const ControlTemplate> controls) {
    return {.id = id,
            .caption = "",
            .child = true,
            .x = kPageX,
            .y = kPageY,
            .cx = kPageCx,
            .cy = kPageCy,
            .controls = controls};
}

// Builds a dialog that stands on its own, with its own caption and size. The caption is held as a
// view as well; the string literals passed in kDialogs last for the whole run.
constexpr DialogTemplate Popup(int id, std::string_view caption, int cx, int cy,
                               std::span<const ControlTemplate> controls) {
    // The named fields must follow the order in which DialogTemplate declares them, or C++20
    // refuses to compile this. A field left out here would take its default without a word, so a
    // new one should be considered both here and in Page.
    return {.id = id,
            .caption = caption,
            .child = false,
            .x = 0,
            .y = 0,
            .cx = cx,
            .cy = cy,
            .controls = controls};
}

// A dialog exists for callers of DialogTemplates() only once it is listed here, whatever tables
// stand above. Each id occurs once, and the entries run in rising order of id. For pop-ups the
// size is written here, apart from the controls: a control moved past 262 by 250 in the main
// dialog, for example, needs this line changed too.
constexpr DialogTemplate kDialogs[] = {
    Popup(IDD_MAIN, "Wireless Configuration Utility", 262, 250, kMainControls),
    Page(IDD_STATUS_TAB, kStatusControls),
    Page(IDD_ABOUT_TAB, kAboutControls),
    Popup(IDD_ADVANCED_SETTINGS, "Advanced Settings", 222, 196, kAdvancedControls),
    Page(IDD_CONFIGURATION_TAB, kConfigurationControls),
    Page(IDD_PROFILE_TAB, kProfileControls),
    Page(IDD_STATISTICS_TAB, kStatisticsControls),
    Page(IDD_SITE_SURVEY_TAB, kSiteSurveyControls),
    Popup(IDD_XP_CONFIG, "Disable Windows XP Configuration Manager", 247, 71, kXPConfigControls),
    Popup(IDD_COUNTRY_SELECTOR, "VORLANX KX4036E Country Selector", 197, 71,
          kCountrySelectorControls),
};

// The texts are placeholders: the tray icon sets the language's texts before every display.
constexpr platform::MenuItemTemplate kTrayMenuItems[] = {
    {ID_TRAY_OPEN, "Open"},
    {ID_TRAY_ABOUT, "About"},
    {ID_TRAY_EXIT, "Exit"},
};

// A menu is an id with a span of its items, in the order they are listed. A second menu needs its
// own item array above and one more row here.
constexpr platform::MenuTemplate kMenus[] = {
    {IDR_TRAY_MENU, kTrayMenuItems},
};

}  // namespace

// IconPath(IDI_TRAY_GOOD, 16) gives ":/icons/152-16.png". Neither number is checked, so a size
// other than the 16 and 32 that exist yields a well-formed path with no image behind it.
std::string IconPath(int id, int size) {
    return ":/icons/" + std::to_string(id) + "-" + std::to_string(size) + ".png";
}

// BitmapPath(IDB_LOGO) gives ":/bitmaps/142.png". The mask is fetched by a second call with its
// own id, which cannot be computed from the picture's: the logo's mask is 2 below it (140), the
// banner's is 1 below (144).
std::string BitmapPath(int id) {
    return ":/bitmaps/" + std::to_string(id) + ".png";
}

// The view points at constant data that needs no start-up code and lasts for the whole run.
// Callers may keep it, and may ask for it even while global objects are still being constructed.
std::span<const platform::DialogTemplate> DialogTemplates() {
    return kDialogs;
}

// Valid for the whole run, like the dialogs, and so are the item spans inside each menu.
std::span<const platform::MenuTemplate> MenuTemplates() {
    return kMenus;
}

}  // namespace res
