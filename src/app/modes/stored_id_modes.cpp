#include "app/modes/stored_id_modes.h"

#include <cerrno>
#include <cstdio>

#include "app/id_file/dos_errors.h"
#include "app/modes/stored_id.h"
#include "app/reports/exit_codes.h"
#include "app/reports/status_report.h"
#include "app/reports/text_output.h"
#include "console/cp437.h"

namespace stored_id_modes {

namespace {

// Every character of a sound file lies below U+0800: one or two UTF-8 bytes.
void PutUtf8(char32_t ch, char* text, std::size_t& length) {
  if (ch < 0x80) {
    text[length++] = static_cast<char>(ch);
  } else {
    text[length++] = static_cast<char>(0xC0U | (ch >> 6U));
    text[length++] = static_cast<char>(0x80U | (ch & 0x3FU));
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
  // Written at once, so that a console takes it whole.
  char text[IdLineCount * (2 * IdLineWidth + 1)];
  std::size_t length = 0;
  for (const IdLine& line : verdict.lines) {
    int used = line.Length();
    while (used > 0 && line.At(used) == ' ') {
      --used;
    }
    for (int i = 1; i <= used; ++i) {
      PutUtf8(console::Cp437Glyph(line.At(i)), text, length);
    }
    text[length++] = '\n';
  }
  if (!text_output::Write(stdout, text, length)) {
    status_report::Note(status_report::Ending::Failed, DosErrorFor(errno));
    return exit_code::WriteError;
  }
  status_report::Note(status_report::Ending::Printed);
  return exit_code::Done;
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
