#include "app/exit_codes.h"

#include <cstdio>

namespace exit_code {

Label LabelOf(const Row& row) {
  Label label{};
  std::snprintf(label.text.data(), label.text.size(), row.plusSignal ? "%d + n" : "%d", row.code);
  return label;
}

}  // namespace exit_code
