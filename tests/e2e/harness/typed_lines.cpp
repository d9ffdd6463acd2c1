#include "e2e/harness/typed_lines.h"

#include "e2e/harness/form_steps.h"

namespace e2e {

namespace {

using namespace std::chrono_literals;

// Well past a lone ESC's wait, and short enough that a multiplexer's delivery of the next
// piece on a busy machine still comes within a begun sequence's wait.
constexpr auto SlowLink = 150ms;
constexpr auto NothingFollows = 700ms;  // past the longest wait for the rest of a sequence

// Each string a write of its own, as a terminal sends one key press.
std::vector<Burst> Keys(std::initializer_list<const char*> keys) {
  std::vector<Burst> bursts;
  for (const char* key : keys) {
    bursts.push_back({key});
  }
  return bursts;
}

std::vector<TypedCase> MakeCases() {
  return {
      {"PlainText",
       "C.UTF-8",
       Keys({"abc def", "\r", "0123", "\r", "\r", "\r"}),
       {"ABC DEF", "0123", "", ""}},
      // Home, Delete, Right, End, Left, Insert as TERM=screen names them, cursor keys in
      // application mode.
      {"EditingKeysOfScreen",
       "C.UTF-8",
       Keys({"abcd", "\033[1~", "\033[3~", "\033OC", "x", "\033[4~", "\033OD", "\033[2~", "y", "\r",
             "\r", "\r", "\r"}),
       {"BXYD", "", "", ""}},
      {"EditingKeysOfXterm",
       "C.UTF-8",
       Keys({"abcd", "\033OH", "x", "\033OF", "\033[D", "\033[D", "y", "\033[H", "\033[C",
             "\033[3~", "\r", "\r", "\r", "\r"}),
       {"XYD", "", "", ""}},
      {"CtrlLeft",
       "C.UTF-8",
       Keys({"abc", "\033[1;5D", "z", "\r", "\r", "\r", "\r"}),
       {"ABCZ", "", "", ""}},
      // Shift, Alt, Alt-Shift, Ctrl-Shift, Ctrl-Alt-Shift Left; Ctrl and Ctrl-Alt Right,
      // Ctrl-Up, Shift-Down. Shift gives the plain key; Ctrl and Alt give codes of their
      // own, which the line ignores.
      {"ModifiedCursorKeys",
       "C.UTF-8",
       Keys({"abcde", "\033[1;2D", "\033[1;3D", "\033[1;4D", "\033[1;6D", "\033[1;8D", "\033[1;5C",
             "\033[1;7C", "\033[1;5A", "\033[1;2B", "x", "\r", "\r", "\r", "\r"}),
       {"ABCDX", "", "", ""}},
      // Ctrl-Home, Ctrl-Delete, Shift-End (End), Alt-Left, Ctrl-Insert.
      {"ModifiedEditingKeys",
       "C.UTF-8",
       Keys({"abcd", "\033[1;5H", "\033[3;5~", "\033[1;2F", "\033[1;3D", "\033[2;5~", "x", "\r",
             "\r", "\r", "\r"}),
       {"ABCDX", "", "", ""}},
      // Older xterms put the modifier into the SS3 form: Ctrl-Left, Shift-Left (Left),
      // Ctrl-Home, Alt-End.
      {"ModifiedKeysInSs3Form",
       "C.UTF-8",
       Keys({"abcd", "\033O5D", "\033O2D", "x", "\033O5H", "y", "\033O3F", "z", "\r", "\r", "\r",
             "\r"}),
       {"ABCXYZ", "", "", ""}},
      // rxvt: Ctrl-Left, Shift-Left, Ctrl-Delete, Shift-Home, Ctrl-End, Shift-Delete,
      // Ctrl-Home, Ctrl-Right, Shift-Right, Shift-Up; a character right after a $ form.
      // The Shift forms are the plain keys, the Ctrl forms nothing the line acts on.
      {"RxvtKeys",
       "C.UTF-8",
       Keys({"abcde", "\033Od", "\033[d", "\033[3^", "\033[7$", "x", "\033[8^", "\033Od", "\033[3$",
             "\033[7^", "\033Oc", "\033[c", "\033[a", "y", "\r", "\r", "\r", "\r"}),
       {"XCYE", "", "", ""}},
      // The Linux console's F1, F2, F5, Home, Delete, End.
      {"LinuxConsoleKeys",
       "C.UTF-8",
       Keys({"ab", "\033[[A", "\033[[B", "\033[[E", "c", "\033[1~", "\033[3~", "\033[4~", "d", "\r",
             "\r", "\r", "\r"}),
       {"BCD", "", "", ""}},
      {"FunctionAndPageKeys",
       "C.UTF-8",
       Keys({"ab", "\033OP", "\033[1;2P", "\033O5Q", "\033[15~", "\033[15;5~", "\033[24;2~",
             "\033[11~", "\033[5~", "\033[6;5~", "\033[5;2~", "\033[E", "c", "\r", "\r", "\r",
             "\r"}),
       {"ABC", "", "", ""}},
      // Cursor position, device attributes, a mode report, focus in and out, mouse.
      {"TerminalReports",
       "C.UTF-8",
       Keys({"ab", "\033[12;40R", "\033[?1;2c", "\033[>41;380;0c", "\033[?2004;2$y", "\033[I",
             "\033[O", "\033[<0;12;5M", "\033[<0;12;5m", "c", "\r", "\r", "\r", "\r"}),
       {"ABC", "", "", ""}},
      // A window title and a colour reply (OSC, ended by BEL or ST), DCS, APC and PM.
      {"StringReplies",
       "C.UTF-8",
       Keys({"a", "\033]0;T\x07", "b", "\033]11;rgb:0000/0000/0000\033\\", "c", "\033P1$r0m\033\\",
             "d", "\033_xy\033\\", "\033^pm\033\\", "e", "\r", "\r", "\r", "\r"}),
       {"ABCDE", "", "", ""}},
      {"BracketedPaste",
       "C.UTF-8",
       Keys({"ab", "\033[200~xy\033[201~", "c", "\r", "\r", "\r", "\r"}),
       {"ABXYC", "", "", ""}},
      {"UnknownSequences",
       "C.UTF-8",
       Keys({"ab", "\033[1 q", "\033[99;99;99X", "\033[=5z", "\033[?25h", "\033OZ", "c", "\r", "\r",
             "\r", "\r"}),
       {"ABC", "", "", ""}},
      {"AltCharacters",
       "C.UTF-8",
       Keys({"x", "\033a", "\033b", "\0331", "\033Z", "\033\xc3\xa4", "y", "\r", "\r", "\r", "\r"}),
       {"XY", "", "", ""}},
      {"SplitSequences",
       "C.UTF-8",
       {{"abc"},
        {"\033["},
        {"1;5D", SlowLink},
        {"x"},
        {"\033[1"},
        {";5D", SlowLink},
        {"y"},
        {"\033["},
        {"3~", SlowLink},
        {"\033O"},
        {"H", SlowLink},
        {"z\r\r\r\r"}},
       {"ZBCXY", "", "", ""}},
      {"SplitCharacter",
       "C.UTF-8",
       {{"gr"}, {"\xc3"}, {"\xbc", SlowLink}, {"n\r\r\r\r"}},
       {"GR\x9AN", "", "", ""}},
      {"LoneEscape",
       "C.UTF-8",
       {{"ab"}, {"\033"}, {"c", NothingFollows}, {"\r\r\r\r"}},
       {"ABC", "", "", ""}},
      {"CrLfIsOneEnter",
       "C.UTF-8",
       Keys({"ab\r\n", "cd\r\n", "\r\n", "\r\n"}),
       {"AB", "CD", "", ""}},
      {"CrOrLfAloneIsEnter",
       "C.UTF-8",
       Keys({"ab\n", "cd\r", "ef\n", "\r"}),
       {"AB", "CD", "EF", ""}},
      {"KeypadEnter",
       "C.UTF-8",
       Keys({"ab", "\033OM", "cd", "\033OM", "\033OM", "\033OM"}),
       {"AB", "CD", "", ""}},
      // Without LANG: UTF-8 where the bytes form it, else ISO-8859-1 (in which \337 is ß,
      // \341 in code page 437); a UTF-8 character split by the link.
      {"CLocaleUtf8AndLatin1",
       "C",
       {{"m\xc3\xbcller\r"},
        {"m\xfcller\r"},
        {"stra\337e\r"},
        {"\xc4\xd6\xdc"},
        {"\xc3"},
        {"\xa4", SlowLink},
        {"\r"}},
       {"M\x9ALLER", "M\x9ALLER", "STRA\341E", "\x8E\x99\x9A\x8E"}},
      {"PosixLocaleLatin1",
       "POSIX",
       Keys({"gr\xfc\xdf \xe4", "\r", "\r", "\r", "\r"}),
       {"GR\x9A\xE1 \x8E", "", "", ""}},
      // The 8-bit forms: \233 CSI (Ctrl-Left, paste markers, Delete, Left), \217 SS3 (Home),
      // \235 OSC, \220 DCS ended by \234 ST.
      {"CLocaleEightBitControls",
       "C",
       Keys({"ab", "\2331;5D", "x", "\217H", "y", "\2350;T\007", "\2201$r0m\234",
             "\233200~pq\233201~", "\2333~", "\233D", "z", "\r", "\r", "\r", "\r"}),
       {"YPZ", "", "", ""}},
  };
}

}  // namespace

const std::vector<TypedCase>& TypedCases() {
  static const std::vector<TypedCase> cases = MakeCases();
  return cases;
}

void PrintTo(const TypedCase& typedCase, std::ostream* out) {
  *out << typedCase.name << " in " << typedCase.locale;
}

std::string StoredBytes(const TypedCase& typedCase) {
  std::string bytes;
  for (const std::string& line : typedCase.lines) {
    bytes += Line(line);
  }
  return bytes;
}

}  // namespace e2e
