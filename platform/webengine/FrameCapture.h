#pragma once

// A page's pictures: the web process's drawing of the part in sight, turned into the program's
// pixels, and sent only when it (or the whole page's size) changed.

#include "platform/webengine/WebEngine.h"

#include <cairo.h>
#include <glib.h>
#include <jsc/jsc.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace webengine {

// How often a page in motion is looked at for a new picture, and how long after its last change
// it is still looked at (a picture arriving, a script's timer) before the engine rests.
constexpr guint kFrameIntervalMs = 120;
constexpr auto kFrameRestAfter = std::chrono::seconds(4);

class FrameCapture {
 public:
  using Clock = std::chrono::steady_clock;

  // The size a part in sight of `width` by `height` points is drawn at: `scale` pixels a point,
  // the view's window `pixelWidth` by `pixelHeight`.
  struct DrawnSize {
    double scale;
    int pixelWidth, pixelHeight;
  };
  static DrawnSize drawnSize(double width, double height, double scale);

  // The script that measures the whole page ("width,height").
  static const char* const kContentSizeScript;
  // The whole page's size the script answered, or nothing (0, 0).
  static std::pair<double, double> contentSizeOf(JSCValue* answer);
  // The snapshot's pixels as the program's picture, drawn at `scale`; the snapshot is let go.
  static std::shared_ptr<Frame> pictureOf(cairo_surface_t* snapshot, double scale);
  // The caret's hidden half: where `shown` (drawn with the caret) and `bare` (the same moment drawn
  // with the focused element's caret made clear) differ, with `bare`'s pixels there, when they
  // differ only about the caret's place the engine told (`caret`: x, y, width, height in pixels).
  // Anything else that changed between the two pictures (an animation) reaches beyond it: then
  // nothing, and the caret stands still in that picture.
  struct Area {
    int x, y, width, height;
  };
  static std::optional<Frame::CaretHidden> caretHiddenOf(const Frame& shown, const Frame& bare, Area caret);

  // The page changed: it is looked at for a while longer.
  void changed() { lastChange_ = Clock::now(); }
  // Nothing changed for long enough: the page is looked at no more until it changes.
  bool resting() const { return Clock::now() - lastChange_ > kFrameRestAfter; }
  // The next picture goes out even when it looks as the last one sent.
  void forget() { lastFrame_.reset(); }
  // Whether the picture or the page's size differ from what went out last; if so, they are now
  // what went out last.
  bool isNew(const std::shared_ptr<const Frame>& frame, double contentWidth, double contentHeight);

 private:
  Clock::time_point lastChange_;
  std::shared_ptr<const Frame> lastFrame_;
  double lastContentW_ = -1, lastContentH_ = -1;
};

}  // namespace webengine
