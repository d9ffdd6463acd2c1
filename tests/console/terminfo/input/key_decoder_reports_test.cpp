// What the terminal says about itself, besides keys: its answer to a request for the
// cursor's place, and whether what was typed in the C locale was UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

namespace {

struct ReportCase {
  const char* name;
  std::string bytes;
  std::string keys;  // as DescribeKeys gives them
  std::optional<console::CursorReport> report;
};

class CursorReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CursorReports, AReportForRowTwoOrLowerIsNoKey) {
  const ReportCase& c = GetParam();
  console::KeyDecoder decoder(MakeEncoding(EncodingKind::Latin1Fallback),
                              KeyStringsOf(KeyStrings::Xterm));
  std::string keys = FeedText(decoder, c.bytes, 0) + ExpireAtDeadline(decoder);
  EXPECT_EQ(keys, c.keys);
  std::optional<console::CursorReport> report = decoder.TakeCursorReport();
  ASSERT_EQ(report.has_value(), c.report.has_value());
  if (report) {
    EXPECT_EQ(report->row, c.report->row);
    EXPECT_EQ(report->column, c.report->column);
  }
  EXPECT_FALSE(decoder.TakeCursorReport()) << "taken once";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CursorReports,
    ::testing::Values(ReportCase{"UnicodeTerminal", "\x1b[2;2R", "", console::CursorReport{2, 2}},
                      ReportCase{"TwoCellsTaken", "\x1b[2;3R", "", console::CursorReport{2, 3}},
                      ReportCase{"BetweenKeys", "a\x1b[2;2Rb", "ab", console::CursorReport{2, 2}},
                      ReportCase{"RowOneIsShiftF3", "\x1b[1;2R", "<F3>", std::nullopt},
                      ReportCase{"OneNumberIsNoReport", "\x1b[2R", "<F3>", std::nullopt},
                      ReportCase{"ThreeNumbersAreNoReport", "\x1b[2;2;2R", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
  const char* name;
  std::string bytes;
  bool utf8;
};

class Utf8Typed : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Utf8Typed, OnlyACharacterOfSeveralBytesCounts) {
  const TypedCase& c = GetParam();
  console::KeyDecoder decoder(MakeEncoding(EncodingKind::Latin1Fallback),
                              KeyStringsOf(KeyStrings::Xterm));
  FeedText(decoder, c.bytes, 0);
  ExpireAtDeadline(decoder);
  EXPECT_EQ(decoder.TakeUtf8Seen(), c.utf8);
  EXPECT_FALSE(decoder.TakeUtf8Seen()) << "taken once";
}

INSTANTIATE_TEST_SUITE_P(Typed, Utf8Typed,
                         ::testing::Values(TypedCase{"Ascii", "abc\r", false},
                                           TypedCase{"Utf8Sharp",
                                                     "stra\xC3\x9F"
                                                     "e",
                                                     true},
                                           TypedCase{"Latin1SharpThenAscii",
                                                     "\xDF"
                                                     "e",
                                                     false},
                                           TypedCase{"Latin1Alone", "\xFC", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
