#pragma once

#include <cstddef>

#include "console/terminfo/input/key_decoder.h"
#include "console/terminfo/input/key_reader.h"
#include "console/terminfo/output/output_buffer.h"
#include "console/terminfo/terminfo.h"

// Whether a terminal takes UTF-8 where the locale does not say so: one character of two
// bytes on row 2, then a request for the cursor's place. A UTF-8 terminal moves one cell,
// any other two.
namespace console {

// The longest the program waits for the answer, and only at its end when the answer has
// not come by then: a terminal that never answers costs this once. An answer after it is
// dropped.
inline constexpr Millis ProbeReplyMs = 500;

class Utf8Probe {
 public:
  // Puts the probe's bytes, once a run, where the description has u7; true when it did.
  bool Send(const TermCaps& caps, OutputBuffer& out, Millis now);
  // Sent, not answered, and not given up.
  [[nodiscard]] bool Pending(Millis now) const { return deadline_ >= 0 && now < deadline_; }
  [[nodiscard]] Millis Left(Millis now) const { return Pending(now) ? deadline_ - now : 0; }
  // A cursor report arrived at now: true where it answers the probe in time and shows a
  // UTF-8 terminal. Ends the probe.
  bool Answer(CursorReport report, Millis now);
  // The terminal answered in time that the character took two cells.
  [[nodiscard]] bool SaidNo() const { return saidNo_; }

 private:
  Millis deadline_ = -1;
  bool sent_ = false;
  bool saidNo_ = false;
};

// What arrived shows a UTF-8 terminal: the probe's answer in time, or UTF-8 typed in the
// C locale where the probe did not say otherwise (Latin-1 typed may look like UTF-8).
bool ShowsUtf8(Utf8Probe& probe, KeyReader& keys, Millis now);

// Reads what the terminal sends until the probe's answer has come or is no longer waited
// for; the keys read meanwhile are dropped.
void AwaitAnswer(Utf8Probe& probe, KeyReader& keys, int fd);

}  // namespace console
