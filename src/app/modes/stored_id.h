#pragma once

#include <cstdint>

#include "app/id_file/id_file.h"

// An existing pelu.ID read back: for --check, --print and --edit. The file is sound when
// it is exactly what a write gives: four lines of IdLineWidth characters the form takes,
// each followed by CR LF, IdFileSize bytes.
namespace stored_id {

enum class Damage : std::uint8_t {
  None,
  Missing,     // no file of that name
  NotRegular,  // a directory, a FIFO, a device of that name
  Unreadable,  // a call failed (error says why)
  NotAllowed,  // a byte the form would not take (byte)
  NoLineEnd,   // not CR LF after the 32 characters
  TooShort,    // the file ends early (length)
  TooLong,     // more than IdFileSize bytes
};

struct Verdict {
  Damage damage;
  int line;    // 1-based; the line after the fourth for TooLong
  int column;  // 1-based, in bytes: 33 and 34 are the line end's
  std::uint8_t byte;
  int length;       // bytes read
  int error;        // errno for Unreadable and Missing
  IdLineSet lines;  // the four lines, 32 characters each, when there is no damage
};

// The first damage in these bytes, or none.
Verdict Check(const std::uint8_t* bytes, int length);

// Opens pelu.ID in the folder, never through a link and never waiting on a FIFO, and
// checks what it holds.
Verdict Read(const IdFolder& folder);

// One line on standard error: "pelu-id: NAME:LINE:COLUMN: cause"; and the same place
// noted for the status line.
void Report(const char* name, const Verdict& verdict);

}  // namespace stored_id
