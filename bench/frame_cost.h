#pragma once

// The shortest stream the model finds that shows a screen, or turns one screen into
// another, on xterm-256color: the best known figure for what a painter must send.
//
// The model knows the controls pelu-id's painter knows, as xterm-256color's terminfo
// entry spells them (cup, home, hpa, vpa, cuf, cub, cuu, cud and their one-step forms,
// cr, lf, ri, tabs over blanks, cells written again as moves, rep, ech, el, clear, SGR
// built from setaf, setab, bold, rev and sgr0, civis and cnorm), plus one more: writing
// on from a line's last cell continues on the next line. It searches all streams that
// draw the changed cells row by row from left to right, the rows in their order, with
// the cursor's row last or two neighbouring rows swapped; each cell may be written,
// repeated, erased or left, with any pen that shows it, and a blank needs only its
// background. A full frame starts from a terminal
// nobody knows: a pen set from sgr0 and a clear in one background colour. Other orders
// of the rows or cells written twice are not searched, so shorter streams may exist: the
// figure is the best known, not a proof of the least.

#include <string>
#include <string_view>

#include "bench/replay.h"

namespace bench {

// The modes every full-screen program sends first, no part of the picture: smcup, smkx.
std::string StartModes();
// What pelu-id's session sends before its first frame: everything before the painter's
// rendition from nothing (sgr0 first, a civis before it where the cursor is hidden) and
// its clear; nothing where that is not there. A reference frame starts with these bytes,
// whatever modes the session sets.
std::string SessionStart(std::string_view output);

// The streams themselves; their sizes are the figures.
std::string BestFullFrame(const Snapshot& screen);
std::string BestChange(const Snapshot& before, const Snapshot& after);

}  // namespace bench
