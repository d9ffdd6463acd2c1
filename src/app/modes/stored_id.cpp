#include "app/modes/stored_id.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/form/id_form.h"
#include "app/id_file/file_calls.h"
#include "app/reports/messages.h"
#include "app/reports/quoted_name.h"
#include "app/reports/status_report.h"
#include "console/control_chars.h"

namespace stored_id {

namespace {

constexpr int LineLength = IdLineWidth + 2;

Verdict At(Damage damage, int offset, std::uint8_t byte = 0) {
  Verdict verdict{};
  verdict.damage = damage;
  verdict.line = offset / LineLength + 1;
  verdict.column = offset % LineLength + 1;
  verdict.byte = byte;
  return verdict;
}

Verdict Failed(Damage damage, int error) {
  Verdict verdict = At(damage, 0);
  verdict.error = error;
  return verdict;
}

}  // namespace

Verdict Check(const std::uint8_t* bytes, int length) {
  for (int at = 0; at < length && at < IdFileSize; ++at) {
    const int column = at % LineLength;
    const std::uint8_t byte = bytes[at];
    if (column < IdLineWidth && !AllowedIdChars.Contains(byte)) {
      return At(Damage::NotAllowed, at, byte);
    }
    if ((column == IdLineWidth && byte != console::CarriageReturn) ||
        (column == IdLineWidth + 1 && byte != console::LineFeed)) {
      return At(Damage::NoLineEnd, at, byte);
    }
  }
  Verdict verdict = At(Damage::None, 0);
  if (length < IdFileSize) {
    verdict = At(Damage::TooShort, length);
  } else if (length > IdFileSize) {
    verdict = At(Damage::TooLong, IdFileSize);
  }
  verdict.length = length;
  if (verdict.damage == Damage::None) {
    for (std::size_t i = 0; i < verdict.lines.size(); ++i) {
      const std::size_t start = i * LineLength;
      verdict.lines[i] =
          ByteString(std::string_view(reinterpret_cast<const char*>(bytes) + start, IdLineWidth));
    }
  }
  return verdict;
}

Verdict Read(const IdFolder& folder) {
  const file_calls::Calls& calls = folder.calls;
  const int fd = calls.OpenAt(folder.fd, IdFileName,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return Failed(errno == ENOENT ? Damage::Missing : Damage::Unreadable, errno);
  }
  struct stat status {};
  if (calls.Stat(fd, status) != 0 || !S_ISREG(status.st_mode)) {
    const Verdict verdict =
        S_ISREG(status.st_mode) ? Failed(Damage::Unreadable, errno) : Failed(Damage::NotRegular, 0);
    calls.Close(fd);
    return verdict;
  }
  // One byte more than a sound file holds tells a longer one.
  std::uint8_t bytes[IdFileSize + 1];
  int length = 0;
  while (length < static_cast<int>(sizeof bytes)) {
    const ssize_t got =
        calls.ReadAt(fd, bytes + length, sizeof bytes - static_cast<std::size_t>(length), length);
    if (got < 0) {
      const int error = errno;
      calls.Close(fd);
      return Failed(Damage::Unreadable, error);
    }
    if (got == 0) {
      break;
    }
    length += static_cast<int>(got);
  }
  calls.Close(fd);
  return Check(bytes, length);
}

void Report(const char* path, const Verdict& verdict) {
  const QuotedName shown = Quoted(path);
  const char* name = shown.text.data();
  const int line = verdict.line;
  const int column = verdict.column;
  switch (verdict.damage) {
    case Damage::None:
      return;
    case Damage::Missing:
    case Damage::Unreadable:
      messages::Report("%s:%d:%d: cannot be read: %s", name, line, column,
                       std::strerror(verdict.error));
      break;
    case Damage::NotRegular:
      messages::Report("%s:%d:%d: not a regular file", name, line, column);
      break;
    case Damage::NotAllowed:
      messages::Report("%s:%d:%d: byte 0x%02X is not allowed", name, line, column,
                       static_cast<unsigned>(verdict.byte));
      break;
    case Damage::NoLineEnd:
      messages::Report("%s:%d:%d: line end CR LF expected, byte 0x%02X found", name, line, column,
                       static_cast<unsigned>(verdict.byte));
      break;
    case Damage::TooShort:
      messages::Report("%s:%d:%d: the file ends after %d of %d bytes", name, line, column,
                       verdict.length, IdFileSize);
      break;
    case Damage::TooLong:
      messages::Report("%s:%d:%d: the file is longer than %d bytes", name, line, column,
                       IdFileSize);
      break;
  }
  status_report::NoteInvalid(name, line, column);
}

}  // namespace stored_id
