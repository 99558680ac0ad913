#pragma once

// The few Windows scalar types the program's interfaces are written in.
#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
