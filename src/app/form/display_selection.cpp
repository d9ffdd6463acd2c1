#include "app/form/display_selection.h"

#include "console/console.h"
#include "toolkit/char_set.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"
#include "toolkit/text.h"

std::uint16_t SavedVideoMode = 0;
Attr LabelAttr = 0x07;
Attr NormalAttr = 0x07;
Attr TitleAttr = 0x70;

namespace {

constexpr CharSet ColorAnswerChars{'J', 'N', 'j', 'n'};
constexpr CharSet ColorNoChars{'N', 'n'};
constexpr int ColorCount = 16;

void ShowColorTest() {
  console::MoveCursor(23, 12);
  console::WriteLine("\xC9" + RepeatChar(32, 0xCD) + "\xBB");
  console::MoveCursor(23, 13);
  console::WriteLine("\xBA" + RepeatChar(32, ' ') + "\xBA");
  console::MoveCursor(23, 14);
  console::WriteLine("\xC8" + RepeatChar(32, 0xCD) + "\xBC");
  for (int i = 0; i < ColorCount; ++i) {
    console::CurrentAttr = static_cast<Attr>(i);
    console::MoveCursor(24 + 2 * i, 13);
    console::WriteLine("\xDB\xDB");
  }
  console::CurrentAttr = NormalAttr;
  console::MoveCursor(13, 10);
  console::WriteText("Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)");
}

std::uint8_t ReadColorAnswer() {
  for (;;) {
    std::uint8_t answer = console::ReadKeyChar();
    if (ColorAnswerChars.Contains(answer)) {
      return answer;
    }
  }
}

}  // namespace

void SelectMonochrome() {
  console::SetVideoMode(console::BlackAndWhiteTextMode);
  LabelAttr = 0x07;
  NormalAttr = 0x07;
  TitleAttr = 0x70;
  SetDialogColors(MonoDialogPreset);
}

void ChooseDisplayScheme(const ByteString& firstParameter) {
  SavedVideoMode = console::StartupVideoMode();
  ByteString upper = UpperString(firstParameter);
  if (upper == ByteString("/MONO") || upper == ByteString("/M") || !IsColorDisplay) {
    SelectMonochrome();
    return;
  }
  console::SetVideoMode(console::ColorTextMode);
  LabelAttr = 0x70;
  NormalAttr = 0x07;
  TitleAttr = 0x4E;
  if (firstParameter == ByteString("INSTALL")) {
    return;
  }
  ShowColorTest();
  if (ColorNoChars.Contains(ReadColorAnswer())) {
    SelectMonochrome();
  }
}
