#include "notation/viewer.h"

#ifndef VIEWER_HOST
#error "VIEWER_HOST, the tablebase viewer's host, is set by the build"
#endif

namespace notation {

extern const std::string_view kViewerHost = VIEWER_HOST;

std::string viewer_address(std::string_view placement) {
  std::string address = "https://";
  address += kViewerHost;
  address += "/?fen=";
  address += placement;
  return address;
}

std::vector<std::string> viewer_commands(std::string_view platform_tag, std::string_view address) {
  const auto names = [&](std::string_view tag) { return platform_tag.find(tag) != std::string_view::npos; };
  // The address is quoted for the POSIX shells: its "?" would otherwise be a
  // pattern the shell could match against local file names.
  const std::string quoted = "'" + std::string(address) + "'";
  std::vector<std::string> commands;
  if (names("[WINDOWS]")) commands.emplace_back(address);
  if (names("[LINUX]")) commands.push_back("xdg-open " + quoted);
  if (names("[MACOSX]")) commands.push_back("open -a safari " + quoted);
  return commands;
}

}  // namespace notation
