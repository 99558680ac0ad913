// A text into a caller's fixed-size buffer: cut to fit, terminated, the rest zeroed, so no
// byte of an earlier text stays behind.
#ifndef WLANDLL_SRC_COPY_TEXT_H
#define WLANDLL_SRC_COPY_TEXT_H

#include <algorithm>
#include <cstring>
#include <string>

namespace wlansim {

inline void CopyText(const std::string& text, char* out, size_t size) {
    if (out == nullptr) {
        return;
    }
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    std::memset(out + n, 0, size - n);
}

}  // namespace wlansim

#endif  // WLANDLL_SRC_COPY_TEXT_H
