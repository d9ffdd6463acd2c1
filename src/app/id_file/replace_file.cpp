#include "app/id_file/replace_file.h"

namespace replace_file {

Outcome Replace(const Calls& calls, Name replaced, Name replacement, Name backup) {
  const Error error = calls.replace(replaced, replacement, backup);
  if (error == 0) {
    calls.remove(backup);
    return Outcome{0, false};
  }
  if (error != UnableToMoveReplacement2) {
    // 1175, 1176, and every failure before ReplaceFileW moved a file.
    return Outcome{error, true};
  }
  const Error moved = calls.move(replacement, replaced);
  if (moved == 0) {
    calls.remove(backup);
    return Outcome{0, false};
  }
  return Outcome{moved, calls.move(backup, replaced) == 0};
}

}  // namespace replace_file
