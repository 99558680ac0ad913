#pragma once

// What the concurrent-saves test and its saver program agree on.
#include <functional>
#include <string>

#include "distinct_record.h"
#include "settings/profile_store.h"

namespace test {

constexpr const char* kKeysSection = "Keys";
constexpr int kKeysPerRound = 6;

// Every stored field follows from the name, so a record torn between two saves shows.
inline ProfileRecord RecordNamed(const std::string& name) {
    return DistinctRecord(name, std::hash<std::string>()(name));
}

// The value the saver writes under a key of kKeysSection.
inline std::string KeyValue(const std::string& key) {
    return "value of " + key;
}

}  // namespace test
