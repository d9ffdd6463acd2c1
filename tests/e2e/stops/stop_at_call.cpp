// Linked into a copy of pelu-id for the kill tests, in place of the program's own table of
// file calls: with PELU_STOP_AT_CALL=n in its environment the program stops itself
// (SIGSTOP) just before its nth file call, so that a test can kill it at exactly that point.

#include <csignal>
#include <cstdlib>
#include <type_traits>

#include "app/id_file/file_calls.h"

namespace {

using file_calls::Table;

const Table System = file_calls::SystemCalls();
long stopAt = 0;
long calls = 0;
bool counting = false;

template <auto Member>
struct Stopping;

template <typename Result, typename... Arguments, Result (*Table::*Member)(Arguments...)>
struct Stopping<Member> {
  static Result Call(Arguments... arguments) {
    // The count starts at the existence test: the integrity check's reads before it are
    // no part of the write.
    if constexpr (std::is_same_v<decltype(Member), decltype(&Table::fstatat)>) {
      if constexpr (Member == &Table::fstatat) {
        counting = true;
      }
    }
    if (counting && ++calls == stopAt) {
      raise(SIGSTOP);
    }
    return (System.*Member)(arguments...);
  }
};

}  // namespace

Table file_calls::ProgramCalls() {
  const char* at = std::getenv("PELU_STOP_AT_CALL");
  if (at == nullptr) {
    return System;
  }
  stopAt = std::strtol(at, nullptr, 10);
  return Table{Stopping<&Table::openat>::Call,
               Stopping<&Table::fstatat>::Call,
               Stopping<&Table::fstat>::Call,
               Stopping<&Table::read>::Call,
               Stopping<&Table::waitReadable>::Call,
               Stopping<&Table::pread>::Call,
               Stopping<&Table::pwrite>::Call,
               Stopping<&Table::ftruncate>::Call,
               Stopping<&Table::fsync>::Call,
               Stopping<&Table::fchown>::Call,
               Stopping<&Table::fchmod>::Call,
               Stopping<&Table::renameat>::Call,
               Stopping<&Table::linkat>::Call,
               Stopping<&Table::unlinkat>::Call,
               Stopping<&Table::close>::Call,
               Stopping<&Table::openUnnamed>::Call,
               Stopping<&Table::linkUnnamed>::Call,
               Stopping<&Table::listFolder>::Call,
               Stopping<&Table::copyAcl>::Call,
               Stopping<&Table::inheritAcl>::Call,
               System.randomBytes,
               System.now,
               Stopping<&Table::creationMask>::Call,
               Stopping<&Table::effectiveUser>::Call};
}
