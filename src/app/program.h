#pragma once

// The whole run, from the arguments in UTF-8. The platform's own entry point calls it:
// main on Linux, wmain on Windows, whose command line is UTF-16.
int RunProgram(int argc, char** argv);
