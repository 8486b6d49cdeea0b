/*
 * Maps freeglut keys to type-ahead text. A character passes as a one-character string, except 127,
 * which becomes Delete's scan-code text through scan_key. A special key is looked up in
 * kScanCodes, and one not listed gives "".
 */
#include "screen/desktop/key_map.h"

#include <GL/freeglut.h>

#include <utility>

#include "screen/keys.h"

namespace screen::desktop {
namespace {

constexpr unsigned char kDeleteCharacter = 127;
constexpr int kDeleteScanCode = 83;

// PC scan codes of the keys that have no character.
constexpr std::pair<int, int> kScanCodes[] = {
    {GLUT_KEY_F1, 59},       {GLUT_KEY_F2, 60},         {GLUT_KEY_F3, 61},      {GLUT_KEY_F4, 62},
    {GLUT_KEY_F5, 63},       {GLUT_KEY_F6, 64},         {GLUT_KEY_F7, 65},      {GLUT_KEY_F8, 66},
    {GLUT_KEY_F9, 67},       {GLUT_KEY_F10, 68},        {GLUT_KEY_F11, 133},    {GLUT_KEY_F12, 134},
    {GLUT_KEY_UP, 72},       {GLUT_KEY_DOWN, 80},       {GLUT_KEY_LEFT, 75},    {GLUT_KEY_RIGHT, 77},
    {GLUT_KEY_HOME, 71},     {GLUT_KEY_END, 79},        {GLUT_KEY_PAGE_UP, 73}, {GLUT_KEY_PAGE_DOWN, 81},
    {GLUT_KEY_INSERT, 82},   {GLUT_KEY_DELETE, kDeleteScanCode},
};

}  // namespace

std::string key_of_character(unsigned char ch) {
  return ch == kDeleteCharacter ? scan_key(kDeleteScanCode) : std::string(1, char(ch));
}

std::string key_of_special(int special) {
  // Linear search of the pairs: GLUT_KEY_UP, for one, gives scan_key(72).
  for (auto [key, scan] : kScanCodes)
    if (key == special) return scan_key(scan);
  return "";
}

}  // namespace screen::desktop
