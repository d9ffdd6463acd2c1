#include "e2e/harness/line_steps.h"

#include <string>

#include "support/id_lines.h"

namespace e2e {

namespace {

// A line of the confirmation: the text of that many characters, filled to 32.
std::string Confirmed(const std::string& text, std::size_t characters) {
  return "[" + text + std::string(32 - characters, ' ') + "]\r\n";
}

// The text without the blanks that a screen drops at the ends of rows.
std::string WithoutRowEnds(std::string_view text) {
  std::string out;
  std::string row;
  auto endRow = [&] {
    row.erase(row.find_last_not_of(' ') + 1);
    out += row;
    row.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\r\n") {
      endRow();
      out += "\n";
      ++i;
    } else {
      row += text[i];
    }
  }
  endRow();
  return out;
}

std::string PaneText(const MuxSession& s, int rows) {
  std::string text;
  for (int row = 1; row <= rows; ++row) {
    text += s.RowText(row) + "\n";
  }
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

// screen's hardcopy, asked for by a command without a locale, writes ISO-8859-1.
std::string AsHardcopyShows(const std::string& utf8) {
  std::string shown;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
      shown += static_cast<char>(((lead & 0x03U) << 6U) |
                                 (static_cast<unsigned char>(utf8[++i]) & 0x3FU));
    } else {
      shown += utf8[i];
    }
  }
  return shown;
}

}  // namespace

::testing::AssertionResult PlayLineSteps(PtySession& s, const std::vector<LineStep>& steps) {
  std::size_t seen = 0;
  for (const LineStep& step : steps) {
    std::size_t found = std::string::npos;
    ::testing::AssertionResult shown = s.WaitFor(
        [&] {
          found = s.Output().find(step.awaited, seen);
          return found != std::string::npos;
        },
        step.awaited);
    if (!shown) {
      return shown << "\nafter: " << s.Output().substr(seen);
    }
    seen = found + step.awaited.size();
    s.Type(step.typed);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayLineSteps(MuxSession& s, const std::vector<LineStep>& steps) {
  for (const LineStep& step : steps) {
    const std::string awaited = AsHardcopyShows(WithoutRowEnds(step.awaited));
    ::testing::AssertionResult shown = s.WaitFor(
        [&] {
          const std::string pane = PaneText(s, 25);
          return pane.size() >= awaited.size() &&
                 pane.compare(pane.size() - awaited.size(), awaited.size(), awaited) == 0;
        },
        awaited);
    if (!shown) {
      return shown;
    }
    s.Type(step.typed);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlyText(std::string_view output, bool utf8) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    const bool control = byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\a';
    const bool c1 = utf8 ? byte == 0xC2 && i + 1 < output.size() &&
                               static_cast<unsigned char>(output[i + 1]) >= 0x80 &&
                               static_cast<unsigned char>(output[i + 1]) <= 0x9F
                         : byte >= 0x80 && byte <= 0x9F;
    if (control || byte == 0x7F || c1) {
      return ::testing::AssertionFailure()
             << "byte " << static_cast<int>(byte) << " at " << i << " in: " << output;
    }
  }
  return ::testing::AssertionSuccess();
}

const std::vector<LineStep>& RuleWalk() {
  static const std::vector<LineStep> steps = {
      {std::string(FirstQuestion), "m\xC3\xBCnchen\r"},
      {"[M\xC3\x9CNCHEN]\r\n2. Zeile: ", "caf\xC3\xA9\r"},
      {"Nicht erlaubt: \xC3\xA9\r\n2. Zeile: ", "ABC\r"},
      {"3. Zeile: ", std::string(33, 'a') + "\r"},
      {"Mehr als 32 Zeichen.\r\n3. Zeile: ", "x\r"},
      {"[X]\r\n4. Zeile: ", "\r"},
      {Confirmed("M\xC3\x9CNCHEN", 7) + Confirmed("ABC", 3) + Confirmed("X", 1) + Confirmed("", 0) +
           "Stimmt diese Eingabe? (J/N) ",
       "n\r"},
      {"1. Zeile [M\xC3\x9CNCHEN]: ", "\r"},
      {"2. Zeile [ABC]: ", "neu\r"},
      {"[NEU]\r\n3. Zeile [X]: ", "   \r"},
      {"4. Zeile: ", "\r"},
      {"Stimmt diese Eingabe? (J/N) ", "j\r"},
  };
  return steps;
}

const std::string& RuleWalkFile() {
  static const std::string bytes = Line("M\x9ANCHEN") + Line("NEU") + Line("") + Line("");
  return bytes;
}

}  // namespace e2e
