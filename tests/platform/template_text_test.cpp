// Every text a dialog shows, in every shipped language, fits the rectangle its template gives
// it, measured in the template's own font: the layout is fixed, so a translation that runs
// longer is cut off on every desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"
#include "resources/dialog_templates.h"
#include "settings/language_table.h"
#include "support/scratch_dir.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// What the pages put into a control from the language file, in place of its template text:
// one row per control, listing every text it can show.
struct Shown {
    // Template id of the dialog the row belongs to. TextsOf compares it together with the control
    // id, since ids are only looked at within one dialog: the main and the advanced dialog each
    // have an OK and a Cancel row.
    int dialog;
    int control;
    // Section of the language file the keys are looked up in. An empty section means there is no
    // lookup and the keys themselves are the shown texts, as with "Key 1:".
    const char* section;
    // Each key stands for one alternative text of the control, and each is measured on its own,
    // never joined to the others. A row without keys keeps the control out of the check
    // altogether, even if its template has a text.
    std::vector<std::string> keys;
    std::string prefix = {};  // shown before the looked-up text
};

// A tab's caption with the tab's padding on both sides, as the tab control draws it.
constexpr int kTabPadding = 12;

// The main dialog's tab captions are measured together: they share the tab control's width.
constexpr const char* kTabKeys[] = {"Status",      "Configuration", "Profile",
                                    "Site Survey", "Statistics",    "About"};

// TextsOf searches these rows in order and stops at the first one with the right dialog and
// control, so a second row for the same control would have no effect: further texts belong in the
// keys of the existing row. A control without a row is checked only with its template text, which
// means that a text a page sets at run time goes unmeasured until it is listed here.
const std::vector<Shown>& ShownTexts() {
    using namespace res;
    // Built on the first call and kept, because the rows own strings and vectors and TextsOf walks
    // them again for every control of every dialog in each language.
    static const std::vector<Shown> shown = {
        {IDD_MAIN, main_dlg::IDC_OK, "Main Dialog", {"OK"}},
        {IDD_MAIN, main_dlg::IDC_CANCEL, "Main Dialog", {"Cancel"}},
        {IDD_MAIN, main_dlg::IDC_APPLY, "Main Dialog", {"Apply"}},

        {IDD_STATUS_TAB, status_tab::IDC_CONNECTED_TO_LABEL, "Status Tab", {"Connected To:"}},
        {IDD_STATUS_TAB, status_tab::IDC_NETWORK_MODE_LABEL, "Status Tab", {"Network Mode:"}},
        {IDD_STATUS_TAB, status_tab::IDC_CHANNEL_LABEL, "Status Tab", {"Channel:"}},
        {IDD_STATUS_TAB, status_tab::IDC_TX_RATE_LABEL, "Status Tab", {"Transmit Rate:"}},
        {IDD_STATUS_TAB, status_tab::IDC_ENCRYPTION_LABEL, "Status Tab", {"Encryption:"}},
        {IDD_STATUS_TAB, status_tab::IDC_DATA_TX_LABEL, "Status Tab", {"Data Transmitted:"}},
        {IDD_STATUS_TAB, status_tab::IDC_DATA_RX_LABEL, "Status Tab", {"Data Received:"}},
        {IDD_STATUS_TAB, status_tab::IDC_SIGNAL_LABEL, "Status Tab", {"Signal Strength:"}},
        {IDD_STATUS_TAB, status_tab::IDC_LINK_QUALITY_LABEL, "Status Tab", {"Link Quality:"}},
        {IDD_STATUS_TAB,
         status_tab::IDC_CONNECTED_TO,
         "Status Tab",
         {"Scanning...", "Enable Encryption to join this BSS/IBSS"}},
        {IDD_STATUS_TAB,
         status_tab::IDC_NETWORK_MODE,
         "Status Tab",
         {"802.11 Ad-Hoc", "Infrastructure"}},
        {IDD_STATUS_TAB,
         status_tab::IDC_TX_RATE,
         "Status Tab",
         {"11 Mbps", "5.5 Mbps", "2 Mbps", "1 Mbps"}},
        {IDD_STATUS_TAB,
         status_tab::IDC_ENCRYPTION,
         "Status Tab",
         {"Disable", "64-bit WEP", "128-bit WEP", "WPA"}},

        {IDD_CONFIGURATION_TAB, config_tab::IDC_NETWORK_GROUP, "Configuration Tab", {"Network"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_NETWORK_MODE_LABEL,
         "Configuration Tab",
         {"Network Mode:"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_NETWORK_MODE,
         "Configuration Tab",
         {"802.11 Ad-Hoc (Computer-to-Computer)", "Infrastructure (Access Point)"}},
        {IDD_CONFIGURATION_TAB, config_tab::IDC_SSID_LABEL, "Configuration Tab", {"Network SSID:"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_SSID,
         "Configuration Tab",
         {"(First Available Access Point)"},
         "ANY "},
        {IDD_CONFIGURATION_TAB, config_tab::IDC_CHANNEL_LABEL, "Configuration Tab", {"Channel:"}},
        {IDD_CONFIGURATION_TAB, config_tab::IDC_SECURITY_GROUP, "Configuration Tab", {"Security"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_ENABLE_ENCRYPTION,
         "Configuration Tab",
         {"Enable Encryption"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_KEY_LENGTH_LABEL,
         "Configuration Tab",
         {"Key Length:"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_KEY_LENGTH,
         "Configuration Tab",
         {"40 / 64 Bit", "128 Bit"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_CREATE_WITH_PASSPHRASE,
         "Configuration Tab",
         {"Create with Passphrase:"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_MANUAL_ENTRY,
         "Configuration Tab",
         {"Manual Entry:"}},
        // Not translated: the page writes "Key 1:" to "Key 4:" itself.
        {IDD_CONFIGURATION_TAB, config_tab::IDC_KEY_INDEX, "", {"Key 1:", "Key 4:"}},
        {IDD_CONFIGURATION_TAB, config_tab::IDC_WPA_PSK, "Configuration Tab", {"WPA"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_WPA_PASSPHRASE_LABEL,
         "Configuration Tab",
         {"Passphrase"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_WPA_LENGTH_HINT,
         "Configuration Tab",
         {"CharactersNum"}},
        {IDD_CONFIGURATION_TAB,
         config_tab::IDC_ADVANCED_SETTINGS,
         "Configuration Tab",
         {"Advanced Settings"}},

        {IDD_PROFILE_TAB, profile_tab::IDC_PROFILE_GROUP, "Profile Tab", {"Profile"}},
        {IDD_PROFILE_TAB, profile_tab::IDC_NAME_LABEL, "Profile Tab", {"Profile Name:"}},
        {IDD_PROFILE_TAB, profile_tab::IDC_SAVE, "Profile Tab", {"Save"}},
        {IDD_PROFILE_TAB, profile_tab::IDC_DELETE, "Profile Tab", {"Delete"}},
        {IDD_PROFILE_TAB, profile_tab::IDC_ACTIVATE, "Profile Tab", {"Activate"}},
        {IDD_PROFILE_TAB, profile_tab::IDC_SETTINGS_GROUP, "Profile Tab", {"Profile:"}},
        {IDD_PROFILE_TAB, profile_tab::IDC_STATUS_LABEL, "Profile Tab", {"Status:"}},
        {IDD_PROFILE_TAB,
         profile_tab::IDC_STATUS,
         "Profile Tab",
         {"Current Setting", "Creating new profile. Remember to save!",
          "Press activate to apply profile setting.", "Profile Setting",
          "Modified. Remember to save!"}},

        {IDD_SITE_SURVEY_TAB, survey_tab::IDC_STATUS_GROUP, "Site Survey Tab", {"Status"}},
        {IDD_SITE_SURVEY_TAB,
         survey_tab::IDC_STATUS,
         "Site Survey Tab",
         {"Scanning...", "Finished"}},
        {IDD_SITE_SURVEY_TAB, survey_tab::IDC_RESCAN, "Site Survey Tab", {"Rescan"}},
        {IDD_SITE_SURVEY_TAB, survey_tab::IDC_CONNECT, "Site Survey Tab", {"Connect"}},

        {IDD_STATISTICS_TAB,
         stats_tab::IDC_PERFORMANCE_GROUP,
         "Statistics Tab",
         {"Transmit/Receive Performance"}},
        {IDD_STATISTICS_TAB,
         stats_tab::IDC_STATISTICS_GROUP,
         "Statistics Tab",
         {"Transmit/Receive Statistics"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_TX_KBITS_TITLE, "Statistics Tab", {"Transmit"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_TX_KBITS_LABEL, "Statistics Tab", {"Kbits:"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_RX_KBITS_TITLE, "Statistics Tab", {"Receive"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_RX_KBITS_LABEL, "Statistics Tab", {"Kbits:"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_TX_PACKETS_TITLE, "Statistics Tab", {"Transmit"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_TX_PACKETS_LABEL, "Statistics Tab", {"Packets:"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_RX_PACKETS_TITLE, "Statistics Tab", {"Receive"}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_RX_PACKETS_LABEL, "Statistics Tab", {"Packets:"}},
        // Drawn by the histogram controls, not as text.
        {IDD_STATISTICS_TAB, stats_tab::IDC_TX_HISTOGRAM, "", {}},
        {IDD_STATISTICS_TAB, stats_tab::IDC_RX_HISTOGRAM, "", {}},

        {IDD_ABOUT_TAB, about_tab::IDC_DEVICE_GROUP, "About Tab", {"Device"}},
        {IDD_ABOUT_TAB,
         about_tab::IDC_UTILITY_GROUP,
         "About Tab",
         {"Wireless LAN Configuration Utility"}},
        {IDD_ABOUT_TAB, about_tab::IDC_VERSION_LABEL, "About Tab", {"Version:"}},
        {IDD_ABOUT_TAB, about_tab::IDC_DATE_LABEL, "About Tab", {"Date:"}},
        {IDD_ABOUT_TAB, about_tab::IDC_DEVICE_NAME_LABEL, "About Tab", {"Device Name:"}},
        {IDD_ABOUT_TAB, about_tab::IDC_DOMAIN_LABEL, "About Tab", {"Regulatory Domain:"}},
        {IDD_ABOUT_TAB, about_tab::IDC_DRIVER_VERSION_LABEL, "About Tab", {"Driver Version:"}},
        {IDD_ABOUT_TAB, about_tab::IDC_DRIVER_DATE_LABEL, "About Tab", {"Driver Date:"}},
        {IDD_ABOUT_TAB, about_tab::IDC_MAC_ADDRESS_LABEL, "About Tab", {"MAC Address:"}},
        {IDD_ABOUT_TAB,
         about_tab::IDC_DOMAIN,
         "About Tab",
         {"Africa", "Asia", "Australia", "Canada", "Europe", "France", "Israel", "Japan", "Mexico",
          "South America", "United States"}},
        {IDD_ABOUT_TAB, about_tab::IDC_DRIVER_DATE, "About Tab", {"Driver Date"}},
        {IDD_ABOUT_TAB, about_tab::IDC_UTILITY_DATE, "About Tab", {"Utility Date"}},

        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_TX_RATE_LABEL,
         "Advanced Tab",
         {"Transmit Rate:"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_TX_RATE,
         "Advanced Tab",
         {"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps", "Fully Automatic"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_POWER_SAVING_LABEL,
         "Advanced Tab",
         {"Power Saving:"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_POWER_SAVING,
         "Advanced Tab",
         {"Off", "Normal", "Maximum"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_TX_POWER_LABEL,
         "Advanced Tab",
         {"Transmit Power:"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_TX_POWER,
         "Advanced Tab",
         {"Auto", "100 %", "75 %", "50 %", "25 %", "12.5 %", "Minimum"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_PREAMBLE_LABEL,
         "Advanced Tab",
         {"Preamble Type:"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_PREAMBLE,
         "Advanced Tab",
         {"Auto", "Long Tx Preamble", "Short Tx Preamble"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_FRAGMENTATION_LABEL,
         "Advanced Tab",
         {"Fragmentation Threshold:"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_FRAGMENTATION_STATE,
         "Advanced Tab",
         {"(Disable)", "(Enable)"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_RTS_LABEL,
         "Advanced Tab",
         {"RTS/CTS Threshold:"}},
        {IDD_ADVANCED_SETTINGS,
         advanced_dlg::IDC_RTS_STATE,
         "Advanced Tab",
         {"(Disable)", "(Enable)"}},
        {IDD_ADVANCED_SETTINGS, advanced_dlg::IDC_OK, "Advanced Tab", {"OK"}},
        {IDD_ADVANCED_SETTINGS, advanced_dlg::IDC_CANCEL, "Advanced Tab", {"Cancel"}},

        {IDD_XP_CONFIG, xp_dlg::IDC_YES, "XP Dialog", {"Yes"}},
        {IDD_XP_CONFIG, xp_dlg::IDC_NO, "XP Dialog", {"No"}},
        {IDD_XP_CONFIG,
         xp_dlg::IDC_DONT_SHOW_AGAIN,
         "XP Dialog",
         {"Don't show this message again"}},
        {IDD_XP_CONFIG,
         xp_dlg::IDC_EXPLANATION,
         "XP Dialog",
         {"You need to disable Windows XP Wireless Configuration Manager to fully control your "
          "VORLANX Wireless Network Card using VORLANX Wireless Configuration Utility."}},
        {IDD_XP_CONFIG, xp_dlg::IDC_QUESTION, "XP Dialog", {"Do you want to disable it ?"}},
    };
    return shown;
}

// One test parameter. The name ends up in failure messages and as the suffix of the generated test
// name, so it may hold only letters, digits and underscores, as GoogleTest requires.
struct Language {
    const char* name;
    const char* file;  // the shipped translation, or empty for the English file
};

// Runs each test once per language. The texts come from the global g_languageTable, which TextsOf
// reads without loading anything, so a test has to call InitFrom with its parameter's file before
// it asks for texts. Otherwise it would measure whatever an earlier test left in the table.
class TemplateTexts : public ::testing::TestWithParam<Language> {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Comes after the environment variable is set, because Qt chooses its platform plugin
        // while the application object is being constructed. It also comes before any Metrics, as
        // Qt needs the application object for fonts.
        platform::testing::EnsureApplication();
        // TabCaptionsShareTheTabControl gets its dialog by id through FindDialogTemplate, whereas
        // FitTheirRectangles walks res::DialogTemplates() directly.
        platform::RegisterDialogTemplates(res::DialogTemplates());
    }

    // The texts a control shows, as the pages look them up in this language's file.
    std::vector<std::string> TextsOf(const DialogTemplate& dialog, const ControlTemplate& control) {
        // The table is consulted before the control's kind. That is how lists and value fields,
        // which the fallback below would pass over, still get their texts checked when a row names
        // them.
        for (const Shown& row : ShownTexts()) {
            if (row.dialog != dialog.id || row.control != control.id) {
                continue;
            }
            // From here on the row alone decides: the template text is ignored, and a row with no
            // keys, like those of the two histograms, returns an empty list, so the caller's loop
            // has nothing to measure.
            std::vector<std::string> texts;
            for (const std::string& key : row.keys) {
                // The prefix is put in front untranslated and measured as part of the same string.
                // For the SSID list this gives "ANY " followed by the translation of "(First
                // Available Access Point)", which must fit as a whole.
                texts.push_back(row.prefix + (*row.section == '\0'
                                                  ? key
                                                  : g_languageTable.Lookup(row.section, key)));
            }
            return texts;
        }
        // A fixed label shows its template text; a value field shows values, not texts.
        const bool textKind =
            control.kind == ControlKind::PushButton || control.kind == ControlKind::DefPushButton ||
            control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton ||
            control.kind == ControlKind::GroupBox || control.kind == ControlKind::Static;
        // An empty text needs no room, and a template text of exactly "Static" is treated as a
        // placeholder, so neither is measured. A control with such a text that does show something
        // needs a row in ShownTexts.
        if (!textKind || control.text.empty() || control.text == "Static") {
            return {};
        }
        return {std::string(control.text)};
    }

    test::ScratchDir dir;
};

// Converts a template's dialog units to pixels with the dialog's own font, and measures texts in
// that same font, so both sides of each comparison use one scale.
struct Metrics {
    explicit Metrics(const DialogTemplate& dialog)
        : font(platform::detail::TemplateFont(dialog)), metrics(font) {
        // Total advance of the 52 upper and lower case letters, the sample the average character
        // width is taken from.
        const int alphabet = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Dividing by 26 gives twice the average width of the 52 letters, and adding 1 before
        // halving rounds it to the nearest pixel. With an alphabet of 300 px, 300 / 26 is 11 and
        // (11 + 1) / 2 is 6, where plain halving would give 5.
        avgCharWidth = (alphabet / 26 + 1) / 2;
        charHeight = metrics.height();
    }
    // Four horizontal units make one average character width. The multiplication comes first so
    // that only the final result is cut down: with an average of 6 px, 50 units are 300 / 4 = 75
    // px, while dividing first would give 50.
    int X(int dlu) const { return dlu * avgCharWidth / 4; }
    // Eight vertical units make one character height, rounded down: with a height of 13 px, 14
    // units are 182 / 8 = 22 px.
    int Y(int dlu) const { return dlu * charHeight / 8; }

    // Must stay declared before metrics: members are initialised in declaration order, and metrics
    // is built from this font.
    QFont font;
    QFontMetrics metrics;
    int avgCharWidth;
    int charHeight;
};

// The width a control keeps for its text besides the text itself.
int Chrome(const Metrics& m, ControlKind kind) {
    // The results are pixels, not dialog units, and only the group box scales with the font: with
    // an average width of 6 px it keeps 2 * (6 + 2) + 4 = 20 px. Kinds that fall to the default,
    // such as Static, may use their whole width for text.
    switch (kind) {
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return 16;  // the box or circle and the gap after it
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return 8;  // the frame and a margin on each side
        case ControlKind::GroupBox:
            return 2 * (m.avgCharWidth + 2) + 4;  // the indent on both sides, the title's gap
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo:
            return 17 + 6;  // the arrow button, the frame and margins
        default:
            return 0;
    }
}

// Identifies a failing text by dialog, control, language and wording. The tab test passes all
// captions joined together as the text, since there they fail or fit as a group.
std::string Name(const DialogTemplate& dialog, const ControlTemplate& control,
                 const Language& language, const std::string& text) {
    return "dialog " + std::to_string(dialog.id) + ", control " + std::to_string(control.id) +
           ", " + language.name + ": \"" + text + "\"";
}

// Takes each control of each dialog, turns its rectangle into the room left for text and compares
// every text from TextsOf with it. The checks are EXPECTs, so one run reports all texts that do
// not fit instead of stopping at the first.
TEST_P(TemplateTexts, FitTheirRectangles) {
    g_languageTable.InitFrom(GetParam().file);
    for (const DialogTemplate& dialog : res::DialogTemplates()) {
        // Built per dialog, because a template may name a font of its own and both the units and
        // the text widths depend on it.
        const Metrics m(dialog);
        for (const ControlTemplate& control : dialog.controls) {
            // The usable width is the converted rectangle less what the control draws beside its
            // text. A push button 50 units wide with an average width of 6 px has 75 - 8 = 67 px
            // for its caption.
            const int width = m.X(control.cx) - Chrome(m, control.kind);
            // Only a Static with the word-wrap style may use several lines. Every other control
            // has to show its text on a single line, however tall it is.
            const bool wraps =
                control.kind == ControlKind::Static && (control.style & platform::kWordWrap) != 0;
            // A rectangle holds a line when the line's full height fits below the ones above.
            const int lines = wraps ? 1 + std::max(0, m.Y(control.cy) - m.metrics.height()) /
                                              m.metrics.lineSpacing()
                                    : 1;
            for (const std::string& text : TextsOf(dialog, control)) {
                // The bytes are decoded as UTF-8, so an umlaut counts as the one character it is
                // drawn as, not as its two bytes.
                const QString qtext = QString::fromStdString(text);
                if (!wraps) {
                    // For one line only the width is compared; the height of the rectangle plays
                    // no part.
                    const int needed = m.metrics.horizontalAdvance(qtext);
                    EXPECT_LE(needed, width) << Name(dialog, control, GetParam(), text) << " needs "
                                             << needed << " px, has " << width;
                    continue;
                }
                // Lays the text out at the usable width in a rectangle far taller than any text
                // needs, so only the width limits the layout. Lines break between words, so a
                // single word longer than the line makes the bounds wider than the width asked
                // for.
                const QRect bounds =
                    m.metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, qtext);
                // Turns the laid-out height back into a number of lines. The first line takes the
                // font height and each further one the line spacing, and half a spacing is added
                // so that a few pixels of difference do not change the count. With height 13 and
                // spacing 14, three lines are 41 px: 1 + (28 + 7) / 14 = 3.
                const int needed =
                    1 + (bounds.height() - m.metrics.height() + m.metrics.lineSpacing() / 2) /
                            m.metrics.lineSpacing();
                // Needed besides the line count, as a word that is too wide does not add a line
                // and would otherwise pass unnoticed.
                EXPECT_LE(bounds.width(), width) << Name(dialog, control, GetParam(), text)
                                                 << " has a word wider than its " << width << " px";
                // The lines available are counted the other way, rounded down: with height and
                // spacing both 13, a rectangle of 39 px holds 1 + 26 / 13 = 3 lines, and one of 38
                // px only 2.
                EXPECT_LE(needed, lines) << Name(dialog, control, GetParam(), text) << " needs "
                                         << needed << " lines of " << width << " px, has " << lines;
            }
        }
    }
}

// All captions side by side in the tab control, each with the padding of a tab.
TEST_P(TemplateTexts, TabCaptionsShareTheTabControl) {
    // Loaded here as well, since each test must work when it is run alone or in another order.
    g_languageTable.InitFrom(GetParam().file);
    const DialogTemplate* main = platform::FindDialogTemplate(res::IDD_MAIN);
    ASSERT_NE(main, nullptr);
    const Metrics m(*main);
    for (const ControlTemplate& control : main->controls) {
        // The captions are not this control's template text but come from kTabKeys, so
        // FitTheirRectangles, which gets no texts for a tab control, does not cover them.
        if (control.kind != ControlKind::TabControl) {
            continue;
        }
        int needed = 0;
        std::string captions;
        for (const char* key : kTabKeys) {
            const std::string caption = g_languageTable.Lookup("Tab Ctrl Name", key);
            // Each caption brings its own padding, so the six tabs take 6 * 12 = 72 px on top of
            // their texts.
            needed += m.metrics.horizontalAdvance(QString::fromStdString(caption)) + kTabPadding;
            // Collected for the failure message only; the separating spaces are not part of the
            // measured width.
            captions += caption + " ";
        }
        // Compared with the full converted width, without a Chrome deduction, as the padding has
        // already been added to each tab.
        EXPECT_LE(needed, m.X(control.cx))
            << Name(*main, control, GetParam(), captions) << " needs " << needed << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TemplateTexts,
                         ::testing::Values(Language{"English", ""},
                                           Language{"German",
                                                    CORVANE_SOURCE_DIR "/resources/lang/de.ini"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
