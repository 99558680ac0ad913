// The desktop's network manager and the supplicant daemon's own service, reached over the
// system bus.
//
// The bus is talked to on a thread of its own, on one connection kept for the library's life:
// the manager's start, stop and the device's changes arrive as signals, and everything that
// arrives is read whether or not anyone asks. The questions below are answered from what that
// thread keeps, so a slow, stopped or silent bus or manager never holds the caller; only the
// two requests wait for their answer, within a bound.
#ifndef WLANDLL_SRC_WPA_SYSTEM_BUS_H
#define WLANDLL_SRC_WPA_SYSTEM_BUS_H

#include <cstdint>
#include <string>

namespace wpa {

// Who holds an interface: the network manager, nobody else (corvane may configure it), or
// not known yet (the bus or the manager has not answered), which counts as held.
enum class Holder { Unknown, Manager, Nobody };

// The first question about an interface waits a moment for the thread's first answer;
// later ones never wait.
Holder WhoHolds(const std::string& interfaceName);

// True while the network manager runs on the system bus, or might (not known yet).
bool NetworkManagerMayRun();

// Asks the network manager to manage the interface or leave it alone; true when it agreed.
// The manager takes the interface out of the supplicant service before it answers.
bool SetNetworkManagerManages(const std::string& interfaceName, bool managed);

// Asks the system's supplicant service to take the interface on, which gives it a control
// socket; true when it did or already had it.
bool AddInterfaceToSupplicantService(const std::string& interfaceName);

// Drops the connection and what was learnt on it: the next question connects again, to the
// bus the environment names then. For tests, which start a bus of their own for each case.
void ResetSystemBus();

// How many messages the thread has read off the bus, for tests.
uint64_t SystemBusMessagesRead();

}  // namespace wpa

#endif  // WLANDLL_SRC_WPA_SYSTEM_BUS_H
