// The viewer command's way out: the shell runs it and the program waits; a
// shell that cannot start costs one line on stderr and nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "screen/desktop/report.h"
#include "screen/desktop/shell.h"

namespace {

using screen::desktop::run_through_shell;

TEST(Shell, RunsTheCommandLineAndWaitsForIt) {
  char path[] = "/tmp/qv-shell-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  testing::internal::CaptureStderr();
  // Quoting, a variable and a pipe: the whole line goes to the shell; the
  // sleep shows that the call waits for the command's end.
  run_through_shell(std::string("sleep 0.2; x='two words'; echo \"$x\" | tr a-z A-Z > ") + path + "; exit 3");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::FILE* file = std::fopen(path, "r");
  ASSERT_NE(file, nullptr);
  char text[32] = "";
  EXPECT_NE(std::fgets(text, sizeof text, file), nullptr);
  std::fclose(file);
  std::remove(path);
  EXPECT_STREQ(text, "TWO WORDS\n");
}

TEST(Shell, AShellThatCannotStartCostsOneLine) {
  screen::desktop::set_program_name("quorvelandine");
  testing::internal::CaptureStderr();
  run_through_shell("true", "/nonexistent/sh");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quorvelandine: could not start the shell command: No such file or directory\n");
}

}  // namespace
