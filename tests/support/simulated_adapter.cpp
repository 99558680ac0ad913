// Every test program asks for the simulated adapter, unless its environment names a card or
// asks otherwise: the machine the tests run on may have a wireless card of its own.
#include <cstdlib>

namespace {

const bool kAsked = [] { return ::setenv("WLANSIM", "1", 0) == 0; }();

}  // namespace
