#pragma once

// Ending on a signal the way the program ends itself. A session's logout, `kill` and Ctrl-C
// would otherwise end the process on the spot: the adapter left open, the tray icon left to
// the tray host and the instance socket left on disk.
#include <memory>

#include "platform/wintypes.h"

namespace platform {

// While it lives, SIGTERM, SIGINT and SIGHUP post `message` to `target` on the thread that
// created it (which must run the Qt event loop) instead of ending the process. A signal that
// was ignored when the program started (nohup, a background job) stays ignored. One at a time.
class TerminationSignals {
public:
    TerminationSignals(HWND target, UINT message);
    ~TerminationSignals();  // the signals act as before again
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace platform
