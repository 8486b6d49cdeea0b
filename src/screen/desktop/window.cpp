#include "screen/desktop/window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "screen/desktop/report.h"
#include "screen/desktop/display_socket.h"
#include "screen/desktop/key_map.h"
#include "screen/desktop/window_watch.h"
#include "screen/desktop/x_errors.h"

namespace screen::desktop {
namespace {

// The window thread wakes for X events and when the host wakes it (a request,
// or a page drawn before a key wait); besides that it looks for a changed page
// this often, for drawing that no key wait follows. While the program thread
// waits for a key it draws nothing, so the window then sleeps until woken.
constexpr int kLookMs = 100;

// freeglut's callbacks take no context, so the window's state lives here.
// Only the window thread touches it.
DesktopHost* host = nullptr;
Layer* layer = nullptr;
std::uint64_t shown_version = ~std::uint64_t{0};
std::uint64_t asked_version = ~std::uint64_t{0};  // the last version a redraw was asked for
std::vector<std::uint8_t> picture;
float right_edge = 1, bottom_edge = 1;  // the picture's extent inside the texture
bool window_gone = false;  // after the close button: no more GLUT calls for the window
WindowWatch watch;         // full screen read back and carried out, and the window's end
bool enter_held = false;   // since Alt+Enter was pressed: the key's repeats switch nothing
// The first frame waits for the program's first page (see first_page_due()),
// at most until the first look, kLookMs after the event loop starts.
bool first_page_pending = true;
std::chrono::steady_clock::time_point first_look;

// Ends the process with status 1 after one line on stderr.
[[noreturn, gnu::format(printf, 1, 2)]] void fail(const char* format, ...) {
  char text[400];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  report("%s", text);
  std::fflush(nullptr);
  _exit(1);
}

// Ends the process with one line that says why `name` could not be opened:
// nothing answers there, the server answered and refused (Xlib has then
// written the server's reason on a line of its own), or it has no such screen.
[[noreturn]] void fail_to_open(const char* name) {
  DisplayFault fault = why_display_failed(name);
  if (fault.kind == DisplayFault::no_screen)
    fail("cannot open a window: X display \"%s\" has no screen %d", name, fault.screen);
  if (fault.kind == DisplayFault::refused) fail("cannot open a window: X display \"%s\" refused the connection", name);
  fail("cannot open a window: X display \"%s\" cannot be reached", name);
}

// Connects to the X display, or ends the process with one line that names it.
// Opened before freeglut's own, the connection then watches the window.
Display* connect_or_fail() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) fail("cannot open a window: DISPLAY is not set");
  Display* display = XOpenDisplay(nullptr);
  if (!display) fail_to_open(name);
  return display;
}

// freeglut reports its fatal errors here (a window it cannot open, say); its own
// handler would call exit() with the program thread still running. Its own
// connection to the display failing is told as the first one's would be.
void fail_in_freeglut(const char* format, std::va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  if (std::strncmp(text, "failed to open display", 22) == 0) fail_to_open(std::getenv("DISPLAY"));
  fail("%s", text);
}

// The window's class and its process: taskbars group windows and managers
// match their rules by class; the process id (with the machine it runs on)
// lets a manager end a window that no longer answers.
void name_the_window(Display* display, Window window, const char* name) {
  XClassHint names{const_cast<char*>(name), const_cast<char*>("Quorvelandine")};
  XSetClassHint(display, window, &names);
  char machine[256] = "";
  gethostname(machine, sizeof machine - 1);
  char* machine_name = machine;
  XTextProperty text;
  if (XStringListToTextProperty(&machine_name, 1, &text)) {
    XSetWMClientMachine(display, window, &text);
    XFree(text.value);
  }
  long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
}

// The name for the window freeglut is about to map, while glutCreateWindow runs.
std::atomic<const char*> name_at_map{nullptr};

// A texture for the 640 x 400 picture, sampled without smoothing, over the
// whole viewport with the picture's top row at the top.
void set_up_presentation() {
  bool any_size = GLEW_VERSION_2_0 || GLEW_ARB_texture_non_power_of_two;
  int width = any_size ? kPictureWidth : 1024, height = any_size ? kPictureHeight : 512;
  right_edge = float(kPictureWidth) / float(width);
  bottom_edge = float(kPictureHeight) / float(height);

  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Whether the first page is due on screen: the program has shown it (at its
// first key wait or error dialog), or the first look has come for a program
// that draws without waiting. Before that the page is the blank one the program
// starts with, or half drawn, and a frame of it (a whole software-rendered
// frame) would only hold up the one the program shows.
bool first_page_due() {
  if (first_page_pending && (host->page_shown() || std::chrono::steady_clock::now() >= first_look))
    first_page_pending = false;
  return !first_page_pending;
}

// Display callback: the page as it is now, stretched over the window.
void present() {
  if (first_page_pending) return;  // an expose or resize before the first page: it is drawn when due
  // The version is read before the copy: a change made during it shows on the next tick.
  shown_version = layer->version();
  layer->read_page([](const Page& page) { page.picture(picture); });
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPictureWidth, kPictureHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(right_edge, 0);
  glVertex2f(1, 0);
  glTexCoord2f(right_edge, bottom_edge);
  glVertex2f(1, 1);
  glTexCoord2f(0, bottom_edge);
  glVertex2f(0, 1);
  glEnd();
  glutSwapBuffers();
}

void reshape(int width, int height) {
  glViewport(0, 0, width, height);
  glutPostRedisplay();
}

// Carries out the program's requests and asks once for a redraw of a changed
// page (a window that cannot draw yet keeps the redraw pending; asking again
// would only spin). Before the first page nothing is taken or drawn. Returns
// whether freeglut has work for its next turn.
bool look_for_work() {
  if (first_page_pending) {
    if (!first_page_due()) return false;
    // The first frame at the window's first size; the requests (full screen
    // among them) on the next turn, after it: a resize sent now could reach
    // the server while the frame is drawn at the old size.
    asked_version = layer->version();
    glutPostRedisplay();
    return true;
  }
  WindowRequests requests = host->take_requests();
  if (requests.title) glutSetWindowTitle(requests.title->c_str());
  if (requests.full_screen) {
    watch.read_back();
    host->full_screen_taken(requests.full_screen_ticket, watch.full_screen());
    watch.want(*requests.full_screen);
    host->full_screen_shown(watch.full_screen(), watch.settled());
  }
  std::uint64_t version = layer->version();
  bool redraw = version != shown_version && version != asked_version;
  if (redraw) {
    asked_version = version;
    glutPostRedisplay();
  }
  return redraw;
}

// The window is gone (closed, or destroyed by another client): no more GLUT
// calls for it; the program ends at its next service call.
void lose_window() {
  window_gone = true;
  host->window_closed(layer->keys());
}

// The event loop in place of glutMainLoop, which sleeps until a timer: this one
// also wakes when the host does, so what the program drew before it waits for
// a key is on screen one redraw later.
void run_event_loop() {
  Display* display = glXGetCurrentDisplay();
  pollfd wakers[] = {{ConnectionNumber(display), POLLIN, 0}, {host->wake_fd(), POLLIN, 0}, {watch.fd(), POLLIN, 0}};
  for (;;) {
    // The watch first: freeglut must not draw into a window another client has destroyed.
    watch.take_events();
    if (watch.destroyed()) return lose_window();
    host->full_screen_shown(watch.full_screen(), watch.settled());
    glutMainLoopEvent();
    if (window_gone) return;
    host->take_wake();
    // Work for freeglut, or events Xlib has read already, need no sleep first.
    if (look_for_work() || XPending(display) || watch.events_waiting()) continue;
    poll(wakers, 3, watch.poll_timeout(host->program_waits_for_key() ? -1 : kLookMs));
  }
}

// Keys with a character queue it as a one-character text; Alt+Enter switches
// full screen instead, once however long it is held.
void type_character(unsigned char ch, int, int) {
  if (host->dialog_open()) return;
  if (ch == '\r' && (glutGetModifiers() & GLUT_ACTIVE_ALT)) {
    if (!enter_held) watch.toggle();
    enter_held = true;
    return;
  }
  layer->keys().push(key_of_character(ch));
}

// Only Enter's release ends its hold: with detectable auto-repeat, a held key
// gives presses alone until it is let go.
void release_character(unsigned char ch, int, int) {
  if (ch == '\r') enter_held = false;
}

// Keys without a character queue NUL and their scan code. Any of them (Alt
// pressed anew among them) also ends a hold of Enter whose release went to
// another window.
void type_special(int key, int, int) {
  enter_held = false;
  if (host->dialog_open()) return;
  if (std::string text = key_of_special(key); !text.empty()) layer->keys().push(text);
}

// The close button: the window leaves the screen at once, even while the
// program thread still waits for a shell command.
void close_window() {
  watch.hide();
  lose_window();
}

}  // namespace

void run_window(DesktopHost& desktop_host, Layer& shown_layer, const char* name) {
  host = &desktop_host;
  layer = &shown_layer;

  Display* watching = connect_or_fail();
  // freeglut sees none of the program's arguments: it takes no options.
  int argc = 1;
  char* argv[] = {const_cast<char*>(name), nullptr};
  glutInitErrorFunc(fail_in_freeglut);
  glutInit(&argc, argv);
  // Closing the window destroys it and ends the event loop instead of calling exit().
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
  glutInitWindowSize(kPictureWidth, kPictureHeight);
  // A window placed by freeglut's default starts at (-1, -1) without a window
  // manager, and its full screen then lands one pixel off the corner.
  glutInitWindowPosition(0, 0);
  name_at_map = name;
  glutCreateWindow(name);
  // A freeglut that maps its window later gets it named now, at least.
  if (const char* unnamed = name_at_map.exchange(nullptr))
    name_the_window(glXGetCurrentDisplay(), glXGetCurrentDrawable(), unnamed);
  // The program thread goes on now: it draws its first page while OpenGL and
  // the watch are set up below, and the first frame shows it.
  host->set_shown_layer(*layer);
  host->window_opened(glXGetCurrentDrawable());
  if (GLenum error = glewInit(); error != GLEW_OK)
    fail("cannot load OpenGL: %s", reinterpret_cast<const char*>(glewGetErrorString(error)));
  set_up_presentation();

  glutDisplayFunc(present);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(type_character);
  glutKeyboardUpFunc(release_character);
  glutSpecialFunc(type_special);
  glutCloseFunc(close_window);
  // freeglut draws straight into its X window. Without a window manager the
  // window keeps the border it was created with, which would push the picture
  // one pixel off the screen in full screen.
  Window x_window = glXGetCurrentDrawable();
  XSetWindowBorderWidth(glXGetCurrentDisplay(), x_window, 0);
  // A held key repeats as presses alone, without a release before each.
  XkbSetDetectableAutoRepeat(glXGetCurrentDisplay(), True, nullptr);
  XFlush(glXGetCurrentDisplay());
  watch.watch(watching, x_window, kPictureWidth, kPictureHeight, host->full_screen_limit());
  expect_end_of_window(x_window);
  first_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookMs);
  run_event_loop();

  // The window is gone; the program thread ends the process at its next service call.
  for (;;) pause();
}

}  // namespace screen::desktop

// freeglut maps its window inside glutCreateWindow, and a window manager reads
// the class at that map, when it takes the window. So the program's own
// XMapWindow stands in for Xlib's (the dynamic linker binds freeglut's call to
// the program's definition first): it names the window being created, then
// maps it with Xlib's.
extern "C" int XMapWindow(Display* display, Window window) {
  static const auto xlib_map = reinterpret_cast<int (*)(Display*, Window)>(dlsym(RTLD_NEXT, "XMapWindow"));
  if (const char* name = screen::desktop::name_at_map.exchange(nullptr))
    screen::desktop::name_the_window(display, window, name);
  return xlib_map(display, window);
}
