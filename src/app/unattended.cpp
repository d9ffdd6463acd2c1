#include "app/unattended.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/exit_codes.h"
#include "app/id_file.h"
#include "app/id_text.h"
#include "app/quoted_name.h"
#include "app/write_report.h"

namespace unattended {

namespace {

constexpr int ReadChunkLength = 4096;

void ReportAt(const char* path, int line, int column, const char* what) {
  const QuotedName name = Quoted(path);
  std::fprintf(stderr, "pelu-id: %.*s:%d:%d: %s\n", name.Length(), name.text.data(), line, column,
               what);
}

void ReportProblem(const char* path, const id_text::Outcome& outcome) {
  char what[64];
  switch (outcome.problem) {
    case id_text::Problem::NotAllowed:
      std::snprintf(what, sizeof what, "Zeichen U+%04X ist nicht erlaubt",
                    static_cast<unsigned>(outcome.character));
      break;
    case id_text::Problem::TooLong:
      std::snprintf(what, sizeof what, "Zeile laenger als %d Zeichen", IdLineWidth);
      break;
    case id_text::Problem::InvalidUtf8:
      std::snprintf(what, sizeof what, "kein gueltiges UTF-8");
      break;
    case id_text::Problem::TooFewLines:
      std::snprintf(what, sizeof what, "nur %d Zeilen, erwartet sind %d", outcome.line - 1,
                    IdLineCount);
      break;
    case id_text::Problem::TooManyLines:
      std::snprintf(what, sizeof what, "mehr als %d Zeilen", IdLineCount);
      break;
    case id_text::Problem::None:
      return;
  }
  ReportAt(path, outcome.line, outcome.column, what);
}

void ReportUnreadable(const char* path, int line, int column, int errorNumber) {
  char what[96];
  std::snprintf(what, sizeof what, "nicht lesbar: %s", std::strerror(errorNumber));
  ReportAt(path, line, column, what);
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

// Signals wait until the write has run its course: it leaves the old file or the new one,
// never a temporary file beside them. They act as soon as they are let through again.
sigset_t HoldSignals() {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  return previous;
}

// Also when it came between the existence test and the write.
void ReportExisting() {
  std::fprintf(stderr, "pelu-id: %s existiert bereits und bleibt; --overwrite ersetzt es\n",
               IdFileName);
}

}  // namespace

int Run(const char* path, bool overwrite, IdFolder& folder) {
  // As in the form: a write past the file size limit, or into a closed pipe, fails and is
  // reported instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const file_calls::Calls& calls = folder.calls;
  const bool standardInput = std::strcmp(path, StandardInputName) == 0;
  const int fd =
      standardInput ? STDIN_FILENO : calls.OpenAt(AT_FDCWD, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    ReportUnreadable(path, 1, 1, errno);
    return exit_code::BadInput;
  }
  id_text::Reader reader;
  const bool read = ReadAll(calls, fd, path, reader);
  if (!standardInput) {
    calls.Close(fd);
  }
  if (!read) {
    return exit_code::BadInput;
  }
  const id_text::Outcome outcome = reader.Finish();
  if (outcome.problem != id_text::Problem::None) {
    ReportProblem(path, outcome);
    return exit_code::BadInput;
  }

  const sigset_t previous = HoldSignals();
  const WriteOutcome written =
      WriteIdFile(folder, outcome.lines, overwrite ? Overwrite::Yes : Overwrite::No);
  const std::int16_t dosError = IoResult(folder);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (written == WriteOutcome::NameTaken) {
    ReportExisting();
    return exit_code::FileExists;
  }
  if (dosError != 0) {
    const ByteString report = WriteErrorReport(dosError);
    std::fprintf(stderr, "%.*s\n", report.Length(), reinterpret_cast<const char*>(report.Data()));
    return exit_code::WriteError;
  }
  return exit_code::Done;
}

}  // namespace unattended
