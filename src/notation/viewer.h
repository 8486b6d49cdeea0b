// The tablebase viewer: its address for a placement text, and the commands that
// open it on each platform.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace notation {

// The viewer's host, a setting of the build (VIEWER_HOST): a host name with an
// optional :port, no scheme and no path.
extern const std::string_view kViewerHost;

// "https://", the host, "/?fen=" and the placement text, appended unchanged:
// the text holds only letters, digits and "/".
std::string viewer_address(std::string_view placement);

// The shell command lines that open `address` on the platforms named in
// `platform_tag`: "[WINDOWS]", "[LINUX]" and "[MACOSX]" are looked for
// independently, in this order, so a tag naming none of them opens nothing.
std::vector<std::string> viewer_commands(std::string_view platform_tag, std::string_view address);

}  // namespace notation
