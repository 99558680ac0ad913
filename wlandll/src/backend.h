// What the exported functions call: the simulated adapter or the daemon backend. Every
// operation answers with the library's "rejected" result unless a backend can honour it.
// The exported functions take the library lock around each call.
#ifndef WLANDLL_SRC_BACKEND_H
#define WLANDLL_SRC_BACKEND_H

#include <cstdint>
#include <memory>

#include "wlandll/wlandll.h"

namespace wlansim {

class Backend {
public:
    virtual ~Backend() = default;

    static int Rejected() { return 0; }

    // Before every call and its journal line: the simulation brings itself up to date.
    virtual void BeforeCall() {}
    // Whether the journal leaves out the keys and passphrases passed in.
    virtual bool HidesKeys() const { return false; }

    virtual int Initialize() { return Rejected(); }
    virtual int IsUnplug() { return 1; }
    virtual int Stop() { return Rejected(); }
    virtual int GetWlanStandard() { return Rejected(); }
    virtual int GetAPIVersion(char*) { return Rejected(); }
    virtual int GetMacAddress(unsigned char*) { return Rejected(); }
    virtual int GetDriverDescription(char*, char*) { return Rejected(); }
    virtual int GetTxPower(int) { return Rejected(); }
    virtual int GetStatusSignalInfo(int*, int*) { return Rejected(); }
    virtual int GetStatusLinkInfo(int*, int*, char*, unsigned char*) { return Rejected(); }
    virtual int GetTxRate(int*, int*) { return Rejected(); }
    virtual int GetChannel() { return Rejected(); }
    virtual int GetPrivacy(int*, int*) { return Rejected(); }
    virtual int GetStatusAuthStatus() { return WLANDLL_AUTH_NONE; }
    virtual int GetStatistics(uint32_t*) { return Rejected(); }
    virtual int EnableZeroConfig(int) { return Rejected(); }
    virtual int IsXPConfig() { return Rejected(); }

    virtual int SetChannelPlanByCountry(int) { return Rejected(); }
    virtual int SetNetworkType(int) { return Rejected(); }
    virtual int SetPrivacy(int, int) { return Rejected(); }
    virtual int SetAuthenticationMode(int) { return Rejected(); }
    virtual int SetWEPKey(int, int, const char*) { return Rejected(); }
    virtual int SetDefaultKeyID(int) { return Rejected(); }
    virtual int SetWPAPSKKey(int, const char*, const char*) { return Rejected(); }
    virtual int SetWPANoneKey(int, const char*, const char*) { return Rejected(); }
    virtual int SetPreambleMode(int) { return Rejected(); }
    virtual int SetFragmentationThreshold(int) { return Rejected(); }
    virtual int SetRTSThreshold(int) { return Rejected(); }
    virtual int SetPowerSaveMode(int) { return Rejected(); }
    virtual int SetIEEEMode(int) { return Rejected(); }
    virtual int SetTxRate(int, int) { return Rejected(); }
    virtual int SetTxPower(int, int) { return Rejected(); }
    virtual int SetChannel(int) { return Rejected(); }
    virtual int SetBeaconInterval(int) { return Rejected(); }
    virtual int SetSSID(const char*) { return Rejected(); }

    // A survey in three steps, so the exported function waits without the library lock:
    // BeginSurvey (locked) starts the scan and returns the wait, or nothing when the survey
    // fails; the wait runs unlocked; EndSurvey (locked) writes the entries.
    class SurveyWait {
    public:
        virtual ~SurveyWait() = default;
        virtual void Wait() {}
    };
    virtual std::unique_ptr<SurveyWait> BeginSurvey() { return nullptr; }
    virtual int EndSurvey(SurveyWait&, WlanSurveyEntry*) { return -1; }
};

}  // namespace wlansim

#endif  // WLANDLL_SRC_BACKEND_H
