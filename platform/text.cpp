#include <QString>

#include <algorithm>

#include "platform/internal.h"

// Texts above the window layer are bytes, and some come from outside (an SSID is whatever
// a network sends). UTF-8 becomes characters; every byte that is not part of well-formed
// UTF-8 becomes one character of a private-use block, which goes back to that byte. The
// encoded characters of that block are themselves carried byte by byte, so every byte
// string survives the way to a widget and back unchanged.
namespace platform::detail {

namespace {

constexpr char16_t kByteBlock = 0xEF00;  // U+EF80..U+EFFF stand for the bytes 0x80..0xFF

bool StandsForByte(char32_t c) {
    return c >= kByteBlock + 0x80 && c <= kByteBlock + 0xFF;
}

// The length of the well-formed UTF-8 sequence at `s` (shortest form, no surrogates, at
// most U+10FFFF), or 0.
size_t SequenceAt(const unsigned char* s, size_t left, char32_t& c) {
    const unsigned char b = s[0];
    size_t n;
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

QString ToQ(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto size = static_cast<qsizetype>(text.size());
    // Most texts are plain ASCII and need no decoding; the window layer converts them often.
    if (std::all_of(s, s + size, [](unsigned char b) { return b < 0x80; }))
        return QString::fromLatin1(text.data(), size);
    QString out;
    out.reserve(size);
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t n = SequenceAt(s + i, text.size() - i, c);
        if (n == 0 || StandsForByte(c)) {
            // Each byte of it on its own; ASCII never needs this.
            const size_t bytes = n == 0 ? 1 : n;
            for (size_t k = 0; k < bytes; ++k)
                out.append(QChar(char16_t(kByteBlock + s[i + k])));
            i += bytes;
            continue;
        }
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        i += n;
    }
    return out;
}

QString ToQ(const char* text) {
    return text == nullptr ? QString() : ToQ(std::string(text));
}

std::string FromQ(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;  // half a pair stands for nothing
        if (StandsForByte(c)) {
            out.push_back(static_cast<char>(c - kByteBlock));
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform::detail
