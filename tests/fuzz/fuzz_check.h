#pragma once

// A broken invariant traps, so that libFuzzer keeps the input that broke it.
#define CHECK(condition) \
  do {                   \
    if (!(condition)) {  \
      __builtin_trap();  \
    }                    \
  } while (false)
