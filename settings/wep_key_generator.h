#pragma once

#include <array>
#include <string>

// Turns a passphrase into WEP keys of upper-case hexadecimal digits.
class CWepKeyGenerator {
public:
    static constexpr int k64BitKeyBytes = 5;
    static constexpr int k128BitKeyBytes = 13;

    virtual ~CWepKeyGenerator() = default;

    // 64-bit: four different keys from one generated stream. 128-bit: one key in all four
    // slots. An empty passphrase or another key size leaves `keys` as they were.
    void Generate(std::array<std::string, 4>& keys, const std::string& passphrase,
                  int keyBytes) const;
};
