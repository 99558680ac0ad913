/*
 * Moves the global settings between the settings file and the program-wide variables, and builds
 * the file with its defaults when there is none. Values are text in the file and become flags,
 * numbers or a name here, through Read, ReadNumber, Write and WriteBatch. The domain takes two
 * steps that must keep their order: ReadDomain fills g_countryName, then ApplyDomain looks that
 * name up and sets g_channelPlan and g_domainFirstChannel. Column widths are read and saved
 * through two templates that pair each width with the key at the same index.
 */
#include "settings/settings_file.h"

#include <cstdio>

#include "settings/language_table.h"
#include "settings/profile_table.h"
#include "settings/settings_io.h"
#include "settings/value_scrambler.h"

int g_xpDialogEnabled = 0;
int g_xpZeroConfig = 0;
std::string g_countryName;
int g_channelPlan = 0;
int g_domainFirstChannel = 0;
std::array<int, 2> g_profileColumnWidths = {};
std::array<int, 6> g_siteSurveyColumnWidths = {};

namespace settings {

// ApplyDomain returns a row's position, so inserting or reordering rows changes the code the
// adapter receives. The names are also the text stored under "Domain", so renaming one orphans
// files that hold the old name.
const std::array<Domain, 11> kDomains = {{
    {"Africa", 2, 1},
    {"Asia", 2, 1},
    {"Australia", 2, 1},
    {"Canada", 0, 1},
    {"Europe", 2, 1},
    {"France", 4, 10},
    {"Israel", 7, 3},
    {"Japan", 2, 1},
    {"Mexico", 2, 1},
    {"South America", 2, 1},
    {"United States", 0, 1},
}};

namespace {

constexpr const char* kProfileWidthKeys[] = {"ProfileTabListCtrl1", "ProfileTabListCtrl2"};
constexpr const char* kProfileWidthDefaults[] = {"155", "155"};
constexpr const char* kSurveyWidthKeys[] = {"SitesurveyTabListCtrl1", "SitesurveyTabListCtrl2",
                                            "SitesurveyTabListCtrl3", "SitesurveyTabListCtrl4",
                                            "SitesurveyTabListCtrl5", "SitesurveyTabListCtrl6"};
constexpr const char* kSurveyWidthDefaults[] = {"105", "125", "60", "45", "45", "75"};

struct Entry {
    const char* key;
    const char* value;
};

// The width rows reuse the arrays that ReadWidths gets, so a fresh file and a missing key lead to
// the same widths.
constexpr Entry kFirstRunGlobals[] = {
    {"Current Profile", "1"},
    {"Profile Number", "1"},
    {"XPDialog", "Enable"},
    {"XPZeroConfig", "Disable"},
    {"Domain", "United States"},
    {"FirstRun", "Yes"},
    {kProfileWidthKeys[0], kProfileWidthDefaults[0]},
    {kProfileWidthKeys[1], kProfileWidthDefaults[1]},
    {kSurveyWidthKeys[0], kSurveyWidthDefaults[0]},
    {kSurveyWidthKeys[1], kSurveyWidthDefaults[1]},
    {kSurveyWidthKeys[2], kSurveyWidthDefaults[2]},
    {kSurveyWidthKeys[3], kSurveyWidthDefaults[3]},
    {kSurveyWidthKeys[4], kSurveyWidthDefaults[4]},
    {kSurveyWidthKeys[5], kSurveyWidthDefaults[5]},
};

// N is deduced from all three arrays, so a key or default too few does not compile. The default
// stands in for a missing key; a stored text that is no number leaves the width as it was.
template <size_t N>
void ReadWidths(std::array<int, N>& widths, const char* const (&keys)[N],
                const char* const (&defaults)[N]) {
    for (size_t i = 0; i < N; ++i)
        ReadNumber(kCurrentSetting, keys[i], defaults[i], "%d", widths[i]);
}

template <size_t N>
void SaveWidths(const std::array<int, N>& widths, const char* const (&keys)[N]) {
    for (size_t i = 0; i < N; ++i)
        Write(kCurrentSetting, keys[i], std::to_string(widths[i]));
}

// The match is exact, including case. The pointer returned points into kDomains, which lets
// ApplyDomain turn it into a row index.
const Domain* FindDomain(const std::string& name) {
    for (const Domain& d : kDomains)
        if (name == d.name)
            return &d;
    return nullptr;
}

}  // namespace

void EnsureSettingsFile() {
    // The tray icon comes first; the name is written again at the next start.
    const WithoutWaiting start;
    // Created whole, with its defaults, or not at all: a kill leaves no half-made file.
    WriteBatch defaults;
    PutFirstRunDefaults(defaults);
    defaults.CreateFile("[Current Setting]");
    // Runs at each call, also when the file was already there, and replaces the plain "Default"
    // that the batch puts in a new file.
    Write("Profile-1", "Profile Name", g_languageTable.Lookup("Profile Tab", "Default"));
}

void PutFirstRunDefaults(WriteBatch& batch) {
    for (const Entry& e : kFirstRunGlobals)
        batch.Put(kCurrentSetting, e.key, e.value);
    // The unnamed settings last applied, and the built-in profile.
    for (const Entry& profile : {Entry{"Profile-0", ""}, Entry{"Profile-1", "Default"}}) {
        for (const ProfileKey* k : kFirstRunKeys) {
            // The name key takes the profile's own value, empty for Profile-0. Another key takes
            // its first-run value, or the default used for reading when that pointer is null.
            std::string value = k->field.text == &ProfileRecord::name ? profile.value
                                : k->firstRun.value                   ? k->firstRun.value
                                                                      : k->readDefault;
            // Scrambled keys must be stored scrambled even as defaults, or unscrambling them later
            // would give garbage.
            batch.Put(profile.key, k->key,
                      k->storage == kScrambled ? g_scrambler.Scramble(value) : value);
        }
    }
}

void ReadXPSettings() {
    // Anything but the exact text "Disable" turns the flag on, so a missing key, read as empty,
    // gives 1.
    g_xpDialogEnabled = Read(kCurrentSetting, "XPDialog", "") != "Disable";
    g_xpZeroConfig = Read(kCurrentSetting, "XPZeroConfig", "") != "Disable";
}

void ReadProfileListWidths() {
    ReadWidths(g_profileColumnWidths, kProfileWidthKeys, kProfileWidthDefaults);
}

void SaveProfileListWidths() {
    SaveWidths(g_profileColumnWidths, kProfileWidthKeys);
}

void ReadSiteSurveyListWidths() {
    ReadWidths(g_siteSurveyColumnWidths, kSurveyWidthKeys, kSurveyWidthDefaults);
}

void SaveSiteSurveyListWidths() {
    SaveWidths(g_siteSurveyColumnWidths, kSurveyWidthKeys);
}

bool ConsumeFirstRun() {
    // A file without the key counts as a first run.
    if (Read(kCurrentSetting, "FirstRun", "Yes") != "Yes")
        return false;
    // A choice that cannot be kept would be asked for again at every start: the next one
    // asks, rather than this one wait for the file before the tray icon comes.
    const WithoutWaiting start;
    return Write(kCurrentSetting, "FirstRun", "No");
}

void ReopenFirstRun() {
    Write(kCurrentSetting, "FirstRun", "Yes");
}

void ReadDomain() {
    // A longer value cannot be a domain name; it is kept cut, so it matches none.
    g_countryName = Read(kCurrentSetting, "Domain", "United States").substr(0, kCountryNameMax);
}

std::optional<int> ApplyDomain() {
    const Domain* d = FindDomain(g_countryName);
    if (d == nullptr)
        return std::nullopt;
    g_channelPlan = d->channelPlan;
    g_domainFirstChannel = d->firstChannel;
    // For "France" this is row 5, with plan 4 and first channel 10.
    return int(d - kDomains.data());
}

void LoadDomain() {
    ReadDomain();
    // The result is dropped; an unknown name leaves both channel values as they were.
    ApplyDomain();
}

}  // namespace settings
