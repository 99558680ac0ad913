// Test control of the simulated adapter: the same effects as the environment file and a
// virtual clock, from inside the process. These functions are not part of the adapter
// interface and write nothing to the journal.
#ifndef WLANDLL_WLANSIM_CONTROL_H
#define WLANDLL_WLANSIM_CONTROL_H

#include "wlandll.h"

#ifdef __cplusplus
extern "C" {
#endif

// Back to the state of a freshly loaded library: adapter closed, configuration set through
// the API forgotten, real-time clock, WLANSIM_CONFIG and WLANSIM_JOURNAL read again.
WLANDLL_API void WlanSim_Reset(void);

// Replaces the environment with INI text in the file format; the config file is no longer
// watched. Returns 0 (and changes nothing) for a null text.
WLANDLL_API int WlanSim_LoadConfigText(const char* iniText);

// Watches and loads this file from now on; null goes back to WLANSIM_CONFIG, wlansim.ini or
// the built-in environment. Returns 1 when the file exists and was loaded.
WLANDLL_API int WlanSim_UseConfigFile(const char* path);

// Appends the journal to this file from now on (created with mode 0600); null stops it.
// Returns 0 when the file cannot be opened.
WLANDLL_API int WlanSim_SetJournal(const char* path);

// Plugs (1) or unplugs (0) the adapter, as Present= in the file does.
WLANDLL_API void WlanSim_SetPresent(int present);

// Gives the adapter to the operating system's wireless manager (1) or takes it back (0),
// as OSManager= in the file does.
WLANDLL_API void WlanSim_SetOSManager(int active);

// With a manual clock, time stands still except through WlanSim_AdvanceMs, and surveys
// return at once. Switching keeps the current time, so time never runs backwards.
WLANDLL_API void WlanSim_SetManualClock(int manual);
WLANDLL_API void WlanSim_AdvanceMs(int64_t milliseconds);
WLANDLL_API int64_t WlanSim_NowMs(void);

// How many messages the library has read off the system bus so far.
WLANDLL_API uint64_t WlanSim_SystemBusMessagesRead(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // WLANDLL_WLANSIM_CONTROL_H
