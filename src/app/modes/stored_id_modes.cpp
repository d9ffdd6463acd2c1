#include "app/modes/stored_id_modes.h"

#include <cstdio>

#include "app/modes/stored_id.h"
#include "app/reports/exit_codes.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"
#include "console/cp437.h"

namespace stored_id_modes {

namespace {

// Every character of a sound file lies below U+0800: one or two UTF-8 bytes.
void PutUtf8(char32_t ch, std::FILE* out) {
  if (ch < 0x80) {
    std::fputc(static_cast<int>(ch), out);
  } else {
    std::fputc(static_cast<int>(0xC0U | (ch >> 6U)), out);
    std::fputc(static_cast<int>(0x80U | (ch & 0x3FU)), out);
  }
}

bool ReadSound(const IdFolder& folder, const char* name, stored_id::Verdict& verdict) {
  verdict = stored_id::Read(folder);
  if (verdict.damage != stored_id::Damage::None) {
    stored_id::Report(name, verdict);
    return false;
  }
  return true;
}

}  // namespace

int Print(const IdFolder& folder, const char* name) {
  stored_id::Verdict verdict{};
  if (!ReadSound(folder, name, verdict)) {
    return exit_code::BadInput;
  }
  for (const IdLine& line : verdict.lines) {
    int length = line.Length();
    while (length > 0 && line.At(length) == ' ') {
      --length;
    }
    for (int i = 1; i <= length; ++i) {
      PutUtf8(console::Cp437Glyph(line.At(i)), stdout);
    }
    std::fputc('\n', stdout);
  }
  return standard_output::Settle(status_report::Ending::Printed);
}

int Check(const IdFolder& folder, const char* name) {
  stored_id::Verdict verdict{};
  if (!ReadSound(folder, name, verdict)) {
    return exit_code::BadInput;
  }
  status_report::Note(status_report::Ending::Valid);
  return exit_code::Done;
}

}  // namespace stored_id_modes
