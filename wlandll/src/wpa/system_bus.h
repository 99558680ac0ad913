// The desktop's network manager and the supplicant daemon's own service, reached over the
// system bus. Every function answers "no" when the bus or the service is not there.
//
// The manager's view is followed on one connection kept for the library's life: its start,
// stop and the device's changes arrive as signals, so the questions below are answered from
// what is kept and a poll sends nothing to the bus.
#ifndef WLANDLL_SRC_WPA_SYSTEM_BUS_H
#define WLANDLL_SRC_WPA_SYSTEM_BUS_H

#include <string>

namespace wpa {

// True while the network manager runs on the system bus.
bool NetworkManagerRuns();

// True while the network manager runs and manages the interface.
bool NetworkManagerManages(const std::string& interfaceName);

// Asks the network manager to manage the interface or leave it alone; true when it agreed.
bool SetNetworkManagerManages(const std::string& interfaceName, bool managed);

// Asks the system's supplicant service to take the interface on, which gives it a control
// socket; true when it did or already had it.
bool AddInterfaceToSupplicantService(const std::string& interfaceName);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_SYSTEM_BUS_H
