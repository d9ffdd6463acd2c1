#pragma once

#include "app/id_file/id_file.h"

// --print and --check: an existing pelu.ID read back, nothing written. Each returns the
// exit code, with the status noted.
namespace stored_id_modes {

// The four lines on standard output in UTF-8, without the filling blanks, one LF each:
// what --from takes back to the same bytes.
int Print(const IdFolder& folder, const char* name);
// Nothing on standard output; the first damage on standard error.
int Check(const IdFolder& folder, const char* name);

}  // namespace stored_id_modes
