// What the adapter library knows about the computer around the adapter. Not part of the
// vendor's adapter interface, so its names do not start with API_.
#ifndef WLANDLL_WLANDLL_SYSTEM_H
#define WLANDLL_WLANDLL_SYSTEM_H

#include "wlandll.h"

#ifdef __cplusplus
extern "C" {
#endif

// 1 when the system has a wireless manager of its own that can hold the adapter (whether or
// not it holds it now, which API_IsXPConfig tells), else 0. On the simulated adapter the
// environment declares it (SystemManager=, or OSManager=1); with a real card it is the
// network manager running on the system bus. Written to the journal like the API_ calls.
WLANDLL_API int WLANDLL_HasSystemManager(void);

#ifdef __cplusplus
}
#endif

#endif  // WLANDLL_WLANDLL_SYSTEM_H
