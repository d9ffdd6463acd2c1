// pelu-id's start phase by phase: pelu-id's own calls in pelu-id's order, timed, up to
// its first frame: pelu_bench_phases FILE PELU_ID [PARAMETER]. PELU_ID is the file whose
// integrity is checked, as pelu-id checks its own. Once the first frame is written, FILE
// gets one line of CLOCK_MONOTONIC nanoseconds, one per mark; then the program waits
// for keys as pelu-id does.
#include <cstdio>
#include <ctime>

#include "app/form/display_selection.h"
#include "app/form/id_form.h"
#include "app/integrity/integrity.h"
#include "app/reports/locale_charset.h"
#include "console/console.h"
#include "console/terminfo/session.h"
#include "console/terminfo/signals.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

namespace {

enum Mark { Main, Locale, Checked, Signals, Opened, Started, Drawn, Painted, MarkCount };
long long marks[MarkCount];
const char* markFile = nullptr;

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void WriteMarks() {
  if (std::FILE* out = std::fopen(markFile, "w")) {
    for (long long mark : marks) {
      std::fprintf(out, "%lld ", mark);
    }
    std::fputs("\n", out);
    std::fclose(out);
  }
}

// The session, with its first Show timed on both sides.
class TimedTerminal final : public console::Terminal {
 public:
  explicit TimedTerminal(console::Terminal& session) : session_(&session) {}
  [[nodiscard]] bool HasColors() const override { return session_->HasColors(); }
  void Show(const console::Screen& screen, console::RowMarks changed, int column, int row,
            bool bright) override {
    bool first = !shown_;
    if (first) {
      marks[Drawn] = Now();
    }
    session_->Show(screen, changed, column, row, bright);
    if (first) {
      marks[Painted] = Now();
      shown_ = true;
      WriteMarks();
    }
  }
  void Beep() override { session_->Beep(); }
  console::KeyEvent ReadKey() override { return session_->ReadKey(); }
  bool KeyWaiting() override { return session_->KeyWaiting(); }
  [[nodiscard]] int PendingSignal() const override { return session_->PendingSignal(); }
  void Release() override { session_->Release(); }
  void WriteReleased(const std::uint8_t* text, int length) override {
    session_->WriteReleased(text, length);
  }

 private:
  console::Terminal* session_;
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  marks[Main] = Now();
  if (argc < 3) {
    std::fputs("usage: pelu_bench_phases FILE PELU_ID [PARAMETER]\n", stderr);
    return 2;
  }
  markFile = argv[1];
  locale_charset::TakeUsersLocale();
  marks[Locale] = Now();
  IdFolder folder;
  if (integrity::CheckFile(folder.calls, argv[2]) != integrity::Verdict::Intact) {
    std::fprintf(stderr, "pelu_bench_phases: %s fails its check\n", argv[2]);
  }
  marks[Checked] = Now();
  console::InstallSignalHandlers();
  marks[Signals] = Now();
  const char* problem = nullptr;
  console::TerminalSession session;
  const bool opened = session.Open(problem);
  marks[Opened] = Now();
  if (!opened) {
    std::fprintf(stderr, "pelu_bench_phases: %s\n", problem);
    return 2;
  }
  TimedTerminal timed(session);
  console::Start(timed);
  DetectDisplay();
  InitDialogColors();
  marks[Started] = Now();
  OpenIdFolder(CurrentFolder, folder);
  ChooseDisplayScheme(argc > 3 ? argv[3] : "INSTALL");
  EnterIdentification(folder);
}
