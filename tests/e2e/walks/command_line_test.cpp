// The command line as an installer script meets it: options in any order, every usage
// error one line and exit code 64 before any terminal is touched.
#include <gtest/gtest.h>

#include <cstdint>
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
constexpr char Hint[] = " (pelu-id --help shows the usage)\n";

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
      {{"--bogus"}, exit_code::Usage, usage + "unknown option: --bogus" + Hint, false},
      {{"INSTALL", "--bogus"}, exit_code::Usage, usage + "unknown option: --bogus" + Hint, false},
      {{"--HELP"}, exit_code::Usage, usage + "unknown option: --HELP" + Hint, false},
      {{"--overwrite", "--from"},
       exit_code::Usage,
       usage + "option needs a value: --from" + Hint,
       false},
      {{"--from", "--overwrite"},
       exit_code::Usage,
       usage + "option needs a value: --from" + Hint,
       false},
      {{"--from", Lines, "--force"},
       exit_code::Usage,
       usage + "unknown option: --force" + Hint,
       false},
      {{"--overwrite"},
       exit_code::Usage,
       usage + "--overwrite goes only with --from" + Hint,
       false},
      {{"--overwrite", "INSTALL"},
       exit_code::Usage,
       usage + "--overwrite goes only with --from" + Hint,
       false},
      {{"--print", "--from", Lines},
       exit_code::Usage,
       usage +
           "--from, --print, --check and --edit exclude one another, but for --from with --edit" +
           Hint,
       false},
      {{"--edit", "--check"},
       exit_code::Usage,
       usage +
           "--from, --print, --check and --edit exclude one another, but for --from with --edit" +
           Hint,
       false},
      {{"--status-fd", "x"},
       exit_code::Usage,
       usage + "--status-fd expects a descriptor number: x" + Hint,
       false},
      {{"--status-fd", "999", "--check"},
       exit_code::Usage,
       usage + "--status-fd 999: the descriptor is not open for writing" + Hint,
       false},
      {{"--directory"},
       exit_code::Usage,
       usage + "option needs a value: --directory" + Hint,
       false},
      {{"--check=yes"},
       exit_code::Usage,
       usage + "option takes no value: --check=yes" + Hint,
       false},
      {{"--from", "a", "--from=b"},
       exit_code::Usage,
       usage + "option given twice: --from=b" + Hint,
       false},
      // One dash and more is an option too; -h is --help.
      {{"-x"}, exit_code::Usage, usage + "unknown option: -x" + Hint, false},
      {{"-help"}, exit_code::Usage, usage + "unknown option: -help" + Hint, false},
      {{"INSTALL", "-m"}, exit_code::Usage, usage + "unknown option: -m" + Hint, false},
      {{"--from", Lines, "--edit", "--overwrite"},
       exit_code::Usage,
       usage + "--overwrite does not go with --edit: the form asks" + Hint,
       false},
      {{"-h"}, exit_code::Done, "", false},
      {{"/MONO", "-h"}, exit_code::Done, "", false},
      // The parameter as the program reads it: these open the form, which needs a terminal.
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

// The program's own lines follow the locale, LC_MESSAGES and LANGUAGE as GNU gettext reads
// them, also where standard error is a file; German keeps its umlauts only where LC_CTYPE
// takes UTF-8. The exit code is the same in every locale.
TEST_F(CommandLineE2e, ReportsAreInTheLocalesLanguageAndScript) {
  enum class Language : std::uint8_t { English, German, GermanAscii };
  struct Locale {
    std::string name;
    std::vector<std::string> environment;
    Language language;
  };
  const std::string localePath = std::string("LOCPATH=") + PELU_TEST_LOCPATH;
  const Locale locales[] = {
      {"C.UTF-8", {}, Language::English},
      {"C", {}, Language::English},
      {"", {}, Language::English},
      {"de_DE.UTF-8", {localePath}, Language::German},
      {"de_DE.ISO-8859-1", {localePath}, Language::GermanAscii},
      {"C.UTF-8", {"LANGUAGE=de_AT:en"}, Language::German},
      {"de_DE.UTF-8", {localePath, "LANGUAGE=en:de"}, Language::English},
      // In the C locale LANGUAGE does not count.
      {"C", {"LANGUAGE=de"}, Language::English},
  };
  struct Report {
    std::vector<std::string> arguments;
    int code;
    std::string english, german, germanAscii;  // the start of standard error
  };
  const Report reports[] = {
      {{"-x"},
       exit_code::Usage,
       "pelu-id: unknown option: -x (pelu-id --help shows the usage)\n",
       "pelu-id: unbekannte Option: -x (pelu-id --help zeigt den Aufruf)\n",
       "pelu-id: unbekannte Option: -x (pelu-id --help zeigt den Aufruf)\n"},
      {{"--bogus", "INSTALL"},
       exit_code::Usage,
       "pelu-id: unknown option: --bogus (pelu-id --help shows the usage)\n",
       "pelu-id: unbekannte Option: --bogus (pelu-id --help zeigt den Aufruf)\n",
       "pelu-id: unbekannte Option: --bogus (pelu-id --help zeigt den Aufruf)\n"},
      {{"--check", "--print"},
       exit_code::Usage,
       "pelu-id: --from, --print, --check and --edit exclude one another, but for --from with "
       "--edit (pelu-id --help shows the usage)\n",
       "pelu-id: --from, --print, --check und --edit schlie\xC3\x9F"
       "en einander aus, bis auf --from mit --edit (pelu-id --help zeigt den Aufruf)\n",
       "pelu-id: --from, --print, --check und --edit schliessen einander aus, bis auf --from "
       "mit --edit (pelu-id --help zeigt den Aufruf)\n"},
      // The system's text follows, in the same locale.
      {{"--from", "missing.txt"},
       exit_code::BadInput,
       "pelu-id: missing.txt:1:1: cannot be read: ",
       "pelu-id: missing.txt:1:1: nicht lesbar: ",
       "pelu-id: missing.txt:1:1: nicht lesbar: "},
      {{"INSTALL"},
       exit_code::NoTerminal,
       "pelu-id: No controlling terminal (/dev/tty) is available.\n",
       "pelu-id: Kein steuerndes Terminal (/dev/tty) verf\xC3\xBC"
       "gbar.\n",
       "pelu-id: Kein steuerndes Terminal (/dev/tty) verfuegbar.\n"},
  };
  for (const Locale& locale : locales) {
    for (const Report& report : reports) {
      SCOPED_TRACE(locale.name + " " +
                   (locale.environment.empty() ? "" : locale.environment.back()) + " " +
                   Joined(report.arguments));
      e2e::SessionOptions options = Options(report.arguments);
      options.locale = locale.name;
      options.environment = locale.environment;
      const e2e::PlainRun run = e2e::RunWithoutTerminal(options);
      EXPECT_EQ(run.status.code, report.code);
      const std::string& start = locale.language == Language::English  ? report.english
                                 : locale.language == Language::German ? report.german
                                                                       : report.germanAscii;
      EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    // -h answers in the same language, on standard output.
    e2e::SessionOptions options = Options({"-h"});
    options.locale = locale.name;
    options.environment = locale.environment;
    const e2e::PlainRun help = e2e::RunWithoutTerminal(options);
    EXPECT_EQ(help.status.code, exit_code::Done);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(
                  locale.language == Language::English ? "Usage: pelu-id " : "Aufruf: pelu-id ", 0),
              0U)
        << help.out;
  }
}

}  // namespace
