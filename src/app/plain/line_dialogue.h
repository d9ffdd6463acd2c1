#pragma once

#include "app/id_file/id_file.h"
#include "app/plain/line_terminal.h"

// The form's dialogue as lines of text, for screen readers, braille lines and terminals
// that cannot place the cursor: the same questions in the same order, the editor's rule
// applied to each line on Enter, the same file and the same ends.
namespace line_dialogue {

// Gets the exit code before the process ends with it.
using ExitHandler = void (*)(int exitCode);

// Asks for the four lines, starting with initialLines (a stored file's, or empty), and
// stores them in folder; ends the process on every path.
[[noreturn]] void Run(LineTerminal& terminal, IdFolder& folder, const IdLineSet& initialLines,
                      ExitHandler exitHandler);

}  // namespace line_dialogue
