#pragma once

// Which messages other programs may post to a window they found by its title (FindWindowA and
// PostMessageA from another process, corvane-post). The channel is open to every program of
// the user: a window takes from it only the messages it names, so that nothing from outside
// reaches a handler written for the program's own messages (a pointer in lParam, a command).
#include <initializer_list>

#include "platform/wnd.h"

namespace platform {

// Other programs may post `messages` to `window`; they arrive with wParam and lParam 0,
// whatever the poster sent. Anything else from outside is dropped, and a window that names
// none takes nothing. Listed like the message map, usually in the constructor; a later call
// replaces the list. Messages within the program (PostMessage, SendMessage, PostMessageA to
// the window's own handle) are not affected.
void AcceptFromOtherPrograms(CWnd& window, std::initializer_list<UINT> messages);

}  // namespace platform
