// Binary PPM (P6) pictures for the end-to-end tools: the page's picture going
// out, the X server's screenshot coming in.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ppm {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel
};

inline bool write_ppm(const std::string& path, const Picture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
  bool written = std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
  return std::fclose(file) == 0 && written;
}

// Reads what xwin grab writes: "P6\n<width> <height>\n255\n" and the pixels.
inline bool read_ppm(const std::string& path, Picture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  int maximum = 0;
  bool ok = std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maximum) == 3 &&
            maximum == 255 && std::fgetc(file) == '\n' && picture.width > 0 && picture.height > 0;
  if (ok) {
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    ok = std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
  }
  std::fclose(file);
  return ok;
}

}  // namespace ppm
