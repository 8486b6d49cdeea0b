/*
 * Runs one command line through the shell with the program's environment and blocks until it
 * exits.
 */
#include "screen/desktop/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "screen/desktop/report.h"

extern char** environ;

namespace screen::desktop {

void run_through_shell(const std::string& command, const char* shell) {
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t child;
  // posix_spawn returns its error code instead of setting errno.
  if (int error = posix_spawn(&child, shell, nullptr, nullptr, const_cast<char**>(argv), environ)) {
    report("could not start the shell command: %s", std::strerror(error));
    return;
  }
  // Retried on EINTR so that a signal does not leave the child unwaited; its status is discarded.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace screen::desktop
