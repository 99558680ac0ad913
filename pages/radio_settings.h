#pragma once

// The radio settings of the Advanced Settings dialog: their ranges, and which list entry
// stands for which stored value. The survey's Connect sets them too.
namespace advanced {

constexpr int kThresholdMin = 256;
constexpr int kThresholdOff = 2432;  // the top of the range: the threshold is not used

// List entries of each setting, and the settings they stand for.
struct TxRate {
    int autoRate;
    int rateIndex;
};
constexpr int kAutomaticRateEntry = 4;
constexpr int TxRateEntry(int autoRate, int rateIndex) {
    if (autoRate == 1)
        return kAutomaticRateEntry;
    return rateIndex >= 0 && rateIndex <= 3 ? rateIndex : kAutomaticRateEntry;
}
constexpr TxRate TxRateOf(int entry) {
    return entry >= 0 && entry <= 3 ? TxRate{0, entry} : TxRate{1, 3};
}

// Entry 0 is automatic, then 100 % down to the minimum.
constexpr int TxPowerEntry(int power) {
    return power >= 0 && power <= 5 ? 6 - power : 0;
}
constexpr int TxPowerOf(int entry) {
    return entry >= 1 && entry <= 6 ? 6 - entry : 6;
}

// Entries: automatic, long, short; stored as 1 automatic, 0 long, 2 short.
constexpr int PreambleEntry(int preamble) {
    return preamble == 0 ? 1 : preamble == 2 ? 2 : 0;
}
constexpr int PreambleOf(int entry) {
    return entry == 1 ? 0 : entry == 2 ? 2 : 1;
}

constexpr int PowerSavingEntry(int mode) {
    return mode == 1 || mode == 2 ? mode : 0;
}
constexpr int PowerSavingOf(int entry) {
    return entry == 1 || entry == 2 ? entry : 0;
}

}  // namespace advanced
