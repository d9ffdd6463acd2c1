#include "bench/measure_helpers.h"

#include <fstream>
#include <iostream>

#include "bench/session_steps.h"

namespace bench {

using e2e::Key;
using e2e::PtySession;

void Trace(const Settings& settings, const std::string& program, const std::string& what,
           std::string_view bytes) {
  if (settings.trace) {
    std::cerr << program << ", " << what << " (" << bytes.size() << " bytes): " << Escaped(bytes)
              << "\n";
  }
}

std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

void Leave(PtySession& session, Kind kind) {
  if (kind == Kind::Pelu) {
    session.CtrlC();
  } else {
    session.Press(Key::Escape);
  }
}

std::vector<long> ReadNumbers(const std::string& path) {
  std::ifstream in(path);
  std::vector<long> numbers;
  for (long value = 0; in >> value;) {
    numbers.push_back(value);
  }
  return numbers;
}

std::string Letters(std::size_t length) {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  while (text.size() < length) {
    text += Alphabet;
  }
  text.resize(length);
  return text;
}

}  // namespace bench
