#pragma once
// The desktop program: lumbra32 [--home DIR] [--frames N] [--bench] [ROM].
#include <string>
#include <vector>

// args: the arguments after the program's name. Returns the exit status (64 for bad usage); the window's
// Exit and close end the program from inside.
int RunDesktop(int argc, char** argv, const std::vector<std::string>& args);
