#include "adapter/adapter.h"
#include "settings/language_table.h"
#include "settings/settings_file.h"
#include "wlandll/wlandll.h"

namespace {

constexpr size_t kSsidMax = 32;

// Percent for each transmit-power code; automatic and anything unknown send full power.
int TxPowerPercent(int code) {
    switch (code) {
        case kTxPowerMinimum:
            return 0;
        case kTxPower12:
            return 12;
        case kTxPower25:
            return 25;
        case kTxPower50:
            return 50;
        case kTxPower75:
            return 75;
        default:
            return 100;
    }
}

}  // namespace

std::string AnyNetworkText() {
    return "ANY " + g_languageTable.Lookup("Configuration Tab", "(First Available Access Point)");
}

void CAdapter::ApplySettings(ProfileRecord& r) {
    API_SetNetworkType(r.networkMode);
    API_SetPrivacy(r.encryptionMode, r.keyLength);
    API_SetAuthenticationMode(r.authenticationMode);
    switch (r.authenticationMode) {
        case kOpenSystem:
        case kSharedKey:
        case kAuthAuto:
            SetWepKeys(r);
            break;
        case kWpaPsk:
        case kWpaNone:
            SetWpaKey(r);
            break;
        default:
            break;  // WPA with a server sends no key from here
    }
    API_SetPreambleMode(r.preamble);
    API_SetFragmentationThreshold(r.fragmentationThreshold);
    API_SetRTSThreshold(r.rtsThreshold);
    API_SetPowerSaveMode(r.powerSaveMode);
    API_SetIEEEMode(r.networkMode != kAdHoc ? r.ieeeModeInfrastructure : r.ieeeModeAdHoc);
    API_SetTxRate(r.autoRate, r.fixedRateIndex);
    SetTxPower(r);
    API_SetChannel(r.channel == kDomainFirstChannelMarker ? g_domainFirstChannel : r.channel);

    if (r.ssid == AnyNetworkText())
        r.ssid = "ANY";
    else if (r.ssid.size() > kSsidMax)
        r.ssid.resize(kSsidMax);

    API_SetBeaconInterval(100);
    API_SetSSID(r.ssid.c_str());
    // The link read before this belongs to the old settings: until the next poll reports the
    // new one, there is none, so nobody notes a channel the adapter is only scanning through.
    g_linkStatus.linkState = WLANDLL_LINK_SCANNING;
}

void CAdapter::SetWepKeys(const ProfileRecord& r) {
    const std::array<std::string, 4>* keys = r.keyLength == 64    ? &r.wepKeys64
                                             : r.keyLength == 128 ? &r.wepKeys128
                                             : r.keyLength == 256 ? &r.wepKeys256
                                                                  : nullptr;
    if (keys) {
        for (int k = 0; k < 4; ++k)
            API_SetWEPKey(k, r.keyLength, (*keys)[size_t(k)].c_str());
    }
    API_SetDefaultKeyID(r.defaultKey - 1);
}

void CAdapter::SetWpaKey(const ProfileRecord& r) {
    // The SSID as the user chose it, before ApplySettings shortens it.
    if (r.networkMode != kAdHoc)
        API_SetWPAPSKKey(2, r.wpaPassphrase.c_str(), r.ssid.c_str());
    else
        API_SetWPANoneKey(2, r.wpaPassphrase.c_str(), r.ssid.c_str());
}

void CAdapter::SetTxPower(const ProfileRecord& r) {
    API_SetTxPower(r.channel, TxPowerPercent(r.transmitPower));
}
