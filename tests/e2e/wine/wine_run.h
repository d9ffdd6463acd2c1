#pragma once

// pelu-id.exe, the Windows build, run by wine in the same harnesses as the Linux program:
// in a pseudo-terminal read through libvterm, in tmux, and without a terminal. The test
// command makes the wine prefix and starts its server before these tests and ends the
// server after them.

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/child_process.h"
#include "e2e/harness/mux_session.h"

namespace e2e::wine {

// Why the Windows program cannot run here, for GTEST_SKIP: a tool that is not installed.
// Empty when it can.
std::string Missing();
// Where it could run, what keeps the tests from running it: a program not built or older
// than its sources, no wine prefix. A failure, not a skip; empty when nothing does.
std::string Unfit();

// The options run pelu-id.exe under wine with the same arguments.
SessionOptions Options(SessionOptions options);
MuxOptions Options(MuxOptions options);
// The same for another Windows program, named by its Unix path.
SessionOptions Options(const std::string& program, SessionOptions options);

// The Windows name of a Unix path: wine's drive Z: is the Unix root.
std::string WindowsName(const std::filesystem::path& unix);

}  // namespace e2e::wine
