#pragma once

// A program that another preset's build made, as the tests that run it find it: the test
// build builds it first, so a copy that is missing or older than its sources is a fault
// of the build and fails the test, never a reason to skip it.

#include <filesystem>
#include <string>

namespace e2e {

// What is wrong with program: not built, or older than one of the sources listed in
// sourceList (one path a line). Empty when it is current.
std::string OutdatedProgram(const std::filesystem::path& program,
                            const std::filesystem::path& sourceList);

}  // namespace e2e
