#include "app/reports/status_report.h"

#include <cstdio>

#include "app/id_file/dos_errors.h"
#include "app/reports/exit_codes.h"
#include "app/reports/quoted_name.h"

namespace status_report {

namespace {

Writer writer = nullptr;
Ending noted = Ending::None;
int notedNumber = 0;
// "FILE:LINE:COLUMN", the name as quoted for the reports.
char notedPlace[sizeof QuotedName::text + 32]{};

const char* WordFor(int exitCode) {
  switch (exitCode) {
    case exit_code::NoTerminal:
      return "no-terminal";
    case exit_code::Damaged:
      return "damaged";
    case exit_code::Usage:
      return "usage";
    case exit_code::Break:
      return "cancelled";
    default:
      return nullptr;
  }
}

const char* WordFor(Ending ending) {
  switch (ending) {
    case Ending::Written:
      return "written";
    case Ending::Kept:
      return "kept";
    case Ending::Exists:
      return "exists";
    case Ending::Failed:
      return "failed";
    case Ending::Invalid:
      return "invalid";
    case Ending::Valid:
      return "valid";
    case Ending::Printed:
      return "printed";
    case Ending::Answered:
      return "answered";
    case Ending::None:
      break;
  }
  return nullptr;
}

}  // namespace

void SetWriter(Writer newWriter) { writer = newWriter; }

void Note(Ending ending, int number) {
  noted = ending;
  notedNumber = number;
}

void NoteInvalid(const char* file, int line, int column) {
  noted = Ending::Invalid;
  std::snprintf(notedPlace, sizeof notedPlace, "%s:%d:%d", file, line, column);
}

void WriteAtEnd(int exitCode) {
  if (writer == nullptr) {
    return;
  }
  char line[sizeof notedPlace + 16];
  int length = 0;
  if (const char* word = WordFor(exitCode)) {
    length = std::snprintf(line, sizeof line, "%s\n", word);
  } else if (noted == Ending::Failed && notedNumber == DosNotConfirmed) {
    length = std::snprintf(line, sizeof line, "unconfirmed\n");
  } else if (noted == Ending::Failed) {
    length = std::snprintf(line, sizeof line, "failed %d\n", notedNumber);
  } else if (noted == Ending::Invalid) {
    length = std::snprintf(line, sizeof line, "invalid %s\n", notedPlace);
  } else if (const char* notedWord = WordFor(noted)) {
    length = std::snprintf(line, sizeof line, "%s\n", notedWord);
  }
  if (length > 0) {
    writer(line, std::min(length, static_cast<int>(sizeof line) - 1));
  }
}

}  // namespace status_report
