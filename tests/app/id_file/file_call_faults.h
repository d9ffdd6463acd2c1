#pragma once

// Fakes for the file calls: each passes to the system unless a fault names it, and every
// call is logged with the file it was made on.

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "app/id_file/file_calls.h"

namespace file_call_faults {

enum class Call {
  OpenAt,
  Fstatat,
  Fstat,
  Read,
  WaitReadable,
  Pread,
  Pwrite,
  Ftruncate,
  Fsync,
  Fchown,
  Fchmod,
  Renameat,
  Linkat,
  Unlinkat,
  Close,
  ListFolder,
  CopyAcl,
  InheritAcl
};
enum class Target { IdFile, TempFile, Directory, Other };

const char* Name(Call call);
const char* Name(Target target);

struct Fault {
  Call call;
  Target target;
  int occurrence = 1;    // the first, second ... such call
  int error = EIO;       // 0: a short write, half the bytes
  bool lasting = false;  // every later such call fails as well
};

struct Record {
  Call call;
  Target target;
  std::string path;
  int flags;  // of an open or a rename; 0 for the other calls
};

// Runs before each call goes to the system or fails: for a test that acts as another
// process at that moment.
using Hook = std::function<void(const Record&)>;

// Sets the faults and the hook the fakes act on, and starts a new log; gives the fakes'
// table. Uninstall forgets them, so that the fakes only pass the calls on. The open of an
// unnamed file counts as the temporary file's open, its link as the temporary file's.
file_calls::Table Install(std::vector<Fault> faults = {}, Hook hook = {});
// Until Uninstall: the file system makes no unnamed files (EOPNOTSUPP, not logged), so
// the named files are made in their place.
void WithoutUnnamedFiles();
// Until Uninstall: the clock this many seconds ahead; the random source gives these
// bytes over and over, where there are any.
void ClockAhead(time_t seconds);
void RandomBytes(std::string bytes);
void Uninstall();
file_calls::Table Fakes();

const std::vector<Record>& Log();
int Count(Call call, Target target);
// Whether an open of the target for writing was tried.
bool OpenedForWriting(Target target);

}  // namespace file_call_faults
