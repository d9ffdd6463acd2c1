#include "e2e/harness/multiplexers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace e2e {

const char* Name(Multiplexer multiplexer) {
  return multiplexer == Multiplexer::Tmux ? "tmux" : "screen";
}

std::string MultiplexerPath(Multiplexer multiplexer) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = folder + "/" + Name(multiplexer);
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

std::string MissingMultiplexer(Multiplexer multiplexer) {
  if (!MultiplexerPath(multiplexer).empty()) {
    return "";
  }
  return std::string(Name(multiplexer)) + " is not installed (Debian package " + Name(multiplexer) +
         ")";
}

std::string TestName(const MuxKind& kind) {
  std::string name = std::string(Name(kind.multiplexer)) + "_" + kind.term;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

void PrintTo(const MuxKind& kind, std::ostream* out) {
  *out << Name(kind.multiplexer) << " with TERM=" << kind.term;
}

}  // namespace e2e
