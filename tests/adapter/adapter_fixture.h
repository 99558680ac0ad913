#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adapter.h"
#include "platform/system.h"
#include "support/journal.h"
#include "support/scratch_dir.h"
#include "wlandll/wlansim_control.h"

namespace test {

// CAdapter on the simulated library, in a scratch directory, on a clock that moves only
// when told, with every library call journalled.
class AdapterTest : public ::testing::Test, protected JournalReader {
protected:
    AdapterTest() {
        ::unsetenv("WLANSIM_CONFIG");
        ::unsetenv("WLANSIM_JOURNAL");
        WlanSim_Reset();
        WlanSim_SetManualClock(1);
        g_adapterReady = 0;
        g_statistics = {};
        g_linkStatus = {};
        platform::testing::SetSleepHook([](DWORD) {});
    }
    ~AdapterTest() override {
        WlanSim_SetJournal(nullptr);
        WlanSim_Reset();
        platform::testing::SetSleepHook(nullptr);
    }

    void Load(const std::string& ini) { ASSERT_EQ(WlanSim_LoadConfigText(ini.c_str()), 1); }

    ScratchDir dir;
};

}  // namespace test
