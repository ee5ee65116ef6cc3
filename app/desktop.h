#pragma once
// The desktop program: lumbra32 [options] [ROM].
#include "automation/command_line.h"

// Returns the exit status; the window's Exit and close end the program from inside.
int RunDesktop(int argc, char** argv, const lumbra::RunOptions& options);
