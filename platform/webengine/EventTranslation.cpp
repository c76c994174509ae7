#include "platform/webengine/EventTranslation.h"

#include <webkit2/webkit2.h>

#include <cstdio>

namespace webengine {

namespace {

std::string quoteJson(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  // Line and paragraph separators end a line inside a script's string.
  for (const char* sep : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    for (size_t at = out.find(sep); at != std::string::npos; at = out.find(sep, at))
      out.replace(at, 3, sep[2] == '\xA8' ? "\\u2028" : "\\u2029");
  }
  return out + "\"";
}

}  // namespace

void EventTranslator::sendButton(const EventTarget& target, GdkEventType type, double x, double y, int64_t at) const {
  GdkWindow* window = gtk_widget_get_window(target.view);
  if (!window) return;
  GdkEvent* event = gdk_event_new(type);
  // The engine reads an event's time as the monotonic clock's milliseconds: the page's process
  // stamps the page's events with it.
  const int64_t current = g_get_monotonic_time();
  const auto now = guint32((at > 0 && at <= current ? at : current) / 1000);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.send_event = TRUE;
    event->motion.time = now;
    event->motion.x = x * target.scale;
    event->motion.y = y * target.scale;
    event->motion.state = buttonDown_ ? GDK_BUTTON1_MASK : 0;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = now;
    event->button.x = x * target.scale;
    event->button.y = y * target.scale;
    event->button.button = 1;
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  }
  if (target.pointer) gdk_event_set_device(event, target.pointer);
  gtk_widget_event(target.view, event);
  gdk_event_free(event);
}

void EventTranslator::pointer(const EventTarget& target, Pointer kind, double x, double y, int64_t at) {
  switch (kind) {
    case Pointer::Down:
      sendButton(target, GDK_MOTION_NOTIFY, x, y, at);
      buttonDown_ = true;
      sendButton(target, GDK_BUTTON_PRESS, x, y, at);
      break;
    case Pointer::Move: sendButton(target, GDK_MOTION_NOTIFY, x, y); break;
    case Pointer::Up:
      sendButton(target, GDK_BUTTON_RELEASE, x, y);
      buttonDown_ = false;
      break;
  }
}

void EventTranslator::wheel(const EventTarget& target, double x, double y, double dx, double dy) {
  GdkWindow* window = gtk_widget_get_window(target.view);
  if (!window) return;
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(window));
  event->scroll.send_event = TRUE;
  event->scroll.time = guint32(g_get_monotonic_time() / 1000);
  event->scroll.x = x * target.scale;
  event->scroll.y = y * target.scale;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  // A wheel's step is about 40 points of the page.
  event->scroll.delta_x = dx / 40;
  event->scroll.delta_y = dy / 40;
  if (target.pointer) gdk_event_set_device(event, target.pointer);
  gtk_widget_event(target.view, event);
  gdk_event_free(event);
}

void EventTranslator::sendKey(const EventTarget& target, guint keyval, guint state) {
  GdkWindow* window = gtk_widget_get_window(target.view);
  if (!window) return;
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = guint32(g_get_monotonic_time() / 1000);
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0)
      event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    if (target.keyboard) gdk_event_set_device(event, target.keyboard);
    gtk_widget_event(target.view, event);
    gdk_event_free(event);
  }
}

void EventTranslator::key(const EventTarget& target, Key key, bool shift) {
  const guint state = shift ? GDK_SHIFT_MASK : 0;
  switch (key) {
    case Key::Backspace: sendKey(target, GDK_KEY_BackSpace, state); break;
    case Key::Return: sendKey(target, GDK_KEY_Return, state); break;
    case Key::Tab: sendKey(target, shift ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab, state); break;
    case Key::Delete: sendKey(target, GDK_KEY_Delete, state); break;
    case Key::Left: sendKey(target, GDK_KEY_Left, state); break;
    case Key::Right: sendKey(target, GDK_KEY_Right, state); break;
    case Key::Up: sendKey(target, GDK_KEY_Up, state); break;
    case Key::Down: sendKey(target, GDK_KEY_Down, state); break;
    case Key::Home: sendKey(target, GDK_KEY_Home, state); break;
    case Key::End: sendKey(target, GDK_KEY_End, state); break;
    case Key::SelectAll: sendKey(target, GDK_KEY_a, GDK_CONTROL_MASK); break;
    // The engine's own key bindings make these its editing commands (a word deleted or passed),
    // after the page's script has seen the key.
    case Key::WordLeft: sendKey(target, GDK_KEY_Left, state | GDK_CONTROL_MASK); break;
    case Key::WordRight: sendKey(target, GDK_KEY_Right, state | GDK_CONTROL_MASK); break;
    case Key::DeleteWordBackward: sendKey(target, GDK_KEY_BackSpace, GDK_CONTROL_MASK); break;
    case Key::DeleteWordForward: sendKey(target, GDK_KEY_Delete, GDK_CONTROL_MASK); break;
    // Bound to no key of the engine's: its editing commands themselves.
    case Key::Undo: webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(target.view), "Undo"); break;
    case Key::Redo: webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(target.view), "Redo"); break;
  }
}

std::string EventTranslator::typingScript(const std::string& text) {
  // Committed text, as an input method hands it over (Chinese included): the page takes it where its
  // caret is, with the input events a typed word makes.
  return "document.execCommand('insertText', false, " + quoteJson(text) + ")";
}

}  // namespace webengine
