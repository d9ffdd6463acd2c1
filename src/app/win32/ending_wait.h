#pragma once

#include <windows.h>

// A control event that ends the program (Ctrl-C, Ctrl-Break, a close, logoff or shutdown)
// also ends the file calls' waits for another program's hold: the run then reports the
// call's failure and ends as the event asks. Defined with the held events
// (held_signals.cpp).
namespace ending_wait {

// Waits ms milliseconds; false where such an event came before or meanwhile.
bool Wait(DWORD ms);

}  // namespace ending_wait
