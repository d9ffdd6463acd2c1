#include <cstdlib>

#include "app/integrity/integrity.h"
#include "app/integrity/program_file.h"
#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"
#include "app/reports/status_report.h"

void CheckProgramFile(const file_calls::Calls& calls) {
  switch (integrity::CheckOpenFile(calls, integrity::OpenProgramFile(calls))) {
    case integrity::Verdict::Intact:
      return;
    case integrity::Verdict::Unreadable:
      messages::Report("The program file cannot be read (its checksum cannot be checked).");
      break;
    case integrity::Verdict::Damaged:
      messages::Report("The program file is damaged (its checksum is wrong).");
      break;
  }
  status_report::WriteAtEnd(exit_code::Damaged);
  // Nothing has touched the terminal yet, and none of a damaged file's exit handlers or
  // destructors should run: end right here.
  std::_Exit(exit_code::Damaged);
}
