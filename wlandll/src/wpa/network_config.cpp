/*
 * Translates an adapter configuration into the settings of a supplicant network block, and judges
 * from scan results whether a named network would refuse that configuration. NetworkFields makes
 * the ordered name and value pairs; CompleteTag condenses such a list into a tag that changes with
 * its contents, and IsOwnTag recognises both the plain and the completed tag. Nothing here talks
 * to the daemon or keeps state.
 */
#include "wpa/network_config.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

#include "wlandll/wlandll.h"

namespace wpa {

std::vector<std::pair<std::string, std::string>> NetworkFields(const AdapterConfig& c,
                                                               const std::string& ssid,
                                                               int priority) {
    const bool any = ssid.empty() || ssid == "ANY";
    const bool wpaPsk = c.authMode == 4;
    // An empty list means the configuration cannot be expressed: an ad hoc network needs a name
    // and cannot use WPA-PSK here.
    if (!c.infrastructure && (any || wpaPsk)) {
        return {};
    }
    // The tag first: a network that a failed commit leaves half made is still known as
    // corvane's, and only such a network is ever removed.
    std::vector<std::pair<std::string, std::string>> fields = {{"id_str", Quoted(kNetworkTag)}};
    if (!any) {
        // Hex goes unquoted, so a name may hold quotes or control bytes.
        fields.emplace_back("ssid", HexEncode(ssid));
        fields.emplace_back("scan_ssid", "1");  // hidden networks answer only when named
    }
    fields.emplace_back("mode", c.infrastructure ? "0" : "1");
    if (!c.infrastructure) {
        fields.emplace_back("frequency", std::to_string(FrequencyFromChannel(c.channel)));
        fields.emplace_back("beacon_int", std::to_string(c.beaconInterval));
    }
    if (wpaPsk) {
        fields.emplace_back("key_mgmt", "WPA-PSK");
        // 64 characters are taken as the 256-bit key in hex and sent bare; a passphrase has at
        // most 63 and must be quoted.
        fields.emplace_back("psk", c.wpaPskPassphrase.size() == 64 ? c.wpaPskPassphrase
                                                                   : Quoted(c.wpaPskPassphrase));
    } else {
        fields.emplace_back("key_mgmt", "NONE");
        if (c.privacyMode == 1) {
            for (size_t k = 0; k < 4; ++k) {
                // Empty slots are skipped without renumbering: keys in slots 0 and 2 give wep_key0
                // and wep_key2, so defaultKey still points at the right one.
                if (!c.wepKeys[k].empty()) {
                    fields.emplace_back("wep_key" + std::to_string(k), c.wepKeys[k]);
                }
            }
            fields.emplace_back("wep_tx_keyidx", std::to_string(c.defaultKey));
        }
        fields.emplace_back("auth_alg", c.authMode == 1   ? "SHARED"
                                        : c.authMode == 2 ? "OPEN SHARED"
                                                          : "OPEN");
    }
    fields.emplace_back("priority", std::to_string(any ? 0 : priority));
    return fields;
}

bool IsOwnTag(std::string_view idStr) {
    const std::string tag = Quoted(kNetworkTag);
    if (idStr == tag) {
        return true;
    }
    // "corvane:<digest>", quoted
    const std::string_view open = std::string_view(tag).substr(0, tag.size() - 1);
    // The opening quote and tag must be followed by a colon and at least one character before the
    // closing quote. For corvane the plain quoted tag has 9 characters, so 11 is the shortest
    // accepted here; a longer word that merely begins with the tag fails at the colon.
    return idStr.size() > tag.size() + 1 && idStr.substr(0, open.size()) == open &&
           idStr[open.size()] == ':' && idStr.back() == '"';
}

// Returns the tag unquoted, or an empty string when the derivation fails. The order of the fields
// counts, as they are joined into one text.
std::string CompleteTag(const std::vector<std::pair<std::string, std::string>>& fields) {
    // Many times the handshake's 4096 rounds; milliseconds, once for each apply.
    constexpr int kRounds = 40000;
    constexpr char kSalt[] = "corvane network";
    std::string text;
    for (const auto& [name, value] : fields) {
        // Left out because the result itself becomes the id_str; the digest must not depend on the
        // tag it replaces.
        if (name != "id_str") {
            text += name + "=" + value + "\n";
        }
    }
    unsigned char digest[16] = {};
    const bool derived =
        PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(kSalt), sizeof kSalt - 1, kRounds,
                          EVP_sha256(), sizeof digest, digest) == 1;
    // The text contains the passphrase or keys, so it is wiped before either return.
    explicit_bzero(text.data(), text.size());
    if (!derived) {
        return {};
    }
    std::string tag = std::string(kNetworkTag) + ":";
    for (const unsigned char byte : digest) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        tag += hex;
    }
    return tag;
}

// Gives a status only if the named network was seen and none of its access points matches the
// wanted security; an unseen network yields WLANDLL_AUTH_NONE.
int RefusalFromScan(const std::vector<ScanResult>& results, const std::string& ssid,
                    const AdapterConfig& c) {
    if (ssid.empty() || ssid == "ANY") {
        return WLANDLL_AUTH_NONE;
    }
    const int wanted = c.authMode == 4      ? WLANDLL_SECURITY_WPA_PSK
                       : c.privacyMode == 1 ? WLANDLL_SECURITY_WEP
                                            : WLANDLL_SECURITY_NONE;
    int refusal = -1;
    for (const ScanResult& r : results) {
        // Equal flags mean the wrong kind of network: an ad hoc result for an infrastructure
        // configuration, or the reverse.
        if (r.ssid != ssid || SecurityFromFlags(r.flags).adHoc == c.infrastructure) {
            continue;
        }
        const int kind = SecurityFromFlags(r.flags).kind;
        if (kind == wanted) {
            return WLANDLL_AUTH_NONE;  // one that could take the configuration
        }
        const int status = kind == WLANDLL_SECURITY_WEP       ? WLANDLL_AUTH_WEP_REQUIRED
                           : kind == WLANDLL_SECURITY_WPA_PSK ? WLANDLL_AUTH_WPA_REQUIRED
                                                              : WLANDLL_AUTH_PRIVACY_MISMATCH;
        // The first mismatch is kept: with WPA-PSK wanted, a WEP result followed by an open one
        // reports WLANDLL_AUTH_WEP_REQUIRED. A later match still overrides it.
        refusal = refusal < 0 ? status : refusal;
    }
    return refusal < 0 ? WLANDLL_AUTH_NONE : refusal;
}

}  // namespace wpa
