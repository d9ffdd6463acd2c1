// The terminal's output buffer against a pipe that takes nothing for a while, as a
// terminal does under XOFF or on a stalled link: the writes' EAGAIN and EINTR.

#include "console/terminfo/output/output_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "console/terminfo/signals.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pipe whose writing end does not block and is full to the last byte.
class FullPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0);
    char block[4096]{};
    for (;;) {
      ssize_t written = write(fds_[1], block, sizeof block);
      if (written < 0) {
        ASSERT_EQ(errno, EAGAIN);
        break;
      }
      filled_ += static_cast<std::size_t>(written);
    }
    for (char one = 0; write(fds_[1], &one, 1) == 1;) {
      ++filled_;
    }
    int flags = fcntl(fds_[0], F_GETFL);
    fcntl(fds_[0], F_SETFL, flags & ~O_NONBLOCK);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }

  // After the delay, everything in the pipe until `expected` bytes beyond the filling
  // have come, in small reads as a slow terminal takes them.
  std::thread ReadLater(std::chrono::milliseconds delay, std::size_t expected, std::string& got) {
    return std::thread([this, delay, expected, &got] {
      std::this_thread::sleep_for(delay);
      std::size_t skipped = 0;
      char bytes[512];
      while (got.size() < expected) {
        ssize_t n = read(fds_[0], bytes, sizeof bytes);
        if (n <= 0) {
          return;
        }
        std::size_t take = static_cast<std::size_t>(n);
        std::size_t skip = std::min(take, filled_ - skipped);
        skipped += skip;
        got.append(bytes + skip, take - skip);
      }
    });
  }

  int WriteEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
  std::size_t filled_ = 0;
};

std::string Pattern(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>('a' + i % 23);
  }
  return text;
}

TEST_F(FullPipe, FlushWaitsUntilTheReaderTakesEveryByteInOrder) {
  console::OutputBuffer out(WriteEnd());
  // More than the buffer holds: a Put in between flushes too.
  const std::string text = Pattern(console::OutputBuffer::Capacity * 2 + 77);
  std::string got;
  std::thread reader = ReadLater(100ms, text.size(), got);
  out.Put(text.data(), text.size());
  EXPECT_TRUE(out.Flush());
  reader.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "bytes lost or out of order";
  EXPECT_EQ(out.Length(), 0u);
}

extern "C" void Nothing(int /*signal*/) {}

// A signal that ends nothing (a resize, say) breaks the wait but not the write.
TEST_F(FullPipe, ASignalThatEndsNothingDoesNotCutTheWrite) {
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = Nothing;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGURG, &action, &before), 0);
  console::OutputBuffer out(WriteEnd());
  const std::string text = Pattern(1000);
  out.Put(text.data(), text.size());
  pthread_t self = pthread_self();
  std::thread interrupter([self] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(30ms);
      pthread_kill(self, SIGURG);
    }
  });
  std::string got;
  std::thread reader = ReadLater(200ms, text.size(), got);
  EXPECT_TRUE(out.Flush());
  interrupter.join();
  reader.join();
  EXPECT_EQ(got, text);
  sigaction(SIGURG, &before, nullptr);
}

// In a child of its own whose handlers are the program's, so that a signal is noted as the
// program notes it; the body's result, one bit per expectation that failed, is the exit
// code. A wait that nothing ends is ended by the alarm, which kills the child.
template <typename Body>
int FailedInAChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    console::InstallSignalHandlers();
    std::signal(SIGALRM, SIG_DFL);
    alarm(5);
    _exit(body());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    return 0x80;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 0x40;
}

// The program is to end: the bytes the terminal will not take are dropped at once.
TEST_F(FullPipe, FlushGivesUpAtOnceWhenAnEndingSignalIsPending) {
  const int failed = FailedInAChild([this] {
    console::OutputBuffer out(WriteEnd());
    const std::string text = Pattern(100);
    out.Put(text.data(), text.size());
    raise(SIGTERM);
    const Clock::time_point start = Clock::now();
    int bits = out.Flush() ? 1 : 0;
    bits |= Clock::now() - start < 500ms ? 0 : 2;
    bits |= out.Length() == 0 ? 0 : 4;
    return bits;
  });
  EXPECT_EQ(failed, 0) << "bits: 1 all written, 2 not at once, 4 bytes kept, "
                          "0x40 the child died, 0x80 no child";
}

// Noted while the write waits: the wait ends and the write gives up.
TEST_F(FullPipe, ATerminatingSignalDuringTheWaitEndsIt) {
  const int failed = FailedInAChild([this] {
    console::OutputBuffer out(WriteEnd());
    const std::string text = Pattern(100);
    out.Put(text.data(), text.size());
    const pthread_t self = pthread_self();
    std::thread terminator([self] {
      std::this_thread::sleep_for(100ms);
      pthread_kill(self, SIGTERM);
    });
    const Clock::time_point start = Clock::now();
    int bits = out.Flush() ? 1 : 0;
    bits |= Clock::now() - start < 1s ? 0 : 2;
    terminator.join();
    return bits;
  });
  EXPECT_EQ(failed, 0) << "bits: 1 all written, 2 the wait went on, "
                          "0x40 the child died, 0x80 no child";
}

}  // namespace
