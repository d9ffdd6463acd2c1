// Keys as people press them, on terminals that another program left in some keyboard
// mode: in libvterm, and in real tmux with extended keys always on. Pauses by time are
// the point where they appear: what the decoder makes of a key depends on the gap before
// it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/multiplexers.h"
#include "e2e/harness/mux_session.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

using e2e::MuxSession;
using e2e::PtySession;
using namespace std::chrono_literals;

constexpr int FieldColumn = 30;
constexpr int FirstFieldRow = 18;
constexpr auto PauseAfterEsc = 200ms;  // between 0.1 and 0.5 s, as people pause
constexpr auto KeyInterval = 150ms;    // a person typing

void Pause(PtySession& s, std::chrono::milliseconds period) { s.ReadFor(period); }
void Pause(MuxSession& /*s*/, std::chrono::milliseconds period) {
  std::this_thread::sleep_for(period);
}

template <typename Session>
::testing::AssertionResult FieldShows(Session& s, int line, const std::string& text) {
  return s.WaitForText(FieldColumn, FirstFieldRow + line - 1, text + " ");
}

template <typename Session>
::testing::AssertionResult WaitForForm(Session& s) {
  return s.WaitForText(20, 21, "4. Zeile:");
}

template <typename Session>
::testing::AssertionResult WaitForQuestion(Session& s) {
  return s.WaitForText(13, 10, "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)");
}

// The lines from where the cursor is, then JA in the confirmation box.
template <typename Session>
void FinishForm(Session& s, int enters) {
  for (int i = 0; i < enters; ++i) {
    s.Type("\r");
  }
  ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
  s.Type("\r");
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
}

// Esc, a pause, then a name and Enter at a person's pace: every letter is typed, also
// those that would open a string or a sequence right after ESC, and Enter moves on.
template <typename Session>
void EscPauseThenTyping(Session& s, const std::string& first) {
  ASSERT_TRUE(WaitForForm(s));
  s.Type("\033");
  Pause(s, PauseAfterEsc);
  for (char key : first + "ETER\r") {
    s.Type(std::string(1, key));
    Pause(s, KeyInterval);
  }
  s.Type("x");
  ASSERT_TRUE(FieldShows(s, 2, "X"));
  ASSERT_TRUE(FieldShows(s, 1, first + "ETER"));
}

// Alt with a letter, as one write, is nothing, as on the PC.
template <typename Session>
void AltLetterIsNothing(Session& s) {
  ASSERT_TRUE(WaitForForm(s));
  s.Type("a");
  s.Type("\033x");
  s.Type("b");
  ASSERT_TRUE(FieldShows(s, 1, "AB"));
}

// Clicks as X10 reports, from a terminal whose mouse reporting a crashed program left on:
// a click on the colour test's N or J is no answer, a click in the form types nothing.
template <typename Session>
void ClicksAnswerAndTypeNothing(Session& s) {
  ASSERT_TRUE(WaitForQuestion(s));
  s.Type("\033[M n!");  // column 78: 'n'
  s.Type("\033[M j!");  // column 74: 'j'
  s.Type("\033[M#j!");  // its release
  ASSERT_TRUE(s.WaitUntilIdle());
  ASSERT_TRUE(WaitForQuestion(s));
  s.Type("j");
  ASSERT_TRUE(WaitForForm(s));
  s.Type("a");
  s.Type("\033[M !!");
  s.Type(
      "b\033[M \xc4\x80\xc3\xbf"
      "c");  // UTF-8 coordinates (mode 1005)
  ASSERT_TRUE(FieldShows(s, 1, "ABC"));
}

// Enter and Backspace in kitty's CSI u forms and xterm's modifyOtherKeys form.
template <typename Session>
void EnterAndBackspaceInProtocolForms(Session& s) {
  ASSERT_TRUE(WaitForForm(s));
  s.Type("abc\033[127u\033[127;1:3u");  // Backspace, and its release
  ASSERT_TRUE(FieldShows(s, 1, "AB"));
  s.Type("\033[13u");
  s.Type("x\033[27;5;127~y\033[27;2;13~z");
  ASSERT_TRUE(FieldShows(s, 3, "Z"));
  ASSERT_TRUE(FieldShows(s, 2, "Y"));
}

// Cursor and editing keys with Ctrl or Alt have codes of their own, which neither the line
// nor the box acts on: nothing moves, nothing is typed or deleted, and the box keeps JA.
template <typename Session>
void ModifiedKeysDoNothing(Session& s) {
  const char* const modified[] = {
      "\033[1;5D",      // Ctrl-Left, xterm
      "\033Od",         // and rxvt
      "\033[57417;5u",  // and kitty's keypad
      "\033[1;3D",      // Alt-Left
      "\033\033[D",     // and rxvt's
      "\033[1;5H",      // Ctrl-Home
      "\033[3;5~",      // Ctrl-Delete
      "\033[1;3C",      // Alt-Right
      "\033\x7f",       // Alt-Backspace
      "\033[127;3u",    // and kitty's
  };
  ASSERT_TRUE(WaitForForm(s));
  s.Type("abc");
  s.Type("\033[D");  // on the C
  ASSERT_TRUE(FieldShows(s, 1, "ABC"));
  for (const char* key : modified) {
    s.Type(key);
  }
  s.Type("x");  // overwrites the C: the cursor stayed on it
  ASSERT_TRUE(FieldShows(s, 1, "ABX"));
  s.Type("\r\r\r\r");
  ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
  for (const char* key : modified) {
    s.Type(key);
  }
  s.Type("\r");  // JA
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
}

// The places where Ctrl-C is read: the colour test, a line, the confirmation box.
enum class Place { ColorTest, Line, Box };

template <typename Session>
void CtrlCEnds(Session& s, Place place, const std::function<void(Session&)>& pressCtrlC) {
  if (place == Place::ColorTest) {
    ASSERT_TRUE(WaitForQuestion(s));
  } else {
    ASSERT_TRUE(WaitForForm(s));
    s.Type("ab");
    if (place == Place::Box) {
      s.Type("\r\r\r\r");
      ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
    } else {
      ASSERT_TRUE(FieldShows(s, 1, "AB"));
    }
  }
  pressCtrlC(s);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 255);
}

// A decomposed paste (NFD, as macOS gives it) stores the umlaut.
template <typename Session>
void DecomposedPaste(Session& s) {
  ASSERT_TRUE(WaitForForm(s));
  s.Type("\033[200~mu\xcc\x88ller\033[201~");
  ASSERT_TRUE(FieldShows(s, 1, "M\xc3\x9cLLER"));
  FinishForm(s, 4);
}

// UTF-8 typed in an ISO-8859-1 locale, the common misconfiguration: ß is ß, and Enter
// comes at once.
template <typename Session>
void Utf8InLatin1Locale(Session& s) {
  ASSERT_TRUE(WaitForForm(s));
  s.Type("gro\xc3\x9f\r");
  s.Type("\xc3\xa4\xc3\xb6\xc3\xbc");
  ASSERT_TRUE(s.WaitUntilIdle());
  FinishForm(s, 3);
}

const std::string StoredGross =
    e2e::Line("GRO\xE1") + e2e::Line("\x8E\x99\x9A") + e2e::Line("") + e2e::Line("");
const std::string Latin1Locale = "de_DE.ISO-8859-1";
const std::string LocalePath = std::string("LOCPATH=") + PELU_TEST_LOCPATH;

// In libvterm.
class KeyboardModesE2e : public E2eTest {
 protected:
  PtySession& Form() { return Start({"INSTALL"}); }
};

TEST_F(KeyboardModesE2e, EscPauseThenTypingLosesNoKey) {
  for (const char* first : {"P", "]", "_", "^", "X", "[", "O"}) {
    SCOPED_TRACE(first);
    TempDirScope dir;
    e2e::SessionOptions options = Options({"INSTALL"});
    options.workingDirectory = dir.path().string();
    PtySession session(options);
    EscPauseThenTyping(session, first);
  }
}

TEST_F(KeyboardModesE2e, AltLetterIsNothing) { AltLetterIsNothing(Form()); }

TEST_F(KeyboardModesE2e, ClicksAnswerAndTypeNothing) {
  PtySession& s = Start();
  ClicksAnswerAndTypeNothing(s);
  FinishForm(s, 4);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("ABC") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

TEST_F(KeyboardModesE2e, ModifiedCursorKeysMoveNothingAndTypeNothing) {
  ModifiedKeysDoNothing(Form());
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("ABX") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

TEST_F(KeyboardModesE2e, EnterAndBackspaceInProtocolForms) {
  EnterAndBackspaceInProtocolForms(Form());
}

TEST_F(KeyboardModesE2e, CtrlCInEveryFormEndsWith255) {
  for (Place place : {Place::ColorTest, Place::Line, Place::Box}) {
    for (const char* ctrlC : {"\033[99;5u", "\033[27;5;99~", "\033[99;5:1u"}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(place)) + " " + (ctrlC + 1));
      TempDirScope dir;
      e2e::SessionOptions options =
          Options(place == Place::ColorTest ? std::vector<std::string>{}
                                            : std::vector<std::string>{"INSTALL"});
      options.workingDirectory = dir.path().string();
      PtySession session(options);
      CtrlCEnds<PtySession>(session, place, [ctrlC](PtySession& s) { s.Type(ctrlC); });
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "pelu.ID"));
    }
  }
}

TEST_F(KeyboardModesE2e, DecomposedPasteStoresTheUmlaut) {
  DecomposedPaste(Form());
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("M\x9ALLER") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

TEST_F(KeyboardModesE2e, Utf8InLatin1LocaleIsUtf8) {
  e2e::SessionOptions options = Options({"INSTALL"});
  options.locale = Latin1Locale;
  options.environment.push_back(LocalePath);
  Utf8InLatin1Locale(Start(options));
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), StoredGross);
}

// In tmux, which encodes keys with modifiers in the extended forms whatever the program
// asks for.
class TmuxKeyboardModesE2e : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (std::string missing = e2e::MissingMultiplexer(e2e::Multiplexer::Tmux); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  [[nodiscard]] e2e::MuxOptions Options(std::vector<std::string> arguments = {"INSTALL"}) const {
    return {.multiplexer = e2e::Multiplexer::Tmux,
            .term = "tmux-256color",
            .arguments = std::move(arguments),
            .workingDirectory = WorkDir().string(),
            .extendedKeys = true};
  }
};

TEST_F(TmuxKeyboardModesE2e, EscPauseThenTypingLosesNoKey) {
  MuxSession s(Options());
  EscPauseThenTyping(s, "P");
}

TEST_F(TmuxKeyboardModesE2e, AltLetterIsNothing) {
  MuxSession s(Options());
  AltLetterIsNothing(s);
  s.PressKeys({"M-x", "c", "M-C-y", "d"});  // as tmux encodes them
  ASSERT_TRUE(FieldShows(s, 1, "ABCD"));
}

TEST_F(TmuxKeyboardModesE2e, ClicksAnswerAndTypeNothing) {
  MuxSession s(Options({}));
  ClicksAnswerAndTypeNothing(s);
}

TEST_F(TmuxKeyboardModesE2e, EnterAndBackspaceInProtocolForms) {
  MuxSession s(Options());
  EnterAndBackspaceInProtocolForms(s);
}

TEST_F(TmuxKeyboardModesE2e, CtrlCInEveryFormEndsWith255) {
  for (Place place : {Place::ColorTest, Place::Line, Place::Box}) {
    // The last: C-c as tmux itself encodes it, extended keys on.
    for (const char* ctrlC : {"\033[99;5u", "\033[27;5;99~", ""}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(place)) + " " +
                   (*ctrlC == 0 ? "C-c" : ctrlC + 1));
      TempDirScope dir;
      e2e::MuxOptions options =
          Options(place == Place::ColorTest ? std::vector<std::string>{}
                                            : std::vector<std::string>{"INSTALL"});
      options.workingDirectory = dir.path().string();
      MuxSession session(options);
      CtrlCEnds<MuxSession>(session, place, [ctrlC](MuxSession& s) {
        if (*ctrlC == '\0') {
          s.PressKeys({"C-c"});
        } else {
          s.Type(ctrlC);
        }
      });
    }
  }
}

TEST_F(TmuxKeyboardModesE2e, DecomposedPasteStoresTheUmlaut) {
  MuxSession s(Options());
  DecomposedPaste(s);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("M\x9ALLER") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

TEST_F(TmuxKeyboardModesE2e, Utf8InLatin1LocaleIsUtf8) {
  e2e::MuxOptions options = Options();
  options.locale = Latin1Locale;
  options.environment.push_back(LocalePath);
  MuxSession s(options);
  Utf8InLatin1Locale(s);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), StoredGross);
}

}  // namespace
