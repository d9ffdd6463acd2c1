#pragma once

// What a backend shows instead of the screen while the user's window is too small for it.
namespace console {

inline constexpr int NeededRows = 24;  // the 25th row may be missing
// Short lines, so that the notice can be read down to 20x5 without a wrap.
inline constexpr const char* NoticeLines[] = {"Bitte das Terminal", "auf mindestens",
                                              "80x24 Zeichen", "vergroessern."};
inline constexpr int NoticeLineCount = sizeof NoticeLines / sizeof NoticeLines[0];

}  // namespace console
