// The reads outside the identification file go through the same calls: the --from input
// and the program file, interrupted by a signal or met non-blocking.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "app/id_file/id_file_test_support.h"
#include "app/integrity/integrity.h"
#include "app/integrity/program_file.h"
#include "app/modes/unattended.h"
#include "app/reports/exit_codes.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Fault;
using file_call_faults::Target;

class InterruptedReadsTest : public ::testing::Test {
 protected:
  void TearDown() override { file_call_faults::Uninstall(); }
};

TEST_F(InterruptedReadsTest, InputIsReadWholeAfterEintrOrEagain) {
  for (const Fault& fault :
       {Fault{Call::OpenAt, Target::Other, 1, EINTR}, Fault{Call::Read, Target::Other, 1, EINTR},
        Fault{Call::Read, Target::Other, 1, EAGAIN},
        Fault{Call::WaitReadable, Target::Other, 1, EINTR}}) {
    SCOPED_TRACE(std::string(file_call_faults::Name(fault.call)) + " fails with " +
                 std::to_string(fault.error));
    TempDirScope dir;
    WriteFileBytes("lines", "abc\n\n\n\n");
    std::vector<Fault> faults = {fault};
    if (fault.call == Call::WaitReadable) {
      faults.push_back({Call::Read, Target::Other, 1, EAGAIN});
    }
    file_call_faults::Install(faults);
    TestFolder folder;
    EXPECT_EQ(unattended::Run("lines", false, *folder), exit_code::Done);
    EXPECT_EQ(FileBytes(IdFileName), Line("ABC") + Line("") + Line("") + Line(""));
    EXPECT_GE(file_call_faults::Count(fault.call, Target::Other), 2) << "made again";
  }
}

TEST_F(InterruptedReadsTest, ProgramFileIsCheckedWholeAfterEintr) {
  // Started as usual, the file is opened and read; found through the mappings, as after a
  // start through the loader, the mappings are read and the file's identity checked too.
  struct Way {
    const char* name;
    int (*open)(const file_calls::Calls&);
    std::vector<Call> calls;
  };
  const Way ways[] = {
      {"started as usual", integrity::OpenProgramFile, {Call::OpenAt, Call::Pread}},
      {"through the mappings",
       integrity::OpenMappedProgramFile,
       {Call::OpenAt, Call::Pread, Call::Read, Call::Fstat}},
  };
  for (const Way& way : ways) {
    for (Call call : way.calls) {
      SCOPED_TRACE(std::string(way.name) + ": " + file_call_faults::Name(call));
      const file_calls::Calls calls{file_call_faults::Install({{call, Target::Other, 1, EINTR}})};
      EXPECT_EQ(integrity::CheckOpenFile(calls, way.open(calls)), integrity::Verdict::Intact);
      EXPECT_GE(file_call_faults::Count(call, Target::Other), 2);
    }
  }
}

}  // namespace
