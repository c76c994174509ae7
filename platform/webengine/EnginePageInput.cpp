// A person's input to a page: taps, wheels, keys and typed text, the typed input held until the
// page has taken the clicks before it, and the person's input a step of the page may spend.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"

#include <algorithm>

namespace webengine {

namespace {

// How often a page that has not said it took a click is looked at (a script of the program's world
// that answers at once): its input waits while its process answers no look, and goes on once the
// process has answered this many looks in a row without word of the click (a document the
// program's world is not in, such as a blank page). A process that has answered none of this many
// looks is said to have stopped answering: the engine says so only for a key, not for a click.
constexpr guint kClickLookMs = 1000;
constexpr int kClickLooksAnswered = 5;
constexpr int kClickLooksSilent = 3;

// How long a person's tap or key may stand behind a step of the page. The engine itself carries
// the input's gesture for at most a second (through a timer the input's handler set); this only
// bounds the inputs a page may spend, and leaves a busy machine's slowness room.
constexpr gint64 kPersonsInputLifeMicroseconds = 10 * G_USEC_PER_SEC;

}  // namespace

EventTarget EnginePage::eventTarget() const {
  return {GTK_WIDGET(view_), scale_, engine_.pointerDevice(), engine_.keyboardDevice()};
}

void EnginePage::pointer(Pointer kind, double x, double y, uint64_t document, int64_t pressedAt) {
  if (!view_) return;
  if (kind == Pointer::Down) clickDropped_ = document != documents_;
  if (clickDropped_) return;
  // The press carries the time the person pressed, which the page's process judges it by (the
  // program's world refuses a press older than the document it reaches).
  events_.pointer(eventTarget(), kind, x, y, kind == Pointer::Down ? pressedAt : 0);
  if (kind == Pointer::Up) {
    personsInput_ = g_get_monotonic_time();
    // The engine sends a click's events to the page's process one after another as each is taken,
    // while typed text and keys go at once: on a busy process they would arrive before the click
    // had put the focus anywhere.
    ++clicksInFlight_;
    looksAnswered_ = 0;
    watchClicks();
  }
  wake();
}

void EnginePage::input(std::function<void()> send) {
  if (clicksInFlight_ > 0)
    heldInput_.push_back(std::move(send));
  else
    send();
}

void EnginePage::clickTaken(bool all) {
  clicksInFlight_ = all ? 0 : std::max(0, clicksInFlight_ - 1);
  looksAnswered_ = looksSilent_ = 0;
  if (toldSilent_) {
    toldSilent_ = false;
    tell([](PageListener& l) { l.pageAnswering(true); });
  }
  if (clicksInFlight_ > 0) return;
  if (clickTimer_) g_source_remove(clickTimer_);
  clickTimer_ = 0;
  auto held = std::move(heldInput_);
  heldInput_.clear();
  for (auto& send : held) send();
}

void EnginePage::watchClicks() {
  if (clickTimer_) return;
  clickTimer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kClickLookMs,
      [](gpointer data) -> gboolean {
        auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
        if (!self) return G_SOURCE_REMOVE;
        if (!self->view_ || self->clicksInFlight_ == 0) {
          self->clickTimer_ = 0;
          return G_SOURCE_REMOVE;
        }
        self->lookAtClicks();
        return G_SOURCE_CONTINUE;
      },
      weakHandle(), [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
}

void EnginePage::lookAtClicks() {
  if (lookOut_) {
    // The last look is still unanswered: the process is busy, and its input waits however long.
    looksAnswered_ = 0;
    if (++looksSilent_ >= kClickLooksSilent && !toldSilent_) {
      toldSilent_ = true;
      engine_.log(true, "a web page stopped answering");
      tell([](PageListener& l) { l.pageAnswering(false); });
    }
    return;
  }
  lookOut_ = true;
  webkit_web_view_evaluate_javascript(
      view_, "0", -1, kOwnWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto call = WebKitEngine::takeCall(data);
        GError* error = nullptr;
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
          g_object_unref(value);
        if (error) g_error_free(error);
        auto self = call ? call->page.lock() : nullptr;
        if (!self) return;
        self->lookOut_ = false;
        self->looksSilent_ = 0;
        if (self->toldSilent_) {
          self->toldSilent_ = false;
          self->tell([](PageListener& l) { l.pageAnswering(true); });
        }
        if (self->clicksInFlight_ > 0 && ++self->looksAnswered_ >= kClickLooksAnswered) self->clickTaken(true);
      },
      engine_.holdCall({this, weak_from_this(), nullptr, nullptr}));
}

void EnginePage::wheel(double x, double y, double dx, double dy) {
  if (!view_) return;
  EventTranslator::wheel(eventTarget(), x, y, dx, dy);
  wake();
}

void EnginePage::typeText(const std::string& text) {
  if (!view_ || text.empty()) return;
  input([this, text] {
    if (!view_) return;
    EventTranslator::type(eventTarget(), text);
    wake();
  });
}

void EnginePage::compose(const std::string& text, size_t cursor) {
  if (!view_) return;
  input([this, text, cursor] {
    if (!view_) return;
    EventTranslator::compose(eventTarget(), text, unsigned(cursor));
    wake();
  });
}

void EnginePage::onCaretArea(gpointer page, int x, int y, int width, int height) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(page)->lock();
  if (!self || self->scale_ <= 0) return;
  const double s = self->scale_;
  self->caretArea_ = FrameCapture::Area{x, y, width, height};
  self->wake();
  self->tell([x = x / s, y = y / s, w = width / s, h = height / s](PageListener& l) { l.pageCaret(x, y, w, h); });
}

void EnginePage::key(Key key, bool shift) {
  if (!view_) return;
  input([this, key, shift] {
    if (!view_) return;
    personsInput_ = g_get_monotonic_time();
    EventTranslator::key(eventTarget(), key, shift);
    wake();
  });
}

bool EnginePage::spendPersonsInput(bool gesture) {
  if (!gesture || !personsInput_) return false;
  const bool fresh = g_get_monotonic_time() - personsInput_ <= kPersonsInputLifeMicroseconds;
  personsInput_ = 0;
  return fresh;
}

void EnginePage::onClickTaken(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  if (auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock()) self->clickTaken();
}

}  // namespace webengine
