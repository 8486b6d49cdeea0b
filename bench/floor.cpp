// The floor for the benchmark: a bare freeglut + GLEW window that shows a
// 320 x 200 texture, full screen like the program, and waits for keys. It has
// no program thread, no timer and no page: what any such window costs.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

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
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
  glutInitWindowSize(640, 400);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("floor");
  if (glewInit() != GLEW_OK) return 1;
  std::vector<std::uint8_t> pixels(320 * 200 * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7);
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 320, 200, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glEnable(GL_TEXTURE_2D);
  glutDisplayFunc(draw);
  glutKeyboardFunc(key);
  glutFullScreen();
  glutMainLoop();
}
