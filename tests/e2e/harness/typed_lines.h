#pragma once

// Identifications typed as terminals, multiplexers and slow links deliver them, with the
// file each must give. One table for every terminal the walk runs in: libvterm
// (PtySession) and the multiplexers (MuxSession).

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Bytes that arrive together, after a pause: a slow link cuts a sequence so.
struct Burst {
  std::string bytes;
  std::chrono::milliseconds pause{0};  // before the bytes
};

struct TypedCase {
  const char* name;  // for the test's name: letters and digits
  std::string locale;
  std::vector<Burst> typed;          // from the first line to the confirmation, every Enter with it
  std::array<std::string, 4> lines;  // what the file holds, code page 437, before the blanks
};

const std::vector<TypedCase>& TypedCases();
void PrintTo(const TypedCase& typedCase, std::ostream* out);

// The 136 bytes of the file.
std::string StoredBytes(const TypedCase& typedCase);

// Types the case into the form and confirms it; returns once the program has ended.
// Session is PtySession or MuxSession. Where the keys end the program early, the walk
// ends there too and the file tells what happened.
template <class Session>
void TypeAndConfirm(Session& s, const TypedCase& typedCase) {
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:"));
  for (const Burst& burst : typedCase.typed) {
    std::this_thread::sleep_for(burst.pause);  // by time on purpose, as a slow link pauses
    s.Type(burst.bytes);
  }
  ASSERT_TRUE(
      s.WaitFor([&] { return s.Text(29, 10, 24) == "   Stimmt diese Eingabe?" || !s.Running(); },
                "the confirmation"));
  if (s.Running()) {
    s.Type("\r");  // JA
  }
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited);
  EXPECT_EQ(s.Exit().code, 0);
}

}  // namespace e2e
