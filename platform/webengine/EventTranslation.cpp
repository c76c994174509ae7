#include "platform/webengine/EventTranslation.h"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace webengine {

void EventTranslator::sendButton(const EventTarget& target, GdkEventType type, double x, double y, int64_t at) const {
  GdkWindow* window = gtk_widget_get_window(target.view);
  if (!window) return;
  GdkEvent* event = gdk_event_new(type);
  // The engine reads an event's time as the monotonic clock's milliseconds: the page's process
  // stamps the page's events with it, and refuses a press made before its document began. Past what
  // the event's field holds (some fifty days after the machine started) the time would read as long
  // ago, and every press would be refused: the engine then stamps the event as it takes it.
  const int64_t current = g_get_monotonic_time();
  const int64_t ms = (at > 0 && at <= current ? at : current) / 1000;
  const auto now = current / 1000 <= int64_t(G_MAXUINT32) ? guint32(ms) : guint32(GDK_CURRENT_TIME);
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

namespace {

// The view's input method: no key is its own (the engine takes each as the keyboard's), and what it
// is handed to commit or compose it hands the engine by the signals the engine listens to.
struct PageInputMethod {
  WebKitInputMethodContext parent;
  gchar* preedit;
  guint cursor;
  CaretAreaTold told;
  gpointer data;
  GDestroyNotify freeData;
};
struct PageInputMethodClass {
  WebKitInputMethodContextClass parent;
};
G_DEFINE_TYPE(PageInputMethod, page_input_method, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

void page_input_method_init(PageInputMethod*) {}

void page_input_method_class_init(PageInputMethodClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
    auto* method = reinterpret_cast<PageInputMethod*>(object);
    g_free(method->preedit);
    if (method->freeData) method->freeData(method->data);
    G_OBJECT_CLASS(page_input_method_parent_class)->finalize(object);
  };
  auto* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
  context->get_preedit = [](WebKitInputMethodContext* self, gchar** text, GList** underlines, guint* cursor) {
    auto* method = reinterpret_cast<PageInputMethod*>(self);
    if (text) *text = g_strdup(method->preedit ? method->preedit : "");
    // The engine underlines the whole composition, as an input method's own is drawn.
    if (underlines) *underlines = nullptr;
    if (cursor) *cursor = method->cursor;
  };
  context->filter_key_event = [](WebKitInputMethodContext*, GdkEventKey*) -> gboolean { return FALSE; };
  context->notify_cursor_area = [](WebKitInputMethodContext* self, int x, int y, int width, int height) {
    auto* method = reinterpret_cast<PageInputMethod*>(self);
    if (method->told) method->told(method->data, x, y, width, height);
  };
  // The engine let go of the composition (the field lost the focus): none is under way here either.
  context->reset = [](WebKitInputMethodContext* self) {
    auto* method = reinterpret_cast<PageInputMethod*>(self);
    g_clear_pointer(&method->preedit, g_free);
    method->cursor = 0;
  };
}

PageInputMethod* pageInputMethodOf(const EventTarget& target) {
  if (!target.view) return nullptr;
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(WEBKIT_WEB_VIEW(target.view));
  return context && G_TYPE_CHECK_INSTANCE_TYPE(context, page_input_method_get_type())
             ? reinterpret_cast<PageInputMethod*>(context)
             : nullptr;
}

// The key that alone makes the character on the engine's keyboard, or 0.
guint keyAlone(gunichar c) {
  if (c < 0x20 || c > 0x7E) return 0;
  return gdk_unicode_to_keyval(c);
}

}  // namespace

GObject* newPageInputMethod(CaretAreaTold told, gpointer data, GDestroyNotify freeData) {
  auto* method = static_cast<PageInputMethod*>(g_object_new(page_input_method_get_type(), nullptr));
  method->told = told;
  method->data = data;
  method->freeData = freeData;
  return G_OBJECT(method);
}

void EventTranslator::type(const EventTarget& target, const std::string& text) {
  if (!target.view || text.empty() || !g_utf8_validate(text.c_str(), gssize(text.size()), nullptr)) return;
  // Keys go to the page one after another as each is taken, a commit at once: text the keyboard
  // makes (a person's keys come one at a time) goes as keys, anything else at once as a commit.
  PageInputMethod* method = pageInputMethodOf(target);
  const glong length = g_utf8_strlen(text.c_str(), -1);
  // Words an input method chose take the place of its composition, whatever they are.
  bool keys = length <= 64 && !(method && method->preedit);
  for (const char* c = text.c_str(); keys && *c; c = g_utf8_next_char(c)) keys = keyAlone(g_utf8_get_char(c)) != 0;
  if (keys) {
    for (const char* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
      const gunichar ch = g_utf8_get_char(c);
      sendKey(target, keyAlone(ch), g_unichar_isupper(ch) ? GDK_SHIFT_MASK : 0);
    }
    return;
  }
  if (!method) return;
  // A commit takes the place of a composition under way, as an input method's chosen words do.
  g_clear_pointer(&method->preedit, g_free);
  method->cursor = 0;
  g_signal_emit_by_name(method, "committed", text.c_str());
}

void EventTranslator::compose(const EventTarget& target, const std::string& text, unsigned cursor) {
  PageInputMethod* method = pageInputMethodOf(target);
  if (!method || !g_utf8_validate(text.c_str(), gssize(text.size()), nullptr)) return;
  const bool was = method->preedit != nullptr;
  if (text.empty()) {
    if (!was) return;
    g_clear_pointer(&method->preedit, g_free);
    method->cursor = 0;
    g_signal_emit_by_name(method, "preedit-changed");
    g_signal_emit_by_name(method, "preedit-finished");
    return;
  }
  if (!was) g_signal_emit_by_name(method, "preedit-started");
  g_free(method->preedit);
  method->preedit = g_strdup(text.c_str());
  method->cursor = std::min<guint>(cursor, guint(g_utf8_strlen(text.c_str(), -1)));
  g_signal_emit_by_name(method, "preedit-changed");
}

}  // namespace webengine
