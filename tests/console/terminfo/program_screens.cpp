#include "console/terminfo/program_screens.h"

#include "app/form/display_selection.h"
#include "app/form/id_form.h"
#include "console/console.h"
#include "console/terminal.h"
#include "support/changed_rows.h"
#include "support/console_fixture.h"
#include "support/id_folder.h"
#include "support/temp_dir.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

namespace {

// Shows are kept, one key per wait; no key is ever waiting, so that every change is
// shown on its own.
class RecordingTerminal final : public console::Terminal {
 public:
  struct ScriptEnded {};

  RecordingTerminal(bool colors, const std::vector<KeyCode>& keys) : colors_(colors), keys_(keys) {}

  [[nodiscard]] bool HasColors() const override { return colors_; }
  void Show(const console::Screen& screen, console::RowMarks changed, int cursorColumn,
            int cursorRow, bool brightBackground) override {
    if (!shows.empty()) {
      EXPECT_EQ(RowsThatDiffer(shows.back().screen, screen) & ~changed, 0U)
          << "rows changed without their marks";
    }
    shows.push_back(ShownScreen{screen, cursorColumn, cursorRow, brightBackground, changed});
  }
  void Beep() override {}
  console::KeyEvent ReadKey() override {
    if (next_ == keys_.size()) {
      throw ScriptEnded{};
    }
    KeyCode key = keys_[next_++];
    if (key >= ExtendedKeyBase) {
      return {console::KeyEvent::Kind::Extended, static_cast<std::uint8_t>(key - ExtendedKeyBase)};
    }
    return {console::KeyEvent::Kind::Character, static_cast<std::uint8_t>(key)};
  }
  bool KeyWaiting() override { return false; }
  [[nodiscard]] int PendingSignal() const override { return 0; }
  void Release() override {}
  void WriteReleased(const std::uint8_t*, int) override {}

  std::vector<ShownScreen> shows;

 private:
  bool colors_;
  const std::vector<KeyCode>& keys_;
  std::size_t next_ = 0;
};

}  // namespace

std::vector<KeyCode> Typed(const char* text) {
  std::vector<KeyCode> keys;
  for (const char* p = text; *p != '\0'; ++p) {
    keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(*p)));
  }
  return keys;
}

std::vector<KeyCode> operator+(std::vector<KeyCode> keys, const std::vector<KeyCode>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

std::vector<ShownScreen> ScreensOf(const KeyScript& script) {
  TempDirScope dir;
  if (script.oldIdFile) {
    WriteFileBytes("pelu.ID", "OLD\r\n");
  }
  RecordingTerminal terminal(script.colors, script.keys);
  console::Start(terminal);
  console::SetExitHandler([](int code) { throw ProgramExit{code}; });
  DetectDisplay();
  InitDialogColors();
  IdFolder folder;
  OpenIdFolder(CurrentFolder, folder);
  try {
    ChooseDisplayScheme(script.parameter);
    EnterIdentification(folder);
  } catch (const RecordingTerminal::ScriptEnded&) {
  }
  CloseIdFolder(folder);
  console::SetExitHandler(nullptr);
  return terminal.shows;
}

const std::vector<KeyScript>& ProgramScripts() {
  static const std::vector<KeyScript> scripts = {
      {"colour test, then the form", "", true, false, Typed("jab")},
      {"colour test answered N", "", true, false, Typed("nab")},
      {"typing and editing", "INSTALL", true, false,
       Typed("abc") +
           std::vector<KeyCode>{KeyBackspace, KeyLeft, KeyLeft, KeyHome, KeyEnd, KeyLeft, KeyDelete,
                                KeyInsert} +
           Typed("xy") + std::vector<KeyCode>{KeyInsert, KeyRight, KeyHome} + Typed("z") +
           std::vector<KeyCode>{KeyEnter} + Typed("line two") + std::vector<KeyCode>{KeyEnter}},
      {"a full line and beyond", "INSTALL", true, false,
       Typed("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") +
           std::vector<KeyCode>{KeyBackspace, KeyHome, KeyEnd, KeyBackspace}},
      {"confirmation: both buttons, then back to the form", "INSTALL", true, false,
       Typed("a") + std::vector<KeyCode>{KeyEnter, KeyEnter, KeyEnter, KeyEnter, KeyRight, KeyLeft,
                                         KeyRight, KeyEnter}},
      {"overwrite question", "INSTALL", true, true,
       Typed("a") + std::vector<KeyCode>{KeyEnter, KeyEnter, KeyEnter, KeyEnter, KeyEnter, KeyRight,
                                         KeyLeft}},
      {"monochrome scheme", "/M", true, false,
       Typed("ab") +
           std::vector<KeyCode>{KeyBackspace, KeyEnter, KeyEnter, KeyEnter, KeyEnter, KeyRight}},
      {"a terminal without colours", "", false, false,
       Typed("ab") + std::vector<KeyCode>{KeyEnter, KeyEnter, KeyEnter, KeyEnter, KeyRight}},
  };
  return scripts;
}
