// Running a command line through the shell, as the program's viewer command does.
#pragma once
#include <string>

namespace screen::desktop {

// Runs `command` through the shell at `shell` ("sh -c") and waits for it; its
// exit status does not matter. A shell that cannot be started (no process or
// memory to spare) costs one line on stderr, and the program goes on.
void run_through_shell(const std::string& command, const char* shell = "/bin/sh");

}  // namespace screen::desktop
