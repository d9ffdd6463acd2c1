#include "console/terminfo/utf8_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/term_caps.h"

namespace {

using console::CursorReport;
using console::ProbeReplyMs;
using console::Utf8Probe;

// The probe's bytes as they reach the terminal.
class ProbeOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(piped_);
    fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(LoadCapsOf("xterm-256color", caps_));
  }
  void TearDown() override {
    close(pipe_[0]);
    close(pipe_[1]);
  }
  std::string Sent() {
    out_.Flush();
    char bytes[256];
    ssize_t got = read(pipe_[0], bytes, sizeof bytes);
    return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : "";
  }

  int pipe_[2] = {-1, -1};
  bool piped_ = pipe(pipe_) == 0;  // before the buffer that writes to it
  console::TermCaps caps_{};
  console::OutputBuffer out_{pipe_[1]};
};

TEST_F(ProbeOutput, OneTwoByteCharacterOnRowTwoThenTheRequestOnce) {
  Utf8Probe probe;
  ASSERT_TRUE(probe.Send(caps_, out_, 0));
  EXPECT_EQ(Sent(), "\x1b[2;1H\xC3\xA9\x1b[6n");
  EXPECT_FALSE(probe.Send(caps_, out_, 1)) << "a second probe in one run";
  EXPECT_EQ(Sent(), "");
  caps_.cursorReport = nullptr;
  Utf8Probe without;
  EXPECT_FALSE(without.Send(caps_, out_, 0));
  EXPECT_FALSE(without.Pending(0));
}

struct AnswerCase {
  const char* name;
  CursorReport report;
  console::Millis after;
  bool utf8;
  bool saidNo;  // which outweighs UTF-8 typed later
};

class ProbeAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ProbeAnswers, OnlyOneCellInTimeMeansUtf8) {
  const AnswerCase& c = GetParam();
  console::TermCaps caps{};
  ASSERT_TRUE(LoadCapsOf("xterm-256color", caps));
  int nowhere = open("/dev/null", O_WRONLY);
  console::OutputBuffer out(nowhere);
  Utf8Probe probe;
  ASSERT_TRUE(probe.Send(caps, out, 1000));
  EXPECT_TRUE(probe.Pending(1000 + c.after - 1) || c.after > ProbeReplyMs);
  EXPECT_EQ(probe.Answer(c.report, 1000 + c.after), c.utf8);
  EXPECT_EQ(probe.SaidNo(), c.saidNo);
  EXPECT_FALSE(probe.Pending(1000 + c.after)) << "answered or given up";
  EXPECT_FALSE(probe.Answer(CursorReport{2, 2}, 1000 + c.after)) << "a second answer";
  close(nowhere);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProbeAnswers,
    ::testing::Values(AnswerCase{"OneCell", {2, 2}, 5, true, false},
                      AnswerCase{"TwoCells", {2, 3}, 5, false, true},
                      AnswerCase{"AnotherRow", {3, 2}, 5, false, false},
                      AnswerCase{"JustInTime", {2, 2}, ProbeReplyMs - 1, true, false},
                      AnswerCase{"Late", {2, 2}, ProbeReplyMs, false, false},
                      AnswerCase{"LateTwoCells", {2, 3}, 10 * ProbeReplyMs, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
