// The benchmark's eye on the X screen: it starts a program or types to it
// with XTest, then reads the screen with XGetImage in a tight loop and reports
// how long it took until the screen showed the result.
//
//   screen_watch first-frame X,Y=RRGGBB ... -- PROGRAM [ARG ...]
//     Starts PROGRAM and prints "first_frame_ms T": the milliseconds from its
//     start until every point shows its colour, then kills it. The points are
//     given in the 640 x 400 picture and looked for both in a 640 x 400 window
//     at the screen's corner and full screen (1280 x 800), whichever comes first.
//
//   screen_watch keys WINDOW X,Y,W,H KEY ...
//     Types each KEY (an X keysym name) to WINDOW and waits until the screen
//     region X,Y,W,H has changed and then stayed still. For a KEY written
//     with a leading "+" it prints "key NAME ms T": the milliseconds from the
//     key to the first moment the region showed its final content (or
//     "key NAME unchanged" when the region did not change).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPollPause = 200us;     // between two reads of the screen, to leave the server room
constexpr auto kStill = 250ms;         // a region unchanged this long has settled
constexpr auto kChangeLimit = 2s;      // a key that changes nothing within this is reported unchanged
constexpr auto kFirstFrameLimit = 20s;
// A measured key waits a random part of this after the region settled, so that
// keys do not fall at one fixed moment of a window's redraw rhythm.
constexpr int kScatterUs = 50000;
constexpr int kScales[] = {1, 2};      // the window at its first size, and full screen

double ms_since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Point {
  int x, y;
  unsigned long rgb;
};

unsigned long rgb_at(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0ul;
  unsigned long pixel = XGetPixel(image, 0, 0);
  unsigned long rgb = (pixel & image->red_mask) | (pixel & image->green_mask) | (pixel & image->blue_mask);
  XDestroyImage(image);
  return rgb;
}

// Whether every point shows its colour at one of the scales.
bool shows(Display* display, const std::vector<Point>& points) {
  for (int scale : kScales) {
    bool all = true;
    for (const Point& p : points)
      if (rgb_at(display, p.x * scale, p.y * scale) != p.rgb) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

int first_frame(Display* display, const std::vector<Point>& points, char** argv) {
  // The last run's window must be gone, or its picture would count.
  auto gone_by = Clock::now() + 5s;
  while (shows(display, points)) {
    if (Clock::now() > gone_by) return std::fprintf(stderr, "screen_watch: the points show before the start\n"), 1;
    std::this_thread::sleep_for(10ms);
  }
  pid_t child;
  auto start = Clock::now();
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
    return std::fprintf(stderr, "screen_watch: cannot start %s\n", argv[0]), 1;
  bool seen = false;
  while (!(seen = shows(display, points)) && Clock::now() - start < kFirstFrameLimit &&
         waitpid(child, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(kPollPause);
  auto end = Clock::now();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!seen) return std::fprintf(stderr, "screen_watch: %s never showed the points\n", argv[0]), 1;
  std::printf("first_frame_ms %.2f\n", ms_since(start, end));
  return 0;
}

// The region's pixels as they are on screen now.
std::vector<char> grab(Display* display, const XRectangle& region) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), region.x, region.y, region.width,
                            region.height, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
  XDestroyImage(image);
  return pixels;
}

void type(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

// Types one key and follows the region until it settles; returns the
// milliseconds to its final content, or a negative value if nothing changed.
double type_and_follow(Display* display, const XRectangle& region, KeyCode code) {
  std::vector<char> before = grab(display, region);
  struct Sight {
    Clock::time_point when;
    std::vector<char> pixels;
  };
  std::vector<Sight> sights;  // each new content of the region, when it was first seen
  auto start = Clock::now();
  type(display, code);
  for (;;) {
    std::vector<char> now = grab(display, region);
    auto when = Clock::now();
    const std::vector<char>& last = sights.empty() ? before : sights.back().pixels;
    if (now != last) sights.push_back({when, std::move(now)});
    if (sights.empty() ? when - start > kChangeLimit : when - sights.back().when > kStill) break;
    std::this_thread::sleep_for(kPollPause);
  }
  if (sights.empty()) return -1;
  for (const Sight& s : sights)
    if (s.pixels == sights.back().pixels) return ms_since(start, s.when);
  return -1;  // not reached: the last sight matches itself
}

int type_keys(Display* display, Window window, const XRectangle& region, int count, char** keys) {
  std::mt19937 chance(1);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  for (int i = 0; i < count; ++i) {
    bool measured = keys[i][0] == '+';
    const char* name = keys[i] + measured;
    KeySym symbol = XStringToKeysym(name);
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) return std::fprintf(stderr, "screen_watch: no key %s\n", name), 1;
    if (measured) std::this_thread::sleep_for(std::chrono::microseconds(chance() % kScatterUs));
    double ms = type_and_follow(display, region, code);
    if (!measured) continue;
    if (ms < 0)
      std::printf("key %s unchanged\n", name);
    else
      std::printf("key %s ms %.2f\n", name, ms);
    std::fflush(stdout);
  }
  return 0;
}

bool parse_point(const char* text, Point& p) {
  return std::sscanf(text, "%d,%d=%lx", &p.x, &p.y, &p.rgb) == 3;
}

int usage() {
  std::fprintf(stderr,
               "usage: screen_watch first-frame X,Y=RRGGBB ... -- PROGRAM [ARG ...]\n"
               "       screen_watch keys WINDOW X,Y,W,H [+]KEY ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::fprintf(stderr, "screen_watch: no display\n"), 1;
  std::string command = argv[1];
  if (command == "first-frame") {
    std::vector<Point> points;
    int i = 2;
    for (Point p; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
      if (!parse_point(argv[i], p)) return usage();
      points.push_back(p);
    }
    if (points.empty() || i + 1 >= argc) return usage();
    return first_frame(display, points, argv + i + 1);
  }
  if (command == "keys" && argc >= 5) {
    int x, y;
    unsigned width, height;
    if (std::sscanf(argv[3], "%d,%d,%u,%u", &x, &y, &width, &height) != 4) return usage();
    XRectangle region{short(x), short(y), static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    return type_keys(display, std::strtoul(argv[2], nullptr, 0), region, argc - 4, argv + 4);
  }
  return usage();
}
