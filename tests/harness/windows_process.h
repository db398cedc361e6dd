// Runs a program through Windows' own process calls, where the tests elsewhere have a shell. For
// Windows only.
#pragma once

#include <string>
#include <vector>

#include "base/files.h"

namespace tova::test {

// The words of a command as a POSIX shell splits it: at blanks, but not inside single quotes.
std::vector<std::string> shell_words(std::string_view command);

// Runs `program` with these arguments and the variables "NAME=value" besides this process's own,
// its standard output and error written to the two files, and gives its exit code. With
// `own_console` it has a console of its own, as a program started from the desktop has.
int run_windows_program(const Path& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& variables, const Path& out, const Path& log,
                        bool own_console = false);

}  // namespace tova::test
