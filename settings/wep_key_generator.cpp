/*
 * Derives four WEP keys from a passphrase, by a seeded number stream for 5-byte keys and by an MD5
 * digest for 13-byte keys. Generate rejects an empty passphrase before choosing, and ToHex writes
 * two digits for each key byte.
 */
#include "settings/wep_key_generator.h"

#include <QCryptographicHash>
#include <cstdint>

namespace {

std::string ToHex(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

void Generate64(std::array<std::string, 4>& keys, const std::string& passphrase) {
    // The passphrase folds into a 32-bit seed for a linear congruential generator.
    unsigned char fold[4] = {};
    // Characters four apart share a slot: "abcde" gives 0x61 ^ 0x65 = 0x04 in the first, and the
    // seed 0x64636204.
    for (size_t i = 0; i < passphrase.size(); ++i)
        fold[i % 4] ^= passphrase[i];
    std::uint32_t seed = fold[0] | fold[1] << 8 | fold[2] << 16 | std::uint32_t(fold[3]) << 24;

    unsigned char stream[20];
    for (unsigned char& byte : stream) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
        seed = seed * 214013u + 2531011u;
        byte = (seed >> 16) & 0xff;
    }
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k] = ToHex(stream + 5 * k, 5);
}

void Generate128(std::array<std::string, 4>& keys, const std::string& passphrase) {
    QByteArray block(64, '\0');
    // Repeats the passphrase to fill 64 bytes and cuts a longer one. An empty one would divide by
    // zero here.
    for (int i = 0; i < block.size(); ++i)
        block[i] = passphrase[size_t(i) % passphrase.size()];
    QByteArray digest = QCryptographicHash::hash(block, QCryptographicHash::Md5);
    // Takes 13 of the digest's 16 bytes, giving 26 digits.
    std::string key = ToHex(reinterpret_cast<const unsigned char*>(digest.constData()), 13);
    keys.fill(key);
}

}  // namespace

void CWepKeyGenerator::Generate(std::array<std::string, 4>& keys, const std::string& passphrase,
                                int keyBytes) const {
    if (passphrase.empty())
        return;
    if (keyBytes == k64BitKeyBytes)
        Generate64(keys, passphrase);
    if (keyBytes == k128BitKeyBytes)
        Generate128(keys, passphrase);
}
