#include "e2e/harness/built_program.h"

#include <fstream>
#include <system_error>

namespace e2e {

namespace fs = std::filesystem;

std::string OutdatedProgram(const fs::path& program, const fs::path& sourceList) {
  std::error_code error;
  const fs::file_time_type built = fs::last_write_time(program, error);
  if (error) {
    return program.string() + " is not built: the test preset's build makes it";
  }
  std::ifstream list(sourceList);
  if (!list) {
    return "no list of sources in " + sourceList.string();
  }
  for (std::string source; std::getline(list, source);) {
    if (!source.empty() && fs::last_write_time(source) > built) {
      return program.string() + " is older than " + source +
             ": build the test preset again before running its tests";
    }
  }
  return {};
}

}  // namespace e2e
