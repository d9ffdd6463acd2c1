#include "app/unattended.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/exit_codes.h"
#include "app/held_signals.h"
#include "app/id_file.h"
#include "app/id_text.h"
#include "app/input_file.h"
#include "app/write_report.h"

namespace unattended {

namespace {

constexpr int ReadChunkLength = 4096;
std::uint8_t chunk[ReadChunkLength];

void ReportAt(const char* path, int line, int column, const char* what) {
  std::fprintf(stderr, "pelu-id: %s:%d:%d: %s\n", path, line, column, what);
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
// fails.
bool ReadAll(int fd, const char* path, id_text::Reader& reader) {
  while (!reader.Failed()) {
    long got = input_file::Read(fd, chunk, sizeof chunk);
    if (got < 0) {
      ReportUnreadable(path, reader.Line(), reader.Column(), errno);
      return false;
    }
    if (got == 0) {
      break;
    }
    for (long i = 0; i < got && !reader.Failed(); ++i) {
      reader.Feed(chunk[i]);
    }
  }
  return true;
}

}  // namespace

int Run(const char* path, bool overwrite) {
  const bool standardInput = std::strcmp(path, StandardInputName) == 0;
  const int fd = input_file::Open(path, standardInput);
  if (fd < 0) {
    ReportUnreadable(path, 1, 1, errno);
    return exit_code::BadInput;
  }
  id_text::Reader reader;
  const bool read = ReadAll(fd, path, reader);
  input_file::Close(fd, standardInput);
  if (!read) {
    return exit_code::BadInput;
  }
  const id_text::Outcome outcome = reader.Finish();
  if (outcome.problem != id_text::Problem::None) {
    ReportProblem(path, outcome);
    return exit_code::BadInput;
  }

  if (!overwrite && IdFileExists()) {
    std::fprintf(stderr, "pelu-id: %s existiert bereits und bleibt; --overwrite ersetzt es\n",
                 IdFileName);
    return exit_code::FileExists;
  }
  held_signals::Hold();
  WriteIdFile(outcome.lines);
  const std::int16_t dosError = IoResult();
  held_signals::LetThrough();
  if (dosError != 0) {
    const ByteString report = WriteErrorReport(dosError);
    std::fprintf(stderr, "%.*s\n", report.Length(), reinterpret_cast<const char*>(report.Data()));
    return exit_code::WriteError;
  }
  return exit_code::Done;
}

}  // namespace unattended
