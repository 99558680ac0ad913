#pragma once

// The resources of corvane: dialog templates, the tray menu, and the ids of the icons and
// bitmaps that resources.qrc carries. A control id means something only within its own
// template (1014 is the logo on the Status page and the WEP passphrase on the Configuration
// page), so each template's control ids live in a namespace of their own.
#include <span>
#include <string>

#include "platform/dialog_template.h"

namespace res {

// Dialog templates.
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDD_STATUS_TAB = 129;
inline constexpr int IDD_ABOUT_TAB = 131;
inline constexpr int IDD_ADVANCED_SETTINGS = 132;
inline constexpr int IDD_CONFIGURATION_TAB = 133;
inline constexpr int IDD_PROFILE_TAB = 134;
inline constexpr int IDD_STATISTICS_TAB = 135;
inline constexpr int IDD_SITE_SURVEY_TAB = 136;
inline constexpr int IDD_XP_CONFIG = 146;
inline constexpr int IDD_COUNTRY_SELECTOR = 154;

// The tray menu; the tray icon uses the same number as its icon id.
inline constexpr int IDR_TRAY_MENU = 139;
inline constexpr int ID_TRAY_OPEN = 32771;
inline constexpr int ID_TRAY_ABOUT = 32772;
inline constexpr int ID_TRAY_EXIT = 32773;

// Icons, each at 16x16 and 32x32.
inline constexpr int IDI_APP = 128;
inline constexpr int IDI_TRAY_MEDIUM = 149;   // yellow screen and waves
inline constexpr int IDI_TRAY_WEAK = 150;     // red screen and waves
inline constexpr int IDI_TRAY_NO_LINK = 151;  // red screen, no waves: scanning
inline constexpr int IDI_TRAY_GOOD = 152;     // green screen and waves; also every ad hoc link

// Bitmaps: a picture and its mask, black where the picture is, white where the page shows.
inline constexpr int IDB_LOGO_MASK = 140;
inline constexpr int IDB_LOGO = 142;  // 266 x 60, top of the Status and About pages
inline constexpr int IDB_BANNER_MASK = 144;
inline constexpr int IDB_BANNER = 145;  // 171 x 22, bottom of the About page

// Qt resource paths of the images: ":/icons/<id>-<size>.png" and ":/bitmaps/<id>.png".
std::string IconPath(int id, int size);
std::string BitmapPath(int id);

std::span<const platform::DialogTemplate> DialogTemplates();
std::span<const platform::MenuTemplate> MenuTemplates();

namespace main_dlg {
inline constexpr int IDC_OK = 1;
inline constexpr int IDC_CANCEL = 2;
inline constexpr int IDC_APPLY = 1000;
inline constexpr int IDC_TAB = 1001;
}  // namespace main_dlg

// Pages are child dialogs placed over the main dialog's tab control.
inline constexpr int kPageX = 13;
inline constexpr int kPageY = 22;

namespace status_tab {
inline constexpr int IDC_LOGO = 1014;
inline constexpr int IDC_CONNECTED_TO_LABEL = 1036;
inline constexpr int IDC_NETWORK_MODE_LABEL = 1037;
inline constexpr int IDC_CHANNEL_LABEL = 1038;
inline constexpr int IDC_TX_RATE_LABEL = 1039;
inline constexpr int IDC_ENCRYPTION_LABEL = 1040;
inline constexpr int IDC_DATA_TX_LABEL = 1041;
inline constexpr int IDC_DATA_RX_LABEL = 1042;
inline constexpr int IDC_SIGNAL_LABEL = 1043;
inline constexpr int IDC_LINK_QUALITY_LABEL = 1044;
inline constexpr int IDC_CONNECTED_TO = 1028;
inline constexpr int IDC_NETWORK_MODE = 1029;
inline constexpr int IDC_CHANNEL = 1030;
inline constexpr int IDC_TX_RATE = 1031;
inline constexpr int IDC_ENCRYPTION = 1032;
inline constexpr int IDC_DATA_TX = 1033;
inline constexpr int IDC_DATA_RX = 1034;
inline constexpr int IDC_SIGNAL_METER = 1004;
inline constexpr int IDC_LINK_QUALITY_METER = 1027;
}  // namespace status_tab

namespace config_tab {
inline constexpr int IDC_NETWORK_GROUP = 1045;
inline constexpr int IDC_NETWORK_MODE_LABEL = 1046;
inline constexpr int IDC_NETWORK_MODE = 1035;
inline constexpr int IDC_SSID_LABEL = 1047;
inline constexpr int IDC_SSID = 1036;
inline constexpr int IDC_CHANNEL_LABEL = 1048;
inline constexpr int IDC_CHANNEL = 1024;
inline constexpr int IDC_SECURITY_GROUP = 1049;
inline constexpr int IDC_ENABLE_ENCRYPTION = 1011;
inline constexpr int IDC_KEY_LENGTH_LABEL = 1005;
inline constexpr int IDC_KEY_LENGTH = 1012;
inline constexpr int IDC_CREATE_WITH_PASSPHRASE = 1013;
inline constexpr int IDC_PASSPHRASE = 1014;
inline constexpr int IDC_MANUAL_ENTRY = 1025;
inline constexpr int IDC_KEY_INDEX = 1084;
inline constexpr int IDC_KEY = 1085;
inline constexpr int IDC_WPA_PSK = 1027;
inline constexpr int IDC_WPA_PASSPHRASE_LABEL = 1087;
inline constexpr int IDC_WPA_PASSPHRASE = 1086;
inline constexpr int IDC_WPA_LENGTH_HINT = 1088;
inline constexpr int IDC_ADVANCED_SETTINGS = 1026;
}  // namespace config_tab

namespace advanced_dlg {
inline constexpr int IDC_OK = 1;
inline constexpr int IDC_CANCEL = 2;
inline constexpr int IDC_TX_RATE_LABEL = 1050;
inline constexpr int IDC_TX_RATE = 1037;
inline constexpr int IDC_POWER_SAVING_LABEL = 1051;
inline constexpr int IDC_POWER_SAVING = 1009;
inline constexpr int IDC_TX_POWER_LABEL = 1052;
inline constexpr int IDC_TX_POWER = 1008;
inline constexpr int IDC_PREAMBLE_LABEL = 1053;
inline constexpr int IDC_PREAMBLE = 1038;
inline constexpr int IDC_FRAGMENTATION_LABEL = 1054;
inline constexpr int IDC_FRAGMENTATION = 1022;
inline constexpr int IDC_FRAGMENTATION_VALUE = 1007;
inline constexpr int IDC_FRAGMENTATION_STATE = 1011;
inline constexpr int IDC_RTS_LABEL = 1055;
inline constexpr int IDC_RTS = 1021;
inline constexpr int IDC_RTS_VALUE = 1010;
inline constexpr int IDC_RTS_STATE = 1012;
}  // namespace advanced_dlg

namespace profile_tab {
inline constexpr int IDC_PROFILE_GROUP = 1056;
inline constexpr int IDC_NAME_LABEL = 1057;
inline constexpr int IDC_NAME = 1010;
inline constexpr int IDC_SAVE = 1039;
inline constexpr int IDC_DELETE = 1001;
inline constexpr int IDC_ACTIVATE = 1002;
inline constexpr int IDC_SETTINGS_GROUP = 1040;
inline constexpr int IDC_STATUS_LABEL = 1058;
inline constexpr int IDC_STATUS = 1041;
inline constexpr int IDC_SETTINGS_LIST = 1024;
}  // namespace profile_tab

namespace survey_tab {
inline constexpr int IDC_NETWORK_LIST = 1025;
inline constexpr int IDC_STATUS_GROUP = 1058;
inline constexpr int IDC_STATUS = 1042;
inline constexpr int IDC_PROGRESS = 1003;
inline constexpr int IDC_RESCAN = 1043;
inline constexpr int IDC_CONNECT = 1044;
}  // namespace survey_tab

namespace stats_tab {
inline constexpr int IDC_PERFORMANCE_GROUP = 1059;
inline constexpr int IDC_TX_HISTOGRAM = 1013;
inline constexpr int IDC_RX_HISTOGRAM = 1014;
inline constexpr int IDC_STATISTICS_GROUP = 1060;
inline constexpr int IDC_TX_KBITS_TITLE = 1061;  // "Transmit"
inline constexpr int IDC_TX_KBITS_LABEL = 1062;  // "Kbits:"
inline constexpr int IDC_TX_KBITS = 1044;
inline constexpr int IDC_RX_KBITS_TITLE = 1065;
inline constexpr int IDC_RX_KBITS_LABEL = 1066;
inline constexpr int IDC_RX_KBITS = 1045;
inline constexpr int IDC_TX_PACKETS_TITLE = 1063;
inline constexpr int IDC_TX_PACKETS_LABEL = 1064;  // "Packets:"
inline constexpr int IDC_TX_PACKETS = 1046;
inline constexpr int IDC_RX_PACKETS_TITLE = 1067;
inline constexpr int IDC_RX_PACKETS_LABEL = 1068;
inline constexpr int IDC_RX_PACKETS = 1047;
}  // namespace stats_tab

namespace about_tab {
inline constexpr int IDC_LOGO = 1014;
inline constexpr int IDC_BANNER = 1015;
inline constexpr int IDC_DEVICE_GROUP = 1069;
inline constexpr int IDC_UTILITY_GROUP = 1070;
inline constexpr int IDC_DEVICE_NAME_LABEL = 1071;
inline constexpr int IDC_DOMAIN_LABEL = 1072;
inline constexpr int IDC_DRIVER_VERSION_LABEL = 1073;
inline constexpr int IDC_MAC_ADDRESS_LABEL = 1074;
inline constexpr int IDC_VERSION_LABEL = 1075;
inline constexpr int IDC_DRIVER_DATE_LABEL = 1076;
inline constexpr int IDC_DATE_LABEL = 1077;
inline constexpr int IDC_UTILITY_DATE = 1078;
inline constexpr int IDC_DEVICE_NAME = 1035;
inline constexpr int IDC_DOMAIN = 1004;
inline constexpr int IDC_DRIVER_VERSION = 1001;
inline constexpr int IDC_DRIVER_DATE = 1002;
inline constexpr int IDC_MAC_ADDRESS = 1003;
}  // namespace about_tab

namespace country_dlg {
inline constexpr int IDC_OK = 1;
inline constexpr int IDC_COUNTRY = 1083;
}  // namespace country_dlg

namespace xp_dlg {
inline constexpr int IDC_YES = 1;
inline constexpr int IDC_NO = 2;
inline constexpr int IDC_DONT_SHOW_AGAIN = 1028;
inline constexpr int IDC_EXPLANATION = 1080;
inline constexpr int IDC_QUESTION = 1081;
}  // namespace xp_dlg

}  // namespace res
