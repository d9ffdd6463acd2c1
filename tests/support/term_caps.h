#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "console/terminfo/terminfo.h"

// A terminal type's description as the backend reads it, for tests that need no terminal:
// the size comes from the description, not from a terminal on /dev/null.
inline bool LoadCapsOf(const char* term, console::TermCaps& caps) {
  int nowhere = open("/dev/null", O_WRONLY);
  const char* problem = nullptr;
  bool loaded = console::LoadTermCaps(term, nowhere, caps, problem);
  close(nowhere);
  return loaded;
}
