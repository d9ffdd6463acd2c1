#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The answers to the colour question: J or j keeps the colour scheme, N or n chooses the
// monochrome one.
struct ColorAnswer {
  const char* key;
  bool color;
};

inline std::ostream& operator<<(std::ostream& out, const ColorAnswer& a) { return out << a.key; }

inline auto ColorAnswers() {
  return ::testing::Values(ColorAnswer{"J", true}, ColorAnswer{"j", true}, ColorAnswer{"N", false},
                           ColorAnswer{"n", false});
}

inline std::string ColorAnswerName(const ::testing::TestParamInfo<ColorAnswer>& info) {
  return std::string(info.param.key) + (info.param.color ? "KeepsColor" : "ChoosesMonochrome");
}
