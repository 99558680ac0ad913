#pragma once

#include <gtest/gtest.h>

#include "platform/system.h"
#include "settings/settings_file.h"
#include "settings/settings_io.h"
#include "support/scratch_dir.h"

namespace test {

// A scratch working directory with the settings path set and the program-wide values
// back at their start-up state.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        g_settingsPath = settings::kSettingsFile;
        g_xpDialogEnabled = g_xpZeroConfig = 0;
        g_countryName.clear();
        g_channelPlan = g_domainFirstChannel = 0;
        g_profileColumnWidths = {};
        g_siteSurveyColumnWidths = {};
        platform::testing::SetSleepHook([this](DWORD ms) { sleeps.push_back(ms); });
    }
    ~SettingsTest() override { platform::testing::SetSleepHook(nullptr); }

    std::string File() const { return ReadFile("OEM.tmp"); }

    ScratchDir dir;
    std::vector<DWORD> sleeps;
};

}  // namespace test
