// The built pelu-id against its own integrity check, in a pseudo-terminal: copies with
// a changed byte end at once with exit code 3 and the one line; the built, installed
// and stripped copies get past the check and show the colour test.
#include <gtest/gtest.h>
#include <link.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/integrity/integrity.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The runs below are in C.UTF-8: the report is the English as written.
const char* const DamagedLine = "pelu-id: The program file is damaged (its checksum is wrong).\r\n";

struct Outcome {
  std::optional<int> exitCode;  // empty when still running when the wait ended
  std::string output;           // all the terminal received
};

// Runs the program in an 80x25 pseudo-terminal until it ends or its output holds
// waitFor; a program still running then is killed.
Outcome RunInTerminal(const fs::path& program, const std::string& waitFor) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Outcome run;
  if (child < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return run;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool closed = false;  // the program has ended or let go of its terminal
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    if (!waitFor.empty() && run.output.find(waitFor) != std::string::npos) {
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd poller{master, POLLIN, 0};
    if (poll(&poller, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
      continue;
    }
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) {
      closed = true;
    } else {
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // A closed terminal comes a moment before the process can be reaped.
  int status = 0;
  pid_t ended = waitpid(child, &status, WNOHANG);
  while (ended == 0 && closed && std::chrono::steady_clock::now() < deadline) {
    usleep(10000);
    ended = waitpid(child, &status, WNOHANG);
  }
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else {
    run.exitCode = 128 + WTERMSIG(status);
  }
  close(master);
  return run;
}

using ElfHeader = ElfW(Ehdr);
using SectionHeader = ElfW(Shdr);
using Symbol = ElfW(Sym);

std::optional<SectionHeader> Section(const std::string& file, const char* name) {
  ElfHeader header{};
  std::memcpy(&header, file.data(), sizeof header);
  SectionHeader names{};
  std::memcpy(&names, file.data() + header.e_shoff + header.e_shstrndx * sizeof(SectionHeader),
              sizeof names);
  for (int i = 0; i < header.e_shnum; ++i) {
    SectionHeader section{};
    std::memcpy(&section, file.data() + header.e_shoff + i * sizeof(SectionHeader), sizeof section);
    if (std::strcmp(file.data() + names.sh_offset + section.sh_name, name) == 0) {
      return section;
    }
  }
  return std::nullopt;
}

// The file offset of a function's code, its first byte or its middle.
enum class Where : std::uint8_t { Start, Middle };
std::size_t FunctionOffset(const std::string& file, const char* namePart, Where where) {
  auto symbols = Section(file, ".symtab");
  auto names = Section(file, ".strtab");
  auto text = Section(file, ".text");
  if (!symbols || !names || !text) {
    ADD_FAILURE() << "no symbol table or code section";
    return 0;
  }
  for (std::size_t at = symbols->sh_offset;
       at + sizeof(Symbol) <= symbols->sh_offset + symbols->sh_size; at += sizeof(Symbol)) {
    Symbol symbol{};
    std::memcpy(&symbol, file.data() + at, sizeof symbol);
    if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_size > 0 &&
        std::strstr(file.data() + names->sh_offset + symbol.st_name, namePart) != nullptr &&
        symbol.st_value >= text->sh_addr && symbol.st_value < text->sh_addr + text->sh_size) {
      return symbol.st_value - text->sh_addr + text->sh_offset +
             (where == Where::Middle ? symbol.st_size / 2 : 0);
    }
  }
  ADD_FAILURE() << "no function " << namePart;
  return 0;
}

// Copies of pelu-id in a directory of the test's own; the cases make them.
class ProgramFile : public ::testing::Test {
 public:
  fs::path Copy(const char* name) {
    fs::path copy = dir.path() / name;
    fs::copy_file(PELU_ID_BINARY, copy);
    return copy;
  }

  fs::path Install(const char* prefix, bool strip) {
    std::string command = std::string("\"") + PELU_CMAKE_COMMAND + "\" --install \"" +
                          PELU_BUILD_DIR + "\" --prefix \"" + (dir.path() / prefix).string() +
                          "\"" + (strip ? " --strip" : "") + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return dir.path() / prefix / "bin" / "pelu-id";
  }

  // A copy with the byte at a function's code changed: flipped, or replaced by byte.
  fs::path Changed(const char* name, const char* function, Where where, char byte = 0) {
    fs::path copy = Copy(name);
    std::string bytes = FileBytes(copy);
    std::size_t at = FunctionOffset(bytes, function, where);
    EXPECT_NE(at, 0U);
    bytes[at] = byte == 0 ? static_cast<char>(bytes[at] ^ 0x01) : byte;
    WriteFileBytes(copy, bytes);
    return copy;
  }

 private:
  TempDirScope dir;
};

// A copy of the program and what is done to it.
struct ProgramCase {
  const char* name;
  fs::path (*make)(ProgramFile& test);
};

std::ostream& operator<<(std::ostream& out, const ProgramCase& c) { return out << c.name; }

class DamagedProgram : public ProgramFile, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(DamagedProgram, EndsWithExitCode3AndOneLine) {
  fs::path program = GetParam().make(*this);
  Outcome run = RunInTerminal(program, "");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, DamagedLine) << "the line and nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Copies, DamagedProgram,
    ::testing::Values(
        // A changed byte in code that runs only after the check.
        ProgramCase{"ChangedCode",
                    [](ProgramFile& test) {
                      return test.Changed("changed-code", "ChooseDisplayScheme", Where::Middle);
                    }},
        // A breakpoint at the start of the code that ends a run normally: a damaged program
        // must end before it.
        ProgramCase{"ChangedExitCode",
                    [](ProgramFile& test) {
                      return test.Changed("changed-exit-code", "EndProgram", Where::Start, '\xCC');
                    }},
        // The stamp put back to zeros: a program that was never stamped.
        ProgramCase{"Unstamped",
                    [](ProgramFile& test) {
                      fs::path unstamped = test.Copy("unstamped");
                      std::string bytes = FileBytes(unstamped);
                      std::string marker;
                      for (int i = 0; i < integrity::MarkerLength; ++i) {
                        marker += static_cast<char>(integrity::ProgramStamp[i]);
                      }
                      std::size_t stamp = bytes.find(marker);
                      EXPECT_NE(stamp, std::string::npos);
                      bytes.replace(stamp + marker.size(), integrity::DigestLength,
                                    std::string(integrity::DigestLength, '\0'));
                      WriteFileBytes(unstamped, bytes);
                      return unstamped;
                    }}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

class IntactProgram : public ProgramFile, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(IntactProgram, GetsPastTheCheck) {
  fs::path program = GetParam().make(*this);
  Outcome run = RunInTerminal(program, "verschiedene");
  EXPECT_EQ(run.exitCode, std::nullopt) << "ended early with output\n" << run.output;
  EXPECT_NE(run.output.find("verschiedene"), std::string::npos) << "no colour test";
  EXPECT_EQ(run.output.find("program file"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, IntactProgram,
    ::testing::Values(
        ProgramCase{"Built", [](ProgramFile&) { return fs::path(PELU_ID_BINARY); }},
        ProgramCase{"Installed",
                    [](ProgramFile& test) { return test.Install("installed", false); }},
        ProgramCase{"InstalledWithStrip",
                    [](ProgramFile& test) {
                      fs::path installed = test.Install("installed-stripped", true);
                      EXPECT_LT(fs::file_size(installed), fs::file_size(PELU_ID_BINARY))
                          << "stripped on install";
                      return installed;
                    }},
        ProgramCase{"Stripped",
                    [](ProgramFile& test) {
                      fs::path stripped = test.Copy("stripped");
                      EXPECT_EQ(std::system((std::string("\"") + PELU_STRIP + "\" \"" +
                                             stripped.string() + "\"")
                                                .c_str()),
                                0);
                      EXPECT_LT(fs::file_size(stripped), fs::file_size(PELU_ID_BINARY));
                      return stripped;
                    }}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// The loader that the program names in its PT_INTERP header.
std::string Interpreter(const std::string& file) {
  ElfHeader header{};
  std::memcpy(&header, file.data(), sizeof header);
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    std::memcpy(&segment, file.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_INTERP) {
      return {file.data() + segment.p_offset};  // ends in its NUL
    }
  }
  return "";
}

// The exit code and what the command printed, its errors with it.
std::pair<int, std::string> Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[256];
  for (std::size_t got = 0; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Started as "ld.so pelu-id", /proc/self/exe is the loader: the check must find the
// program's own file, and still tell a damaged one.
TEST_F(ProgramFile, StartedThroughTheLoaderItChecksItsOwnFile) {
  const std::string loader = Interpreter(FileBytes(PELU_ID_BINARY));
  if (loader.empty() || !fs::exists(loader)) {
    GTEST_SKIP() << "a static program, or no loader at " << loader;
  }
  auto [intactCode, intactOutput] =
      Output("LC_ALL=C '" + loader + "' '" + std::string(PELU_ID_BINARY) + "' --version");
  EXPECT_EQ(intactCode, 0) << intactOutput;
  EXPECT_EQ(intactOutput.find("program file"), std::string::npos) << intactOutput;
  fs::path damaged = Changed("damaged", "ChooseDisplayScheme", Where::Middle);
  auto [damagedCode, damagedOutput] =
      Output("LC_ALL=C '" + loader + "' '" + damaged.string() + "' --version");
  EXPECT_EQ(damagedCode, 3);
  EXPECT_EQ(damagedOutput, "pelu-id: The program file is damaged (its checksum is wrong).\n");
}

}  // namespace
