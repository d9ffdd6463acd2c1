// The program's fixed texts are German and stay so in every locale, whatever language the
// program's own lines take: the colour test, the form, its boxes, the size notice and the
// write error's report, on the screen and on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::PtySession;

struct Locale {
  std::string name;
  std::vector<std::string> environment;
};

const std::string LocalePath = std::string("LOCPATH=") + PELU_TEST_LOCPATH;
const Locale Locales[] = {
    {"C.UTF-8", {}},
    {"C", {}},
    {"de_DE.UTF-8", {LocalePath}},
    {"de_DE.ISO-8859-1", {LocalePath}},
    {"C.UTF-8", {"LANGUAGE=de"}},
};

const char WriteError[] = "DOS-Fehler #103 beim Schreiben aufgetreten!";

class FixedTextsE2e : public E2eTest {
 protected:
  // pelu.ID there and read-only, which fails the write with 103 for root too.
  void SetUp() override {
    const fs::path id = WorkDir() / "pelu.ID";
    WriteFileBytes(id, e2e::OldContent);
    fs::permissions(id, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    WriteFileBytes(WorkDir() / "lines.txt", "a\nb\nc\nd\n");
  }

  e2e::SessionOptions In(const Locale& locale, std::vector<std::string> arguments) const {
    e2e::SessionOptions options = Options(std::move(arguments));
    options.locale = locale.name;
    options.environment = locale.environment;
    // The same glyphs in every locale: the program finds the UTF-8 terminal by its probe.
    options.utf8Terminal = true;
    return options;
  }
};

bool Contains(const PtySession& s, const std::vector<std::string>& texts, std::string& missing) {
  for (const std::string& text : texts) {
    if (!s.ScreenContains(text)) {
      missing = text;
      return false;
    }
  }
  return true;
}

TEST_F(FixedTextsE2e, ScreenAndReportAreTheSameInEveryLocale) {
  for (const Locale& locale : Locales) {
    SCOPED_TRACE(locale.name + (locale.environment.empty() ? "" : " " + locale.environment.back()));
    e2e::SessionOptions options = In(locale, {});
    options.columns = 60;
    options.rows = 20;
    PtySession& s = Start(options);
    std::string missing;
    ASSERT_TRUE(s.WaitForScreenText("vergroessern."));
    EXPECT_TRUE(Contains(s, {"Bitte das Terminal", "auf mindestens", "80x24 Zeichen"}, missing))
        << missing << "\n"
        << s.Dump();
    s.Resize(25, 80);
    ASSERT_TRUE(e2e::WaitForColorQuestion(s));
    EXPECT_EQ(s.Text(13, 10, 53), "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)");
    s.Type("J");
    ASSERT_TRUE(e2e::WaitForEditor(s, 1));
    EXPECT_TRUE(Contains(
        s,
        {"ID-File Eingabe", "Bitte  geben Sie hier den Text ein, den Sie auf Ihrem Blatt",
         "mit der Lizenznummer finden.", "Achten Sie bitte auf die EXAKTE Eingabe!", "4. Zeile:"},
        missing))
        << missing << "\n"
        << s.Dump();
    ASSERT_NO_FATAL_FAILURE(e2e::KeepLines(s));
    EXPECT_TRUE(Contains(s, {"Stimmt diese Eingabe?", "JA", "NEIN"}, missing)) << missing;
    s.Press(Key::Enter);  // JA
    ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
    EXPECT_TRUE(Contains(s,
                         {"Das File PELu.ID existiert", "bereits!",
                          "\xC3\x9C"
                          "berschreiben oder Abbruch?",
                          "Schreiben", "ABBRUCH"},
                         missing))
        << missing << "\n"
        << s.Dump();
    s.Press(Key::Enter);  // Schreiben
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.Exit().code, exit_code::WriteError);
    EXPECT_TRUE(e2e::PlainRow(s, 1, WriteError));

    // The unattended mode's report on standard error.
    const e2e::PlainRun run =
        e2e::RunWithoutTerminal(In(locale, {"--from", "lines.txt", "--overwrite"}));
    EXPECT_EQ(run.status.code, exit_code::WriteError);
    EXPECT_EQ(run.err, std::string("pelu-id: ") + WriteError + "\n");
  }
}

}  // namespace
