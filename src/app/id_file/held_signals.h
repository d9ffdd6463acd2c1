#pragma once

// While the identification file is written, whatever would end the program (a signal, a
// break) waits until the write has run its course: it leaves the old file or the new one,
// never a temporary file beside them. It acts as soon as it is let through again.
namespace held_signals {

void Hold();
void LetThrough();

// As in the form: a write past the file size limit, or into a closed pipe, fails and is
// reported instead of ending the program.
void LetWritesFail();

}  // namespace held_signals
