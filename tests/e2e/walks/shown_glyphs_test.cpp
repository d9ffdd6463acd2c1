// What is shown is what will be written: in a locale that cannot name a glyph, a terminal
// that takes UTF-8 gets it in UTF-8, and one that does not a stand-in that no field takes.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "support/temp_dir.h"

namespace {

using e2e::PtySession;

class ShownGlyphsE2e : public E2eTest {
 protected:
  // The C locale, as over ssh without LANG, on a terminal that does or does not take UTF-8.
  PtySession& StartInTheCLocale(bool utf8Terminal) {
    e2e::SessionOptions options = Options({"INSTALL"});
    options.locale = "C";
    options.utf8Terminal = utf8Terminal;
    return Start(options);
  }
};

// Typed as UTF-8, shown as typed in the field and under the confirmation, and stored.
TEST_F(ShownGlyphsE2e, TheCLocaleTypingUtf8ShowsAndStoresIt) {
  PtySession& s = StartInTheCLocale(true);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type(
      "stra\xC3\x9F"
      "e m\xC3\xBCller");
  ASSERT_TRUE(s.WaitForText(30, 18, "STRAßE MÜLLER")) << s.Dump();
  s.Type("\r\r\r\r");
  ASSERT_TRUE(e2e::WaitForConfirmation(s));
  EXPECT_EQ(s.Text(30, 18, 13), "STRAßE MÜLLER") << s.Dump();
  s.Type("\r");  // JA
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), e2e::Line("STRA\xE1"
                                                        "E M\x9ALLER") +
                                                  e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

// Nothing typed but ASCII: the terminal's answer to the probe alone brings UTF-8, and the
// box reads "Überschreiben" in the same glyphs as its frame.
TEST_F(ShownGlyphsE2e, TheProbeAloneFindsAUtf8Terminal) {
  WriteFileBytes(WorkDir() / "pelu.ID", e2e::OldContent);
  PtySession& s = StartInTheCLocale(true);
  e2e::GoTo(s, e2e::KeyWait::OverwriteQuestion);
  ASSERT_TRUE(s.WaitForScreenText("Überschreiben oder Abbruch?")) << s.Dump();
  EXPECT_EQ(s.Output().find("\x1b(0"), s.Output().rfind("\x1b(0"))
      << "line drawing after the switch to UTF-8";
}

// A terminal that takes no UTF-8 answers that the character took two cells: the form
// keeps the locale's glyphs, and Ü, ß stand in as u, s, which no field takes.
TEST_F(ShownGlyphsE2e, WithoutUtf8TheStandInsAreNoCharacterAFieldTakes) {
  WriteFileBytes(WorkDir() / "pelu.ID", e2e::OldContent);
  PtySession& s = StartInTheCLocale(false);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type(
      "stra\xDF"
      "e m\xFCller");  // ISO-8859-1, as such a terminal sends it
  ASSERT_TRUE(s.WaitForText(30, 18, "STRAsE MuLLER")) << s.Dump();
  s.Type("\r\r\r\r");
  ASSERT_TRUE(e2e::WaitForConfirmation(s));
  s.Type("\r");
  ASSERT_TRUE(s.WaitForScreenText("uberschreiben oder Abbruch?")) << s.Dump();
  EXPECT_EQ(s.Output().find('\xC3'), s.Output().find("\xC3\xA9")) << "UTF-8 only in the probe";
}

}  // namespace
