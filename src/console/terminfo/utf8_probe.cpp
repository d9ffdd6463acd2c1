#include "console/terminfo/utf8_probe.h"

#include <poll.h>

#include <cstring>

namespace console {
namespace {

constexpr int ProbeRow = 1;                           // 0-based: row 2, whose report is no key's
constexpr const char* TwoByteCharacter = "\xC3\xA9";  // U+00E9 in UTF-8

}  // namespace

bool Utf8Probe::Send(const TermCaps& caps, OutputBuffer& out, Millis now) {
  char move[CapBytesMax];
  char request[CapBytesMax];
  std::size_t moveLength = ExpandCap(caps.address, move, sizeof move, ProbeRow, 0);
  std::size_t requestLength = ExpandCap(caps.cursorReport, request, sizeof request);
  if (sent_ || moveLength == 0 || requestLength == 0) {
    return false;
  }
  out.Put(move, moveLength);
  out.Put(TwoByteCharacter, std::strlen(TwoByteCharacter));
  out.Put(request, requestLength);
  sent_ = true;
  deadline_ = now + ProbeReplyMs;
  return true;
}

bool Utf8Probe::Answer(CursorReport report, Millis now) {
  bool inTime = Pending(now) && report.row == ProbeRow + 1;
  deadline_ = -1;
  saidNo_ = saidNo_ || (inTime && report.column != 2);
  return inTime && report.column == 2;
}

bool ShowsUtf8(Utf8Probe& probe, KeyReader& keys, Millis now) {
  bool typed = keys.TakeUtf8Seen();
  std::optional<CursorReport> report = keys.TakeCursorReport();
  if (report && probe.Answer(*report, now)) {
    return true;
  }
  return typed && !probe.SaidNo();
}

void AwaitAnswer(Utf8Probe& probe, KeyReader& keys, int fd) {
  while (probe.Pending(NowMs())) {
    pollfd input{fd, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(probe.Left(NowMs()))) <= 0) {
      return;
    }
    KeyReader::Status status = keys.Ready();
    for (; status == KeyReader::Status::Key; status = keys.Ready()) {
      keys.Take();
    }
    if (std::optional<CursorReport> report = keys.TakeCursorReport()) {
      probe.Answer(*report, NowMs());
    }
    if (status == KeyReader::Status::Ended) {
      return;
    }
  }
}

}  // namespace console
