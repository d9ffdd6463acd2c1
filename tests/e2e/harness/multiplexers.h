#pragma once

// The terminal multiplexers the program is run in, tmux and GNU screen, and whether this
// machine has them.

#include <ostream>
#include <string>

namespace e2e {

enum class Multiplexer { Tmux, Screen };

const char* Name(Multiplexer multiplexer);  // "tmux", "screen"

// The multiplexer's executable as found on PATH; empty when there is none.
std::string MultiplexerPath(Multiplexer multiplexer);
// Why the multiplexer cannot run here, for GTEST_SKIP; empty when it can.
std::string MissingMultiplexer(Multiplexer multiplexer);

// The multiplexers as they are met: tmux with the TERMs it is usually given, screen with
// its own.
struct MuxKind {
  Multiplexer multiplexer;
  const char* term;
};
inline constexpr MuxKind MuxKinds[] = {
    {Multiplexer::Tmux, "screen"},
    {Multiplexer::Tmux, "screen-256color"},
    {Multiplexer::Tmux, "tmux-256color"},
    {Multiplexer::Screen, "screen"},
};
// "tmux_screen_256color": for test names.
std::string TestName(const MuxKind& kind);
void PrintTo(const MuxKind& kind, std::ostream* out);

}  // namespace e2e
