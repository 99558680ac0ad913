#pragma once

// The simulated adapter's journal of library calls, for tests that check what was sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "wlandll/wlansim_control.h"

namespace test {

class JournalReader {
protected:
    // The calls made from now on are journalled, in the working directory.
    void StartJournal() {
        std::filesystem::remove("journal.txt");
        ASSERT_EQ(WlanSim_SetJournal("journal.txt"), 1);
    }
    std::vector<std::string> Journal() const {
        std::vector<std::string> calls;
        std::istringstream in(ReadFile("journal.txt"));
        for (std::string line; std::getline(in, line);)
            calls.push_back(line);
        return calls;
    }
    bool Journalled(const std::string& call) const {
        const auto calls = Journal();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

}  // namespace test
