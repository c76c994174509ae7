#pragma once

// The program's touches, wheel and keys as a page's view takes them: GDK events given straight to
// the view (its window is offscreen, so no window system routes them), in the view's pixels.

#include "platform/webengine/WebEngine.h"

#include <gtk/gtk.h>

#include <string>

namespace webengine {

// Where a page's events go: its view, drawn at `scale` pixels a point, and the engine's devices.
struct EventTarget {
  GtkWidget* view = nullptr;
  double scale = 1;
  GdkDevice* pointer = nullptr;
  GdkDevice* keyboard = nullptr;
};

// One page's translator: it keeps whether the page's button is held, which a move carries.
class EventTranslator {
 public:
  // `at`: the event's time (g_get_monotonic_time's clock, microseconds; 0: now).
  void pointer(const EventTarget& target, Pointer kind, double x, double y, int64_t at = 0);
  static void wheel(const EventTarget& target, double x, double y, double dx, double dy);
  static void key(const EventTarget& target, Key key, bool shift);
  // Typed text goes where the page's focus is, in whichever frame: a printable key's own events
  // where the keyboard makes the text key by key (the page's key handlers see it), else committed
  // as an input method commits its words.
  static void type(const EventTarget& target, const std::string& text);
  // An input method's composition (empty: none), shown in the page's focused field as the page's
  // own, with the caret `cursor` characters into it.
  static void compose(const EventTarget& target, const std::string& text, unsigned cursor);

 private:
  void sendButton(const EventTarget& target, GdkEventType type, double x, double y, int64_t at = 0) const;
  static void sendKey(const EventTarget& target, guint keyval, guint state);

  bool buttonDown_ = false;
};

// The input method the engine's view takes typed text and compositions from, in place of the
// desktop's (the program's window has the desktop's input method and hands its words on). It hands
// the program where the page's caret is, in the view's pixels, for the candidates to come under it.
using CaretAreaTold = void (*)(gpointer data, int x, int y, int width, int height);
GObject* newPageInputMethod(CaretAreaTold told, gpointer data, GDestroyNotify freeData);

}  // namespace webengine
