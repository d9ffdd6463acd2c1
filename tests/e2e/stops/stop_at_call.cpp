// Linked into a copy of pelu-id for the kill tests: with PELU_STOP_AT_CALL=n in its
// environment the program stops itself (SIGSTOP) just before its nth file call, so that
// a test can kill it at exactly that point.

#include <signal.h>

#include <cstdlib>

#include "app/file_calls.h"

namespace {

using file_calls::Table;

const Table System = file_calls::SystemCalls();
long stopAt = 0;
long calls = 0;

template <auto Member>
struct Stopping;

template <typename Result, typename... Arguments, Result (*Table::*Member)(Arguments...)>
struct Stopping<Member> {
  static Result Call(Arguments... arguments) {
    if (++calls == stopAt) {
      raise(SIGSTOP);
    }
    return (System.*Member)(arguments...);
  }
};

bool Install() {
  const char* at = std::getenv("PELU_STOP_AT_CALL");
  if (at == nullptr) {
    return false;
  }
  stopAt = std::strtol(at, nullptr, 10);
  file_calls::Calls = Table{Stopping<&Table::openat>::Call,   Stopping<&Table::fstatat>::Call,
                            Stopping<&Table::fstat>::Call,    Stopping<&Table::lock>::Call,
                            Stopping<&Table::getdents>::Call, Stopping<&Table::pread>::Call,
                            Stopping<&Table::pwrite>::Call,   Stopping<&Table::ftruncate>::Call,
                            Stopping<&Table::fsync>::Call,    Stopping<&Table::fchown>::Call,
                            Stopping<&Table::fchmod>::Call,   Stopping<&Table::renameat>::Call,
                            Stopping<&Table::unlinkat>::Call, Stopping<&Table::close>::Call};
  return true;
}

[[maybe_unused]] const bool installed = Install();

}  // namespace
