// A minimal PNG writer for 8-bit RGB pictures over zlib.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace tools {

// Writes `rgb` (width x height x 3 bytes, row by row) to `path`; false on failure.
inline bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  // Appends x as four bytes, most significant first, as PNG stores lengths, sizes and CRCs; 13
  // becomes 00 00 00 0D.
  auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
  };
  // Scan lines, each led by filter type 0.
  std::vector<std::uint8_t> raw;
  // Each line of width x 3 bytes gets a leading 0, so a 2-pixel-wide picture takes 7 bytes a line.
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + std::size_t(y) * width * 3, rgb.begin() + std::size_t(y + 1) * width * 3);
  }
  // The bound is the worst-case output size, so compress2 cannot run short of room; it then
  // shrinks packed_size to the real length, which the resize keeps.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(packed_size);
  if (compress2(z.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  z.resize(packed_size);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length counts only the data, while the CRC covers the type and the data together, which is
  // why both go into body first.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, static_cast<std::uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<std::uint8_t> header;
  be32(header, width);
  be32(header, height);
  // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  chunk("IHDR", header);
  chunk("IDAT", z);
  chunk("IEND", {});
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return f.good();
}

}  // namespace tools

namespace tools {

// Reads back a PNG written by write_png (8-bit RGB, filter 0 on every line); false otherwise.
inline bool read_png(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(in[at]) << 24 | std::uint32_t(in[at + 1]) << 16 | std::uint32_t(in[at + 2]) << 8 | in[at + 3];
  };
  if (in.size() < 8) return false;
  std::vector<std::uint8_t> z;
  width = height = 0;
  // Each chunk takes 12 bytes beyond its data (length, type, CRC); CRCs are not checked, and
  // unknown chunks are skipped.
  for (std::size_t at = 8; at + 12 <= in.size();) {
    std::uint32_t n = be32(at);
    std::string type(in.begin() + at + 4, in.begin() + at + 8);
    if (at + 12 + n > in.size()) return false;
    if (type == "IHDR") {
      width = int(be32(at + 8));
      height = int(be32(at + 12));
      // IHDR data starts at at + 8: width, height, then bit depth at +16 and colour type at +17.
      if (in[at + 16] != 8 || in[at + 17] != 2) return false;
    } else if (type == "IDAT") {
      // The zlib stream may be split over several IDAT chunks, so their data are joined in order.
      z.insert(z.end(), in.begin() + at + 8, in.begin() + at + 8 + n);
    }
    at += 12 + n;
  }
  if (width <= 0 || height <= 0) return false;
  // Width 640 gives 1921 bytes a line: 640 x 3 plus the filter byte.
  std::size_t line = std::size_t(width) * 3 + 1;
  std::vector<std::uint8_t> raw(line * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &raw_size, z.data(), static_cast<uLong>(z.size())) != Z_OK || raw_size != raw.size())
    return false;
  rgb.clear();
  for (int y = 0; y < height; ++y) {
    // Only filter 0 is accepted, since other filters would need undoing against neighbouring
    // bytes.
    if (raw[y * line] != 0) return false;
    rgb.insert(rgb.end(), raw.begin() + y * line + 1, raw.begin() + (y + 1) * line);
  }
  return true;
}

}  // namespace tools
