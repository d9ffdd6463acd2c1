#pragma once

// Small steps that the measurements share.

#include <string>
#include <string_view>
#include <vector>

#include "bench/measurements.h"
#include "e2e/harness/pty_session.h"

namespace bench {

// Runs of a processor time measurement, whose median counts.
inline constexpr int CpuRuns = 5;

// What a program wrote for a step, on the standard error, where --trace asks for it.
void Trace(const Settings& settings, const std::string& program, const std::string& what,
           std::string_view bytes);
std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& tail);
// Ends the program the way its user would without giving an answer.
void Leave(e2e::PtySession& session, Kind kind);
// The numbers a file holds, as the wrapper writes them.
std::vector<long> ReadNumbers(const std::string& path);
// Letters and digits, as typed or pasted.
std::string Letters(std::size_t length);

}  // namespace bench
