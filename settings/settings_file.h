#pragma once

// The global keys of the settings file (section "Current Setting") and the program-wide
// values they feed. The main dialog calls these under the same names.
#include <array>
#include <optional>
#include <string>

#include "settings/settings_io.h"

extern int g_xpDialogEnabled;
extern int g_xpZeroConfig;
extern std::string g_countryName;  // at most kCountryNameMax characters
extern int g_channelPlan;
extern int g_domainFirstChannel;
extern std::array<int, 2> g_profileColumnWidths;
extern std::array<int, 6> g_siteSurveyColumnWidths;

namespace settings {

constexpr const char* kSettingsFile = ".\\OEM.tmp";
constexpr const char* kCurrentSetting = "Current Setting";
constexpr size_t kCountryNameMax = 19;

struct Domain {
    const char* name;
    int channelPlan;
    int firstChannel;
};
// The row index is the country code the adapter is given.
extern const std::array<Domain, 11> kDomains;

// Creates the file with its first-run defaults when there is none, then names profile 1
// with the language's word for "Default". Neither it nor ConsumeFirstRun waits for another
// program's turn on the file, or tells of one: they run before the tray icon is there.
void EnsureSettingsFile();
void PutFirstRunDefaults(WriteBatch& batch);
void ReadXPSettings();
void ReadProfileListWidths();
void SaveProfileListWidths();
void ReadSiteSurveyListWidths();
void SaveSiteSurveyListWidths();
// True, once, until the first-run domain choice has been made; false also when that
// could not be recorded, since the choice could not be kept.
bool ConsumeFirstRun();
// For a first-run choice that was not made after all.
void ReopenFirstRun();
void ReadDomain();
// Settles the channel plan of g_countryName. Returns the country code the adapter is to be
// given; none for a name that is no domain, which leaves the plan as it was.
std::optional<int> ApplyDomain();
// Reads and settles the domain without a code for the adapter, which keeps its own.
void LoadDomain();

}  // namespace settings
