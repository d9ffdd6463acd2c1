#include "console/terminfo/output/output_buffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/terminfo/signals.h"

namespace console {

void OutputBuffer::Put(const char* bytes, std::size_t length) {
  while (length > 0) {
    if (length_ == Capacity) {
      Flush();
    }
    std::size_t room = Capacity - length_;
    std::size_t part = length < room ? length : room;
    std::memcpy(bytes_ + length_, bytes, part);
    length_ += part;
    bytes += part;
    length -= part;
  }
}

// Waits until the terminal takes bytes again; false when a signal that ends the program
// is pending, which also ends the wait.
bool OutputBuffer::WaitWritable() const {
  const sigset_t& noted = NotedSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &noted, &old);
  sigset_t during = old;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&noted, signal) == 1) {
      sigdelset(&during, signal);
    }
  }
  bool go = !EndingSignalPending();
  if (go) {
    pollfd out{fd_, POLLOUT, 0};
    ppoll(&out, 1, nullptr, &during);
    go = !EndingSignalPending();
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return go;
}

void OutputBuffer::Put(char byte) { Put(&byte, 1); }

bool OutputBuffer::Flush() {
  std::size_t sent = 0;
  bool complete = true;
  while (sent < length_) {
    ssize_t done = write(fd_, bytes_ + sent, length_ - sent);
    if (done >= 0) {
      sent += static_cast<std::size_t>(done);
      continue;
    }
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      complete = false;  // the terminal is gone; the input side notices
      break;
    }
    if (errno != EINTR && !WaitWritable()) {
      complete = false;
      break;
    }
    if (EndingSignalPending()) {
      complete = false;
      break;
    }
  }
  length_ = 0;
  return complete;
}

}  // namespace console
