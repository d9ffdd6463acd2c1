#include "app/program.h"

// The arguments are the bytes the caller gave, as file names are on Linux.
int main(int argc, char** argv) { return RunProgram(argc, argv); }
