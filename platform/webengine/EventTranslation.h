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
  // The script that types committed `text` into the page.
  static std::string typingScript(const std::string& text);

 private:
  void sendButton(const EventTarget& target, GdkEventType type, double x, double y, int64_t at = 0) const;
  static void sendKey(const EventTarget& target, guint keyval, guint state);

  bool buttonDown_ = false;
};

}  // namespace webengine
