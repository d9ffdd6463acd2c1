#include "console/terminfo/input/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace console {
namespace {
constexpr Millis PerSecond = 1000;
constexpr long NanosPerMilli = 1000000;
}  // namespace

Millis NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Millis>(now.tv_sec) * PerSecond + now.tv_nsec / NanosPerMilli;
}

timespec WaitOf(Millis milliseconds) {
  return timespec{static_cast<time_t>(milliseconds / PerSecond),
                  static_cast<long>(milliseconds % PerSecond) * NanosPerMilli};
}

// Decodes one read's worth of input, or settles an expired sequence.
KeyReader::Status KeyReader::Fill(bool readable) {
  next_ = 0;
  count_ = 0;
  std::optional<Millis> deadline = decoder_.Deadline();
  if (deadline && NowMs() >= *deadline) {
    count_ = decoder_.Expire(NowMs(), keys_.data());
    if (count_ > 0) {
      return Status::Key;
    }
  }
  if (!readable) {
    return Status::Nothing;
  }
  std::array<std::uint8_t, ReadSize> bytes;  // not cleared: read fills what is used
  ssize_t got = read(fd_, bytes.data(), bytes.size());
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    ended_ = true;
    return Status::Ended;
  }
  if (got < 0) {
    return Status::Nothing;
  }
  count_ =
      decoder_.Feed(std::span(bytes.data(), static_cast<std::size_t>(got)), NowMs(), keys_.data());
  return count_ > 0 ? Status::Key : Status::Nothing;
}

KeyReader::Status KeyReader::Ready() {
  for (;;) {
    if (next_ < count_) {
      return Status::Key;
    }
    if (ended_) {
      return Status::Ended;
    }
    pollfd input{fd_, POLLIN, 0};
    bool readable = poll(&input, 1, 0) > 0;
    bool expired = decoder_.Deadline() && NowMs() >= *decoder_.Deadline();
    if (!readable && !expired) {
      return Status::Nothing;
    }
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (input.revents & POLLIN) == 0) {
      ended_ = true;
      return Status::Ended;
    }
    Status status = Fill(readable);
    if (status == Status::Ended || (status == Status::Nothing && !readable)) {
      return status;
    }
  }
}

bool KeyReader::Wait(const sigset_t& wakeMask) {
  if (ended_) {
    return false;
  }
  timespec limit{};
  timespec* timeout = nullptr;
  if (std::optional<Millis> deadline = decoder_.Deadline()) {
    limit = WaitOf(std::max<Millis>(0, *deadline - NowMs()));
    timeout = &limit;
  }
  pollfd input{fd_, POLLIN, 0};
  ppoll(&input, 1, timeout, &wakeMask);
  return true;
}

}  // namespace console
