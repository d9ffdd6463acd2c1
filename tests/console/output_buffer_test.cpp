#include "console/output_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "console/signals.h"

namespace {

using namespace std::chrono_literals;

constexpr int SmallPipe = 4096;

// A pipe whose writing end takes only a few kilobytes before EAGAIN, as a slow terminal.
class FullPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    console::NoteSignal(0);
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[1], F_SETPIPE_SZ, SmallPipe);
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    console::NoteSignal(0);
    for (int fd : fds_) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

  // Everything the other end receives until the writing end is closed.
  std::string Drain() {
    std::string got;
    char chunk[1024];
    for (ssize_t n; (n = read(fds_[0], chunk, sizeof chunk)) > 0;) {
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

  static std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
      bytes[i] = static_cast<char>('a' + i % 23);
    }
    return bytes;
  }

  int fds_[2] = {-1, -1};
};

TEST_F(FullPipe, WaitsForTheReaderAndDeliversEverythingInOrder) {
  // More than the buffer holds, so that Put hands some over on its own.
  const std::string sent = Pattern(console::OutputBuffer::Capacity * 2 + 123);
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(50ms);  // the writer meets a full pipe first
    received = Drain();
  });
  bool complete = false;
  {
    console::OutputBuffer out(fds_[1]);
    out.Put(sent.data(), sent.size());
    complete = out.Flush();
    EXPECT_EQ(out.Length(), 0U);
  }
  close(fds_[1]);
  fds_[1] = -1;  // the reader sees the end
  reader.join();
  EXPECT_TRUE(complete);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the bytes arrive as they were put";
}

TEST_F(FullPipe, GivesUpWhenAnEndingSignalIsPending) {
  console::OutputBuffer out(fds_[1]);
  const std::string sent = Pattern(SmallPipe * 4);
  out.Put(sent.data(), sent.size());
  console::NoteSignal(SIGTERM);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(out.Flush()) << "nobody reads, and the program is to end";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(out.Length(), 0U) << "what did not go out is dropped";
}

TEST_F(FullPipe, TakesBackWhatWasPutAfterAMarkUntilItIsHandedOver) {
  console::OutputBuffer out(fds_[1]);
  out.Put("abc", 3);
  std::uint64_t mark = out.Mark();
  out.Put("def", 3);
  EXPECT_TRUE(out.RewindTo(mark));
  out.Put("g", 1);
  ASSERT_TRUE(out.Flush());
  EXPECT_FALSE(out.RewindTo(mark)) << "those bytes have gone out";
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_EQ(Drain(), "abcg");
}

// A signal that arrives while the buffer waits for the terminal ends the wait.
TEST_F(FullPipe, ASignalDuringTheWaitEndsIt) {
  struct sigaction wake {};
  wake.sa_handler = [](int) {};  // no SA_RESTART: the wait returns
  struct sigaction old {};
  sigaction(SIGUSR2, &wake, &old);
  console::OutputBuffer out(fds_[1]);
  const std::string sent = Pattern(SmallPipe * 4);
  out.Put(sent.data(), sent.size());
  pthread_t writer = pthread_self();
  std::atomic<bool> done{false};
  std::thread interrupter([&] {
    std::this_thread::sleep_for(50ms);
    console::NoteSignal(SIGHUP);
    while (!done) {
      pthread_kill(writer, SIGUSR2);
      std::this_thread::sleep_for(10ms);
    }
  });
  EXPECT_FALSE(out.Flush());
  done = true;
  interrupter.join();
  sigaction(SIGUSR2, &old, nullptr);
}

}  // namespace
