/*
 * Judges key text by size and character range alone, without decoding it; the passphrase check
 * passes 64-character input to the hex check.
 */
#include "adapter_config.h"

#include <algorithm>

namespace wlansim {

bool IsHex(std::string_view text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool ValidPassphrase(std::string_view p) {
    // Exactly 64 characters must be hex, never a passphrase.
    if (p.size() == 64) {
        return IsHex(p);
    }
    return p.size() >= 8 && p.size() <= 63 &&
           std::all_of(p.begin(), p.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace wlansim
