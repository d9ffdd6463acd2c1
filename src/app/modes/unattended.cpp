#include "app/modes/unattended.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/form/id_text.h"
#include "app/id_file/dos_errors.h"
#include "app/id_file/held_signals.h"
#include "app/id_file/id_file.h"
#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"
#include "app/reports/quoted_name.h"
#include "app/reports/status_report.h"

namespace unattended {

namespace {

constexpr int ReadChunkLength = 4096;

void ReportProblem(const char* path, const id_text::Outcome& outcome) {
  const int line = outcome.line;
  const int column = outcome.column;
  switch (outcome.problem) {
    case id_text::Problem::NotAllowed:
      messages::Report("%s:%d:%d: character U+%04X is not allowed", path, line, column,
                       static_cast<unsigned>(outcome.character));
      break;
    case id_text::Problem::TooLong:
      messages::Report("%s:%d:%d: line longer than %d characters", path, line, column, IdLineWidth);
      break;
    case id_text::Problem::InvalidUtf8:
      messages::Report("%s:%d:%d: not valid UTF-8", path, line, column);
      break;
    case id_text::Problem::HalfUnit:
      messages::Report("%s:%d:%d: UTF-16 text with an odd number of bytes", path, line, column);
      break;
    case id_text::Problem::UnpairedSurrogate:
      messages::Report("%s:%d:%d: UTF-16 surrogate without its pair", path, line, column);
      break;
    case id_text::Problem::TooFewLines:
      messages::Report("%s:%d:%d: only %d lines, %d expected", path, line, column, line - 1,
                       IdLineCount);
      break;
    case id_text::Problem::TooManyLines:
      messages::Report("%s:%d:%d: more than %d lines", path, line, column, IdLineCount);
      break;
    case id_text::Problem::None:
      return;
  }
  status_report::NoteInvalid(path, line, column);
}

void ReportUnreadable(const char* path, int line, int column, int errorNumber) {
  messages::Report("%s:%d:%d: cannot be read: %s", path, line, column, std::strerror(errorNumber));
  status_report::NoteInvalid(path, line, column);
}

// Reads until the end or the first problem; false, with the report given, when a read
// fails. A descriptor left non-blocking by the caller is waited on.
bool ReadAll(const file_calls::Calls& calls, int fd, const char* path, id_text::Reader& reader) {
  std::uint8_t chunk[ReadChunkLength];
  while (!reader.Failed()) {
    ssize_t got = calls.Read(fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && calls.WaitReadable(fd) == 0) {
      continue;
    }
    if (got < 0) {
      ReportUnreadable(path, reader.Line(), reader.Column(), errno);
      return false;
    }
    if (got == 0) {
      break;
    }
    for (ssize_t i = 0; i < got && !reader.Failed(); ++i) {
      reader.Feed(chunk[i]);
    }
  }
  return true;
}

}  // namespace

bool ReadLines(const file_calls::Calls& calls, const char* path, IdLineSet& lines) {
  // Reports show the name quoted, so that each stays one line.
  const QuotedName shown = Quoted(path);
  const bool standardInput = std::strcmp(path, StandardInputName) == 0;
  const int fd =
      standardInput ? STDIN_FILENO : calls.OpenAt(AT_FDCWD, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    ReportUnreadable(shown.text.data(), 1, 1, errno);
    return false;
  }
  id_text::Reader reader;
  const bool read = ReadAll(calls, fd, shown.text.data(), reader);
  if (!standardInput) {
    calls.Close(fd);
  }
  if (!read) {
    return false;
  }
  const id_text::Outcome outcome = reader.Finish();
  if (outcome.problem != id_text::Problem::None) {
    ReportProblem(shown.text.data(), outcome);
    return false;
  }
  lines = outcome.lines;
  return true;
}

int Run(const char* path, bool overwrite, IdFolder& folder) {
  held_signals::LetWritesFail();
  IdLineSet lines{};
  if (!ReadLines(folder.calls, path, lines)) {
    return exit_code::BadInput;
  }

  held_signals::Hold();
  const WriteOutcome written =
      WriteIdFile(folder, lines, overwrite ? Overwrite::Yes : Overwrite::No);
  const std::int16_t dosError = IoResult(folder);
  held_signals::LetThrough();
  // Also when it came between the existence test and the write.
  if (written == WriteOutcome::NameTaken) {
    messages::Report("%s exists already and is kept; --overwrite replaces it", IdFileName);
    status_report::Note(status_report::Ending::Exists);
    return exit_code::FileExists;
  }
  if (dosError != 0) {
    messages::ReportWriteError(dosError);
    status_report::Note(status_report::Ending::Failed, dosError);
    return exit_code::WriteError;
  }
  status_report::Note(status_report::Ending::Written);
  return exit_code::Done;
}

}  // namespace unattended
