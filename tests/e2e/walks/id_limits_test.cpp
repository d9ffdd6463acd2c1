// --from under the limits an installer's environment may set: a file size limit of 0,
// few descriptors, a full disk under a hard-linked pelu.ID, a folder that cannot be
// listed, standard input left non-blocking.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/other_user.h"
#include "e2e/harness/small_disk.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Line;
using e2e::PlainRun;

const std::string Input = "neu\n\n\n\n";
const std::string NewContent = Line("NEU") + Line("") + Line("") + Line("");

std::string Report(int number) {
  return "pelu-id: DOS-Fehler #" + std::to_string(number) + " beim Schreiben aufgetreten!\n";
}

class IdLimitsE2e : public E2eTest {
 protected:
  // pelu-id --from - with the input on standard input, after the shell has run setup, in
  // folder. The input needs no descriptor of its own then.
  PlainRun FromAfter(const std::string& setup, const fs::path& folder,
                     std::vector<std::string> more = {}) {
    WriteFileBytes(inputs_.path() / "lines", Input);
    e2e::SessionOptions options = Options();
    options.term.clear();
    options.binary = "/bin/sh";
    options.workingDirectory = folder.string();
    // The leak check at the end needs descriptors of its own, which ulimit -n takes away.
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    // Descriptors the test itself inherited are closed, so that the limit counts the
    // program's own.
    options.arguments = {"-c",
                         R"(exec < "$1" 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; shift; )" + setup +
                             R"(; exec "$0" --from - "$@")",
                         PELU_ID_BINARY, (inputs_.path() / "lines").string()};
    options.arguments.insert(options.arguments.end(), more.begin(), more.end());
    return e2e::RunWithoutTerminal(options);
  }

  TempDir inputs_;
};

// The limit makes the write fail, which is reported; the signal that would end the
// program is ignored.
TEST_F(IdLimitsE2e, FileSizeAndDescriptorLimitsAreReportedAsTheFormWould) {
  struct Case {
    const char* setup;
    bool previous;
    int number;
  };
  for (Case c : {Case{"ulimit -f 0", false, 101}, Case{"ulimit -f 0", true, 101},
                 Case{"ulimit -n 4", false, 4}, Case{"ulimit -n 4", true, 4}}) {
    SCOPED_TRACE(std::string(c.setup) + (c.previous ? ", replacing a file" : ""));
    TempDir folder;
    const fs::path id = folder.path() / "pelu.ID";
    if (c.previous) {
      WriteFileBytes(id, e2e::OldContent);
    }
    PlainRun run = FromAfter(c.setup, folder.path(), {"--overwrite"});
    EXPECT_TRUE(run.status.exited) << "ended by signal " << run.status.signal;
    EXPECT_EQ(run.status.code, exit_code::WriteError);
    EXPECT_EQ(run.err, Report(c.number));
    EXPECT_EQ(fs::exists(id), c.previous);
    if (c.previous) {
      EXPECT_EQ(FileBytes(id), e2e::OldContent);
    }
    EXPECT_LE(DirectoryEntries(folder.path()).size(), c.previous ? 1U : 0U);
  }
}

// Written over, the file would change under its other name as well.
TEST_F(IdLimitsE2e, HardLinkedFileOnAFullDiskIsNotWrittenThrough) {
  SmallDisk disk(WorkDir() / "disk", "size=64k");
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no tmpfs: " << disk.Problem();
  }
  std::string other;
  for (int i = 0; i < 1892; ++i) {
    other += static_cast<char>('a' + i % 26);
  }
  WriteFileBytes(disk.path() / "other", other);
  ASSERT_EQ(link((disk.path() / "other").c_str(), (disk.path() / "pelu.ID").c_str()), 0);
  disk.FillBlocks();
  PlainRun run = FromAfter("true", disk.path(), {"--overwrite"});
  EXPECT_EQ(run.status.code, exit_code::WriteError);
  EXPECT_EQ(run.err, Report(101));
  EXPECT_EQ(FileBytes(disk.path() / "other"), other);
  EXPECT_EQ(FileBytes(disk.path() / "pelu.ID"), other);
  EXPECT_EQ(DirectoryEntries(disk.path()), (std::set<std::string>{"filler", "other", "pelu.ID"}));
}

// A folder that may be written and searched but not read (0333): it cannot be listed,
// so nothing is swept, and the files a killed run left there (of the older fixed name or
// of the pattern) hold up nothing.
TEST_F(IdLimitsE2e, LeftoversInAFolderThatCannotBeListedStayAndBlockNothing) {
  std::optional<e2e::OtherUser> user;
  if (geteuid() == 0) {
    user.emplace();  // root would list it anyway
    if (!user->Available()) {
      GTEST_SKIP() << user->Problem();
    }
  }
  TempDir folder;
  e2e::OpenToEveryone(inputs_.path());
  WriteFileBytes(inputs_.path() / "lines", Input);
  ASSERT_EQ(chmod((inputs_.path() / "lines").c_str(), 0644), 0);
  const std::set<std::string> leftovers = {".pelu.ID.new", ".pelu.ID.Killed012345.tmp"};
  for (const std::string& name : leftovers) {
    const fs::path leftover = folder.path() / name;
    WriteFileBytes(leftover, "HALF");
    ASSERT_EQ(chmod(leftover.c_str(), 0600), 0);
    if (user) {
      ASSERT_EQ(chown(leftover.c_str(), e2e::OtherUser::Uid, e2e::OtherUser::Gid), 0);
    }
  }
  if (user) {
    ASSERT_EQ(chown(folder.path().c_str(), e2e::OtherUser::Uid, e2e::OtherUser::Gid), 0);
  }
  ASSERT_EQ(chmod(folder.path().c_str(), 0333), 0);
  e2e::SessionOptions options = Options({"--from", (inputs_.path() / "lines").string()});
  options.term.clear();
  options.workingDirectory = folder.path().string();
  if (user) {
    options = user->Run(options);
  }
  PlainRun run = e2e::RunWithoutTerminal(options);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  EXPECT_EQ(run.status.code, exit_code::Done) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileBytes(folder.path() / "pelu.ID"), NewContent);
  std::set<std::string> expected = leftovers;
  expected.insert("pelu.ID");
  EXPECT_EQ(DirectoryEntries(folder.path()), expected);
}

// What the process is waiting in, as /proc shows it: its system call's number, or -1.
long WaitingIn(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  syscall >> number;
  return number;
}

bool WaitsForInput(pid_t pid) {
  long number = WaitingIn(pid);
#ifdef SYS_poll
  if (number == SYS_poll) {
    return true;
  }
#endif
  return number == SYS_ppoll;
}

TEST_F(IdLimitsE2e, NonBlockingStandardInputIsWaitedOn) {
  int lines[2];
  ASSERT_EQ(pipe2(lines, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(lines[0], F_SETFL, O_NONBLOCK), 0);  // as a parent may leave it
  pid_t pid = fork();
  if (pid == 0) {
    dup2(lines[0], STDIN_FILENO);
    if (chdir(WorkDir().c_str()) != 0) {
      _exit(126);
    }
    execl(PELU_ID_BINARY, PELU_ID_BINARY, "--from", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(lines[0]);
  int status = 0;
  // Nothing to read yet: the program must wait for it rather than fail.
  bool waiting = false;
  while (!waiting && waitpid(pid, &status, WNOHANG) == 0) {
    waiting = WaitsForInput(pid);
    if (!waiting) {
      usleep(1000);  // a look at /proc, not a wait for the result
    }
  }
  ASSERT_TRUE(waiting) << "ended at once with " << WEXITSTATUS(status);
  ASSERT_EQ(write(lines[1], Input.data(), Input.size()), static_cast<ssize_t>(Input.size()));
  close(lines[1]);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), exit_code::Done);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), NewContent);
}

}  // namespace
