/*
 * Asks, in a small X window on a connection of its own, whether the program should go on after a
 * run-time error, and blocks until there is an answer. ask_in_dialog opens the display, loads the
 * "fixed" font and builds three lines of text. lay_out then sizes the window and places its
 * buttons, and it has to run before open_window, which takes its size and position from that
 * layout. The loop hands each X event to answer_of. Between batches of events it asks give_up()
 * and sleeps on the connection for at most kGiveUpCheckMs.
 */
#include "screen/desktop/error_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "screen/desktop/report.h"

namespace screen::desktop {
namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 16;
// The poll timeout: give_up() is asked at least every 50 ms even when no X event comes, so about
// twenty times a second.
constexpr int kGiveUpCheckMs = 50;

struct Button {
  int x, y;
  const char* label;
  bool contains(int px, int py) const {
    // Half-open on both axes: a button at x 100 takes clicks at x 100 to 179, and 180 misses.
    return px >= x && px < x + kButtonWidth && py >= y && py < y + kButtonHeight;
  }
};

// The dialog window with its text and buttons.
struct Dialog {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  std::vector<std::string> lines;
  int width = 0, height = 0, line_height = 0;
  Button yes{}, no{};

  // Needs font loaded, so only after XLoadQueryFont has succeeded.
  int text_width(const std::string& s) const { return XTextWidth(font, s.data(), int(s.size())); }

  void draw_centred(const std::string& s, int left, int right, int baseline) const {
    // Centres with integer division: with left 0, right 300 and text 101 wide, x is 99. Text wider
    // than the span starts left of `left`.
    XDrawString(display, window, gc, left + (right - left - text_width(s)) / 2, baseline, s.data(), int(s.size()));
  }

  // Draws on every qualifying Expose, so text and buttons are redrawn whole after each clear.
  void draw() const {
    XClearWindow(display, window);
    for (std::size_t i = 0; i < lines.size(); ++i)
      draw_centred(lines[i], 0, width, kMargin + font->ascent + int(i) * line_height);
    for (const Button& b : {yes, no}) {
      XDrawRectangle(display, window, gc, b.x, b.y, kButtonWidth - 1, kButtonHeight - 1);
      // Baseline that centres the font's ink in the button: with ascent 11 and descent 2, (26 + 11
      // - 2) / 2 = 17 below the top.
      draw_centred(b.label, b.x, b.x + kButtonWidth, b.y + (kButtonHeight + font->ascent - font->descent) / 2);
    }
    XFlush(display);
  }
};

// Lays the dialog out around its text, centred on the screen.
void lay_out(Dialog& dialog) {
  // Four pixels of leading between text lines.
  dialog.line_height = dialog.font->ascent + dialog.font->descent + 4;
  int text = 0;
  for (auto& line : dialog.lines) text = std::max(text, dialog.text_width(line));
  // At least the two buttons and their gap: 80 + 80 + 16 = 176, plus 32 of margins gives 208 for
  // short text.
  dialog.width = std::max(text, 2 * kButtonWidth + kButtonGap) + 2 * kMargin;
  // With 3 lines of height 17: 16 + 51 + 8 = 75, then the height is 75 + 26 + 16 = 117.
  int buttons_top = kMargin + int(dialog.lines.size()) * dialog.line_height + kMargin / 2;
  dialog.height = buttons_top + kButtonHeight + kMargin;
  // Buttons sit symmetrically about the centre: at width 208, Yes starts at 104 - 8 - 80 = 16 and
  // No at 112.
  dialog.yes = {dialog.width / 2 - kButtonGap / 2 - kButtonWidth, buttons_top, "Yes"};
  dialog.no = {dialog.width / 2 + kButtonGap / 2, buttons_top, "No"};
}

// Creates and maps the window: a fixed-size dialog, modal for `parent`.
void open_window(Dialog& dialog, Window parent) {
  Display* d = dialog.display;
  int screen = DefaultScreen(d);
  // Centred on the default screen; a dialog larger than the screen gets negative coordinates.
  int x = (DisplayWidth(d, screen) - dialog.width) / 2, y = (DisplayHeight(d, screen) - dialog.height) / 2;
  dialog.window = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, dialog.width, dialog.height, 1,
                                      BlackPixel(d, screen), WhitePixel(d, screen));
  XStoreName(d, dialog.window, "Run-time error");
  if (parent) XSetTransientForHint(d, dialog.window, parent);

  XSizeHints* size = XAllocSizeHints();
  // Equal minimum and maximum sizes ask the window manager for a fixed size.
  size->flags = PPosition | PSize | PMinSize | PMaxSize;
  size->x = x;
  size->y = y;
  size->width = size->min_width = size->max_width = dialog.width;
  size->height = size->min_height = size->max_height = dialog.height;
  XSetWMNormalHints(d, dialog.window, size);
  XFree(size);

  // Type and state are set before XMapRaised, so the manager has them when it takes the window.
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(d, dialog.window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  Atom modal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
  XChangeProperty(d, dialog.window, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&modal), 1);
  // With WM_DELETE_WINDOW, the close button arrives as a ClientMessage instead of the connection
  // being ended.
  Atom close = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, dialog.window, &close, 1);

  dialog.gc = XCreateGC(d, dialog.window, 0, nullptr);
  XSetForeground(d, dialog.gc, BlackPixel(d, screen));
  XSetFont(d, dialog.gc, dialog.font->fid);
  // StructureNotifyMask brings the MapNotify that answer_of uses to take the focus.
  XSelectInput(d, dialog.window, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
  XMapRaised(d, dialog.window);
  XFlush(d);
}

// The answer an event gives, if any.
std::optional<bool> answer_of(const Dialog& dialog, XEvent& event) {
  switch (event.type) {
    case Expose:
      // Only the last Expose of a series redraws, so one exposure draws once.
      if (event.xexpose.count == 0) dialog.draw();
      break;
    case MapNotify:  // the dialog takes the keyboard while it is up
      XSetInputFocus(dialog.display, dialog.window, RevertToPointerRoot, CurrentTime);
      break;
    case KeyPress:
      // Index 0 is the unshifted keysym, so a capital Y still gives XK_y.
      switch (XLookupKeysym(&event.xkey, 0)) {
        case XK_y: case XK_Return: case XK_KP_Enter: return true;
        case XK_n: case XK_Escape: return false;
      }
      break;
    case ButtonPress:
      if (event.xbutton.button != Button1) break;
      if (dialog.yes.contains(event.xbutton.x, event.xbutton.y)) return true;
      if (dialog.no.contains(event.xbutton.x, event.xbutton.y)) return false;
      break;
    // Any ClientMessage on this connection is taken as No.
    case ClientMessage:  // the dialog's own close button counts as No
      return false;
  }
  return std::nullopt;
}

}  // namespace

bool ask_in_dialog(unsigned long parent, int code, const std::string& place, const std::string& message,
                   const std::function<bool()>& give_up) {
  // Without a dialog the error still gets reported, and the answer is No.
  auto refuse = [&](const char* why) {
    report("run-time error %d at %s: %s (%s)", code, place.c_str(), message.c_str(), why);
    return false;
  };
  Display* display = XOpenDisplay(nullptr);
  if (!display) return refuse("no dialog could be shown");
  Dialog dialog;
  dialog.display = display;
  // Without this font nothing can be measured, so the dialog is not shown.
  dialog.font = XLoadQueryFont(display, "fixed");
  if (!dialog.font) {
    XCloseDisplay(display);
    return refuse("the dialog has no font");
  }
  dialog.lines = {"Run-time error " + std::to_string(code) + ": " + message, "at " + place, "Continue?"};
  lay_out(dialog);
  open_window(dialog, parent);

  std::optional<bool> answer;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (!answer) {
    // XPending drains events Xlib has already read, which poll on the socket would not report.
    while (!answer && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      answer = answer_of(dialog, event);
    }
    // Asked after every batch, so a steady stream of events still lets give_up() end the dialog.
    if (!answer && give_up()) answer = false;
    // The result is not needed: a timeout or a readable socket both lead back to the checks above.
    if (!answer) poll(&connection, 1, kGiveUpCheckMs);
  }
  XFreeFont(display, dialog.font);
  XCloseDisplay(display);  // takes the window and its GC along
  return *answer;
}

}  // namespace screen::desktop
