// Build-time generator of the two CP437 bitmap fonts.
//
// The 8 x 8 font is copied from a VGA BIOS ROM image, found there by its
// content. The 8 x 16 font is rendered in monochrome from a pixel-exact
// TrueType file of the VGA ROM font, except for the Greek letters, which that
// file redraws and which are copied from the ROM image's 8 x 16 table. Both are
// written as C++ tables, so no bitmap is kept in the source tree.
// Usage: fontgen <vgabios.bin> <8x16 font.ttf> <output.cpp>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screen/cp437.h"

namespace {

using Glyph = std::array<unsigned char, 16>;

// Renders every CP437 code of `path` at `height` pixels with its baseline on row `baseline`.
bool render_font(FT_Library lib, const char* path, int height, int baseline, std::array<Glyph, 256>& out) {
  FT_Face face;
  if (FT_New_Face(lib, path, 0, &face) != 0) {
    std::fprintf(stderr, "fontgen: cannot open %s\n", path);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, height);
  bool ok = true;
  for (int code = 0; code < 256; ++code) {
    out[code].fill(0);
    char32_t cp = screen::cp437_to_unicode(static_cast<std::uint8_t>(code));
    if (code == 0 || cp == 0x20 || cp == 0xA0) continue;  // blanks
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
      std::fprintf(stderr, "fontgen: %s has no glyph for CP437 %02X (U+%04X)\n", path, code, unsigned(cp));
      ok = false;
      continue;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    int top = baseline - face->glyph->bitmap_top;
    int left = face->glyph->bitmap_left;
    for (unsigned r = 0; r < bm.rows; ++r) {
      int y = top + int(r);
      if (y < 0 || y >= height) continue;
      for (unsigned c = 0; c < bm.width; ++c) {
        int x = left + int(c);
        bool set = bm.buffer[r * bm.pitch + c / 8] & (0x80 >> (c % 8));
        if (set && x >= 0 && x < 8) out[code][y] |= 0x80 >> x;
      }
    }
  }
  FT_Done_Face(face);
  return ok;
}

// Finds the font table of `rows` bytes a glyph in the ROM image by its glyphs
// 'A' and 'B', which must occur exactly once. Returns the table's offset, or -1.
long find_rom_table(const std::vector<unsigned char>& rom, const char* path, int rows,
                    const std::vector<unsigned char>& glyphs_a_b) {
  auto first = std::search(rom.begin(), rom.end(), glyphs_a_b.begin(), glyphs_a_b.end());
  long start = first == rom.end() ? -1 : long(first - rom.begin()) - 'A' * rows;
  if (first == rom.end() || start < 0 || start + 256 * rows > long(rom.size())) {
    std::fprintf(stderr, "fontgen: %s holds no 8 x %d font table (glyphs 'A' and 'B' not found)\n", path, rows);
    return -1;
  }
  if (std::search(first + 1, rom.end(), glyphs_a_b.begin(), glyphs_a_b.end()) != rom.end()) {
    std::fprintf(stderr, "fontgen: %s holds the glyphs 'A' and 'B' of an 8 x %d font more than once\n", path, rows);
    return -1;
  }
  return start;
}

// The VGA BIOS ROM image: its 8 x 8 table whole, and those glyphs of its 8 x 16
// table that the TrueType font draws differently (the Greek letters).
bool read_rom_fonts(const char* path, std::array<Glyph, 256>& small, std::array<Glyph, 256>& tall) {
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> rom{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  if (!f || rom.empty()) {
    std::fprintf(stderr, "fontgen: cannot read %s\n", path);
    return false;
  }
  long at8 = find_rom_table(rom, path, 8, {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00,    // A
                                           0xFC, 0x66, 0x66, 0x7C, 0x66, 0x66, 0xFC, 0x00});  // B
  long at16 = find_rom_table(rom, path, 16,
                             {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,  // A
                              0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0xFC, 0x66, 0x66, 0x66, 0x7C, 0x66,  // B
                              0x66, 0x66, 0x66, 0xFC, 0x00, 0x00, 0x00, 0x00});
  if (at8 < 0 || at16 < 0) return false;
  for (int code = 0; code < 256; ++code) {
    small[code].fill(0);
    std::copy_n(rom.begin() + at8 + 8 * code, 8, small[code].begin());
  }
  for (int code : {0xE0, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9, 0xEA, 0xED, 0xEE})
    std::copy_n(rom.begin() + at16 + 16 * code, 16, tall[code].begin());
  return true;
}

void write_table(std::ofstream& f, const char* name, int rows, const std::array<Glyph, 256>& font) {
  f << "extern const unsigned char " << name << "[256][" << rows << "] = {\n";
  for (int code = 0; code < 256; ++code) {
    f << "  {";
    for (int r = 0; r < rows; ++r) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", font[code][r]);
      f << buf << (r + 1 < rows ? "," : "");
    }
    f << "},\n";
  }
  f << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontgen <vgabios.bin> <8x16.ttf> <out.cpp>\n");
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  std::array<Glyph, 256> small{}, tall{};
  bool ok = render_font(lib, argv[2], 16, 12, tall) && read_rom_fonts(argv[1], small, tall);
  FT_Done_FreeType(lib);
  if (!ok) return 1;
  std::ofstream f(argv[3]);
  f << "// Generated by tools/fontgen from the VGA ROM fonts; do not edit.\n"
    << "namespace screen {\n";
  write_table(f, "kFont8x8", 8, small);
  write_table(f, "kFont8x16", 16, tall);
  f << "}  // namespace screen\n";
  return f.good() ? 0 : 1;
}
