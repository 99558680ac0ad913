// The desktop's network manager and the supplicant daemon's own service, reached over the
// system bus. Every function answers "no" when the bus or the service is not there.
#ifndef WLANDLL_SRC_WPA_SYSTEM_BUS_H
#define WLANDLL_SRC_WPA_SYSTEM_BUS_H

#include <string>

namespace wpa {

// True while the network manager runs and manages the interface.
bool NetworkManagerManages(const std::string& interfaceName);

// Asks the network manager to manage the interface or leave it alone; true when it agreed.
bool SetNetworkManagerManages(const std::string& interfaceName, bool managed);

// Asks the system's supplicant service to take the interface on, which gives it a control
// socket; true when it did or already had it.
bool AddInterfaceToSupplicantService(const std::string& interfaceName);

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_SYSTEM_BUS_H
