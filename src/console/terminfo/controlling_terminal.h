#pragma once

#include <termios.h>

#include <cstdint>

// The controlling terminal, opened by name for this program alone: standard input and
// output may be anything, and the file flags set here never reach the shell or the other
// jobs that share the terminal through their own descriptors.
namespace console {

// A descriptor for reads, writes and modes, non-blocking and closed at exec; -1 and a
// one-line reason where the process has no controlling terminal.
int OpenControllingTerminal(const char*& problem);

// The modes as the user has them; false and a one-line reason.
bool ReadModes(int tty, termios& modes, const char*& problem);

// The user's modes with echo, line editing, signal keys and output processing off.
termios RawModes(const termios& user);

enum class ModeChange : std::uint8_t {
  Done,
  Interrupted,  // a signal that ends the program came first
  Failed,       // problem says why
};
// Sets the modes once the process is in the foreground. In the background the kernel
// stops the whole job at the change until the shell brings it to the foreground; an
// orphaned background group, which no shell can bring there, gets EIO instead.
ModeChange SetModesInForeground(int tty, const termios& modes, const char*& problem);

}  // namespace console
