#pragma once

#include "platform/render/Canvas.h"
#include "platform/render/Color.h"
#include "platform/render/ViewDrawers.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

namespace render {

struct RenderOptions {
  // Pixels per point; 0: the device screen's scale.
  double scale = 0;
  // What shows where no window covers the screen.
  Color backdrop = Color::black();
  // The status bar (20 pt, in the application's status-bar style, unless the application hides it).
  bool statusBar = true;
  // Action sheets, alerts and the progress HUD over the windows.
  bool overlays = true;
  // A missing picture as a box with its name, so a test's picture shows what is missing; what a
  // person sees (the application's pictures, the window) leaves a blank instead.
  bool missingImagesShown = true;
  // The canvas keeps every text it draws (Canvas::drawnTexts), for tests.
  bool recordsTexts = false;
};

// Draws view trees of the UI model as they stand: frames, bounds origins (scroll offsets),
// transforms, clipping, alpha, background colours, layer corners, borders and shadows, and what
// each view class draws of its own (ViewDrawers). It only reads the model: it neither lays out nor
// changes anything, so the caller lays the windows out first (as the UI driver does before it reads
// them) when it wants the picture of a settled layout.
class ViewRenderer {
 public:
  explicit ViewRenderer(RenderOptions options = {}, const ViewDrawers& drawers = ViewDrawers::shared());

  const RenderOptions& options() const { return options_; }
  const ViewDrawers& drawers() const { return drawers_; }

  // Draws a view and its subtree where its frame puts it in the canvas's current coordinates (its
  // superview's). A hidden view is drawn when `evenIfHidden` (a window asked for by name).
  void drawView(const ui::View& view, Canvas& canvas, bool evenIfHidden = false) const;
  // The subviews of a view, in the canvas's current coordinates taken as the view's bounds
  // coordinates (for drawers that draw their view's children themselves).
  void drawSubviews(const ui::View& view, DrawContext& context) const;

  // The status bar, sheets, alerts and HUD, over whatever the canvas holds (screen coordinates).
  void drawStatusBar(Canvas& canvas) const;
  void drawOverlays(Canvas& canvas) const;

  // A screen picture: the windows back to front (each at its frame), with the status bar between
  // the windows below the status-bar level and those above it, then the overlays.
  Canvas renderWindows(const std::vector<const ui::Window*>& backToFront) const;
  // A window, with the shown windows in front of it (higher level, or the same level shown later)
  // and the overlays.
  Canvas renderWindow(const ui::Window& window) const;
  // Every shown window of the application, back to front, and the overlays.
  Canvas renderApplication() const;
  // A view alone, in its bounds, without status bar or overlays (a snapshot of the view); clear
  // where the view draws nothing.
  Canvas snapshot(const ui::View& view) const;

 private:
  double scale() const;
  void drawTree(const ui::View& view, DrawContext& context, bool evenIfHidden) const;

  RenderOptions options_;
  const ViewDrawers& drawers_;
};

// The shell's entry calls. Each writes a PNG of the screen; false (and a log line) when the file
// cannot be written.
// A window with the windows in front of it, the status bar, alerts and the HUD.
bool renderWindowToPng(const ui::Window& window, const std::string& path);
// What the application shows: every shown window (the key window and those over and under it), the
// status bar, sheets, alerts and the HUD.
bool renderApplicationToPng(const std::string& path);

}  // namespace render
