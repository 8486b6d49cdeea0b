// The floor for the benchmark: a bare freeglut + GLEW window that shows a
// 320 x 200 texture, full screen like the program, and waits for keys. It has
// no program thread, no timer and no page: what any such window costs.
//
// Its picture is known, so the benchmark can see its first frame on screen:
// four blocks (see texel()). SPACE inverts the top 16 rows, where the program
// shows its dice, and redraws: the floor for a key's way to the screen.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200, kFlippedRows = 16;
std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);

// Left half red AA, top half green AA, blue FF everywhere; the bottom half's green is 55.
void fill_texels() {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* texel = &pixels[(y * kWidth + x) * 3];
      texel[0] = x < kWidth / 2 ? 0xAA : 0x00;
      texel[1] = y < kHeight / 2 ? 0xAA : 0x55;
      texel[2] = 0xFF;
    }
}

void draw() {
  glClear(GL_COLOR_BUFFER_BIT);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(1, 1);
  glVertex2f(1, -1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, -1);
  glEnd();
  glutSwapBuffers();
}

void key(unsigned char ch, int, int) {
  if (ch == 27) std::exit(0);
  if (ch != ' ') return;
  for (int i = 0; i < kWidth * kFlippedRows * 3; ++i) pixels[i] = ~pixels[i];
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
  glutInitWindowSize(640, 400);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("floor");
  if (glewInit() != GLEW_OK) return 1;
  fill_texels();
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glEnable(GL_TEXTURE_2D);
  glutDisplayFunc(draw);
  glutKeyboardFunc(key);
  glutFullScreen();
  glutMainLoop();
}
