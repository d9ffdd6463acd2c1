#include "console/terminfo/output/rendition_change.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "support/term_caps.h"

namespace {

using console::Rendition;

Rendition Pen(int fg, int bg, bool bold = false, bool lineDrawing = false) {
  Rendition r;
  r.foreground = static_cast<std::int16_t>(fg);
  r.background = static_cast<std::int16_t>(bg);
  r.bold = bold;
  r.lineDrawing = lineDrawing;
  return r;
}

Rendition Reverse() {
  Rendition r;
  r.reverse = true;
  return r;
}

struct Case {
  const char* name;
  const char* term;
  std::optional<Rendition> from;
  Rendition to;
  std::string expected;
};

const Case Cases[] = {
    {"unknown: sgr0 first, its empty parameter leading", "xterm-256color", std::nullopt, Pen(7, 0),
     "\x1b(B\x1b[;37;40m"},
    {"unknown to the default", "xterm-256color", std::nullopt, Rendition{}, "\x1b(B\x1b[m"},
    {"the same: nothing", "xterm-256color", Pen(7, 0), Pen(7, 0), ""},
    {"both colours in one sequence", "xterm-256color", Pen(7, 0), Pen(11, 1), "\x1b[93;41m"},
    {"only what changes", "xterm-256color", Pen(7, 0), Pen(7, 6), "\x1b[46m"},
    {"a 256-colour number", "xterm-256color", Pen(7, 0), Pen(100, 0), "\x1b[38;5;100m"},
    {"bold and colours in one", "xterm", Pen(7, 0), Pen(3, 1, true), "\x1b[1;33;41m"},
    {"bold off: a reset without the charset", "xterm", Pen(3, 1, true), Pen(7, 0), "\x1b[;37;40m"},
    {"bold off in line drawing: the whole sgr0", "xterm", Pen(7, 0, true, true), Pen(7, 0),
     "\x1b(B\x1b[;37;40m"},
    {"into line drawing", "xterm", Pen(7, 0), Pen(7, 0, false, true), "\x1b(0"},
    {"shift out for line drawing", "screen-256color", Pen(7, 0), Pen(7, 0, false, true), "\x0e"},
    {"a reset without shift in", "screen-256color", Pen(7, 0, true), Pen(7, 0), "\x1b[;37;40m"},
    {"reverse", "vt100", Rendition{}, Reverse(), "\x1b[7m"},
    {"reverse off: sgr0 less its padding and shift in", "vt100", Reverse(), Rendition{}, "\x1b[m"},
};

class RenditionChange : public ::testing::TestWithParam<Case> {};

TEST_P(RenditionChange, FewestBytesFromTheTerminalsStrings) {
  const Case& c = GetParam();
  console::TermCaps caps{};
  ASSERT_TRUE(LoadCapsOf(c.term, caps)) << c.term;
  char out[console::RenditionBytesMax];
  EXPECT_EQ(std::string(out, console::RenditionBytes(caps, c.from, c.to, out)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RenditionChange, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = std::string(info.param.term) + "_" + info.param.name;
                           for (char& ch : name) {
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
