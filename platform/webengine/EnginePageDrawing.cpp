// A page's pictures: the view drawn at the size in sight, taken while it changes, and sent with the
// whole page's size.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"

#include <algorithm>
#include <cstdio>

namespace webengine {

void EnginePage::wake() {
  capture_.changed();
  if (frameTimer_ || !view_) return;
  frameTimer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kFrameIntervalMs,
      [](gpointer data) -> gboolean {
        auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
        if (!self) return G_SOURCE_REMOVE;
        if (self->capture_.resting()) {
          self->frameTimer_ = 0;
          // No picture comes now to say a size: the program is not kept waiting for one.
          self->sizeSeen(false);
          return G_SOURCE_REMOVE;
        }
        self->frameTick();
        return G_SOURCE_CONTINUE;
      },
      weakHandle(), [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
}

void EnginePage::frameTick() {
  if (!frameInFlight_ && width_ > 0 && height_ > 0) takeFrame();
}

void EnginePage::takeFrame() {
  frameInFlight_ = true;
  pictureDocument_ = documents_;
  // With the page's selection drawn (a word picked, a field's text chosen), as a browser shows it.
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_INCLUDE_SELECTION_HIGHLIGHTING, nullptr, onSnapshot,
                               engine_.holdCall({this, weak_from_this(), nullptr, nullptr, resizes_}));
}

// A picture's answer: the call it was asked under, and its page and picture while the page is
// still there (the picture is let go here otherwise). No picture is in flight any more.
std::optional<EnginePage::SnapshotAnswer> EnginePage::snapshotAnswer(GObject* source, GAsyncResult* result,
                                                                     gpointer data) {
  auto call = WebKitEngine::takeCall(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  auto self = call ? call->page.lock() : nullptr;
  if (error) g_error_free(error);
  if (!self) {
    if (surface) cairo_surface_destroy(surface);
    return std::nullopt;
  }
  self->frameInFlight_ = false;
  return SnapshotAnswer{std::move(*call), std::move(self), surface};
}

void EnginePage::onSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto answer = snapshotAnswer(source, result, data);
  if (!answer) return;
  const auto& [call, self, surface] = *answer;
  if (!surface) return;
  if (!self->shows(source) || self->pictureDocument_ != self->documents_) {
    cairo_surface_destroy(surface);
    self->wake();
    return;
  }
  std::shared_ptr<Frame> frame = FrameCapture::pictureOf(surface, self->scale_);
  frame->document = self->pictureDocument_;
  // Where a field is being edited, the same moment is drawn without its caret too: the program
  // blinks the caret as a person's desktop does, while every picture it takes shows it steady. The
  // engine draws a caret in every picture (its own blinking is off), so the focused element's caret
  // is made clear for that one picture by a style sheet of the person's level, which no page's
  // rule outweighs; the engine takes it before the picture, in order. A caret whose colour the page
  // animates stays drawn in that picture: it then stands still, as it did.
  if (self->caretArea_) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(self->view_);
    if (!self->caretHiding_)
      self->caretHiding_ = webkit_user_style_sheet_new("*:focus{caret-color:transparent!important}",
                                                       WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                       WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, self->caretHiding_);
    self->frameInFlight_ = true;
    webkit_web_view_get_snapshot(self->view_, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_INCLUDE_SELECTION_HIGHLIGHTING, nullptr, onBareSnapshot,
                                 self->engine_.holdCall({self.get(), self, frame, nullptr, call.resizes}));
    return;
  }
  self->measure(std::move(frame), call.resizes);
}

void EnginePage::onBareSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto answer = snapshotAnswer(source, result, data);
  if (!answer) return;
  const auto& [call, self, surface] = *answer;
  if (self->caretHiding_)
    webkit_user_content_manager_remove_style_sheet(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(source)),
                                                   self->caretHiding_);
  auto frame = std::make_shared<Frame>(*call.frame);
  if (surface) {
    const std::shared_ptr<Frame> bare = FrameCapture::pictureOf(surface, self->scale_);
    if (self->caretArea_) frame->caretHidden = FrameCapture::caretHiddenOf(*frame, *bare, *self->caretArea_);
  }
  self->measure(std::move(frame), call.resizes);
}

void EnginePage::measure(std::shared_ptr<Frame> frame, uint64_t resizes) {
  // The whole page's size goes with the picture, so the program's scroller matches it. Measured
  // in the program's world: the engine runs a script it is asked for as a person's gesture, and a
  // page function run from here (a replaced Array.prototype.join) would step with one several times
  // a second.
  webkit_web_view_evaluate_javascript(view_, FrameCapture::kContentSizeScript, -1, kOwnWorld, nullptr, nullptr,
                                      onContentSize,
                                      engine_.holdCall({this, weak_from_this(), frame, nullptr, resizes}));
}

void EnginePage::onContentSize(GObject* source, GAsyncResult* result, gpointer data) {
  const auto call = WebKitEngine::takeCall(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  auto self = call ? call->page.lock() : nullptr;
  const auto [cw, ch] = FrameCapture::contentSizeOf(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (!self) return;
  std::shared_ptr<const Frame> frame = call->frame;
  if (frame->document != self->documents_) {
    self->wake();
    return;
  }
  // A copy of its own goes to the program: nothing the engine allocates is shared.
  if (self->capture_.isNew(frame, cw, ch))
    self->tell([copy = Frame(*frame), cw, ch](PageListener& l) mutable { l.pageFrame(std::move(copy), cw, ch); });
  // Measured after the document's last size change: the program has the size it came to.
  if (call->resizes == self->resizes_) self->sizeSeen(false);
}

void EnginePage::sizeSeen(bool pending) {
  if (pending) ++resizes_;
  if (pending == sizePending_) return;
  sizePending_ = pending;
  tell([pending](PageListener& l) { l.pageSizePending(pending); });
}

void EnginePage::onResized(WebKitUserContentManager* content, WebKitJavascriptResult*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (self && self->view_ && webkit_web_view_get_user_content_manager(self->view_) == content) {
    self->sizeSeen(true);
    self->wake();
  }
}

void EnginePage::setViewport(double width, double height, double scale) {
  if (scale <= 0) return;
  if (!view_) {
    // Kept for the view the next load makes.
    width_ = width;
    height_ = height;
    scale_ = scale;
    return;
  }
  const auto [drawnScale, w, h] = FrameCapture::drawnSize(width, height, scale);
  scale = drawnScale;
  if (width == width_ && height == height_ && scale == scale_) return;
  width_ = width;
  height_ = height;
  scale_ = scale;
  // The page lays out at the view's width in points: the window has the pixels, the zoom the scale.
  webkit_web_view_set_zoom_level(view_, scale);
  gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
  gtk_window_resize(GTK_WINDOW(window_), w, h);
  wake();
}

void EnginePage::scrollTo(double x, double y) {
  if (!view_) return;
  char script[96];
  std::snprintf(script, sizeof script, "window.scrollTo(%.1f,%.1f)", x, y);
  webkit_web_view_evaluate_javascript(view_, script, -1, kOwnWorld, nullptr, nullptr, nullptr, nullptr);
  wake();
}

}  // namespace webengine
