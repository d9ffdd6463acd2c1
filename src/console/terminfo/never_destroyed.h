#pragma once

#include <new>

namespace console {

// An object made at start and never destroyed: the terminal is given back at every end,
// and a destructor would run after that at exit. Made by default-initialisation: value-
// initialising would zero all of it, an output buffer's 64 KiB too, and touch every page.
template <typename T>
union NeverDestroyed {
  NeverDestroyed() { ::new (static_cast<void*>(&object)) T; }
  ~NeverDestroyed() {}  // NOLINT(modernize-use-equals-default): the member stays as it is
  T object;
};

}  // namespace console
