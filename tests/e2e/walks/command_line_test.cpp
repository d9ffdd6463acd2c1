// The command line as an installer script meets it: options in any order, every usage
// error one line and exit code 64 before any terminal is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char Lines[] = "lines.txt";
constexpr char Hint[] = " (pelu-id --help zeigt den Aufruf)\n";

struct Form {
  std::vector<std::string> arguments;
  int code;
  std::string err;  // standard error, whole; "*" for anything of one line
  bool writes;      // pelu.ID is there afterwards
};

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += "[" + argument + "] ";
  }
  return text;
}

class CommandLineE2e : public E2eTest {
 protected:
  void SetUp() override { WriteFileBytes(WorkDir() / Lines, "a\nb\nc\nd\n"); }

  // TERM set and the terminal there: a form that opened would show in its output.
  void ExpectNoTerminalOpened(const Form& form) {
    e2e::PtySession& session = Start(form.arguments);
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Exit().code, form.code);
    EXPECT_EQ(session.Output().find('\x1B'), std::string::npos)
        << "a control sequence was sent: " << session.Output();
    EXPECT_TRUE(e2e::SameModes(session.InitialModes(), session.Modes()));
    fs::remove(WorkDir() / "pelu.ID");
  }
};

TEST_F(CommandLineE2e, EveryFormEndsAsItShouldWithoutATerminal) {
  const std::string usage = std::string("pelu-id: ");
  const std::vector<Form> forms = {
      {{"--bogus"}, exit_code::Usage, usage + "unbekannte Option: --bogus" + Hint, false},
      {{"INSTALL", "--bogus"},
       exit_code::Usage,
       usage + "unbekannte Option: --bogus" + Hint,
       false},
      {{"--HELP"}, exit_code::Usage, usage + "unbekannte Option: --HELP" + Hint, false},
      {{"--overwrite", "--from"},
       exit_code::Usage,
       usage + "Option ohne Wert: --from" + Hint,
       false},
      {{"--from", "--overwrite"},
       exit_code::Usage,
       usage + "Option ohne Wert: --from" + Hint,
       false},
      {{"--from", Lines, "--force"},
       exit_code::Usage,
       usage + "unbekannte Option: --force" + Hint,
       false},
      {{"--overwrite"}, exit_code::Usage, usage + "--overwrite gilt nur mit --from" + Hint, false},
      {{"--overwrite", "INSTALL"},
       exit_code::Usage,
       usage + "--overwrite gilt nur mit --from" + Hint,
       false},
      {{"--print", "--from", Lines},
       exit_code::Usage,
       usage +
           "--from, --print, --check und --edit schließen einander aus, bis auf --from mit --edit" +
           Hint,
       false},
      {{"--edit", "--check"},
       exit_code::Usage,
       usage +
           "--from, --print, --check und --edit schließen einander aus, bis auf --from mit --edit" +
           Hint,
       false},
      {{"--status-fd", "x"},
       exit_code::Usage,
       usage + "--status-fd erwartet eine Deskriptornummer: x" + Hint,
       false},
      {{"--status-fd", "999", "--check"},
       exit_code::Usage,
       usage + "--status-fd 999: der Deskriptor ist nicht offen" + Hint,
       false},
      {{"--directory"}, exit_code::Usage, usage + "Option ohne Wert: --directory" + Hint, false},
      {{"--check=yes"}, exit_code::Usage, usage + "Option ohne Wert: --check=yes" + Hint, false},
      {{"--from", "a", "--from=b"},
       exit_code::Usage,
       usage + "Option doppelt angegeben: --from=b" + Hint,
       false},
      // One dash and more is an option too; -h is --help.
      {{"-x"}, exit_code::Usage, usage + "unbekannte Option: -x" + Hint, false},
      {{"-help"}, exit_code::Usage, usage + "unbekannte Option: -help" + Hint, false},
      {{"INSTALL", "-m"}, exit_code::Usage, usage + "unbekannte Option: -m" + Hint, false},
      {{"--from", Lines, "--edit", "--overwrite"},
       exit_code::Usage,
       usage + "--overwrite gilt nicht mit --edit: das Formular fragt" + Hint,
       false},
      {{"-h"}, exit_code::Done, "", false},
      {{"/MONO", "-h"}, exit_code::Done, "", false},
      // The parameter as the design reads it: these open the form, which needs a terminal.
      {{"-"}, exit_code::NoTerminal, "*", false},
      {{"help"}, exit_code::NoTerminal, "*", false},
      {{"--", "-h"}, exit_code::NoTerminal, "*", false},
      // What is no usage error: options in any order, further operands ignored.
      {{"--overwrite", "--from", Lines}, exit_code::Done, "", true},
      {{"--from=" + std::string(Lines), "--overwrite"}, exit_code::Done, "", true},
      {{"INSTALL", "--from", Lines}, exit_code::Done, "", true},
      {{"--from", Lines, "--overwrite", "x"}, exit_code::Done, "", true},
      {{"--from", Lines, "--", "--bogus"}, exit_code::Done, "", true},
      {{"--help", "--from", Lines}, exit_code::Done, "", false},
      {{"--check"}, exit_code::BadInput, "*", false},
      {{"--", "--from", Lines}, exit_code::NoTerminal, "*", false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(Joined(form.arguments));
    e2e::SessionOptions options = Options(form.arguments);
    e2e::PlainRun run = e2e::RunWithoutTerminal(options);
    EXPECT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.code, form.code) << run.err;
    if (form.err == "*") {
      EXPECT_EQ(run.err.rfind("pelu-id: ", 0), 0U) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    } else {
      EXPECT_EQ(run.err, form.err);
    }
    if (form.code == exit_code::Usage) {
      EXPECT_EQ(run.out, "");
    }
    if (form.code == exit_code::Done && form.arguments.back() == "-h") {
      EXPECT_EQ(run.out.rfind("Usage: pelu-id ", 0), 0U) << run.out;
    }
    EXPECT_EQ(fs::exists(WorkDir() / "pelu.ID"), form.writes);
    fs::remove(WorkDir() / "pelu.ID");
    if (form.code != exit_code::NoTerminal) {
      ExpectNoTerminalOpened(form);
    }
  }
}

// The script of the reports follows the locale, also where standard error is a file.
TEST_F(CommandLineE2e, ReportsAreInTheLocalesScript) {
  struct Case {
    std::string locale;
    std::string line;
  };
  const Case cases[] = {
      {"C.UTF-8",
       "pelu-id: --from, --print, --check und --edit schließen einander aus, bis auf --from mit "
       "--edit"},
      {"C",
       "pelu-id: --from, --print, --check und --edit schliessen einander aus, bis auf --from mit "
       "--edit"},
      {"",
       "pelu-id: --from, --print, --check und --edit schliessen einander aus, bis auf --from mit "
       "--edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    e2e::SessionOptions options = Options({"--check", "--print"});
    options.locale = c.locale;
    e2e::PlainRun run = e2e::RunWithoutTerminal(options);
    EXPECT_EQ(run.status.code, exit_code::Usage);
    EXPECT_EQ(run.err, c.line + Hint);
  }
}

}  // namespace
