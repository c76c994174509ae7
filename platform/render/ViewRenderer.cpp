#include "platform/render/ViewRenderer.h"

#include "platform/render/RenderLibrary.h"

#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/render/Chrome.h"
#include "platform/render/UiStyle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

bool finiteRect(const ui::Rect& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The view transform followed by the 2-D part of the layer transform, both about the view's centre.
ui::AffineTransform combinedTransform(const ui::View& view, const ui::Transform3D& layerTransform) {
  const auto& m = layerTransform.m;
  ui::AffineTransform layer{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
  return view.transform().concat(layer);
}

bool finiteTransform(const ui::AffineTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx) &&
         std::isfinite(t.ty);
}

// Whether a layer's shadow has a shape to follow. Shadows follow what the layer draws; the renderer
// approximates that by the layer's rectangle, so a view that draws nothing opaque of its own (a
// bare container, a label) casts none rather than a grey box.
bool castsShadow(const ui::View& view) {
  if (const auto& bg = view.backgroundColor(); bg && !bg->isClear()) return true;
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) return image->image() != nullptr;
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) return button->currentBackgroundImage() != nullptr;
  return false;
}

// Names the cut texts from `from` on that no view has named yet: those a view drew itself (its
// subviews, drawn first, have named theirs).
void nameCutTexts(Canvas& canvas, size_t from, const std::string& owner) {
  auto& cuts = canvas.cutTexts();
  for (size_t i = from; i < cuts.size(); ++i)
    if (cuts[i].owner.empty()) cuts[i].owner = owner;
}

ui::Size screenSize() {
  ui::Rect bounds = ui::Screen::mainBounds();
  return bounds.size;
}

}  // namespace

ViewRenderer::ViewRenderer(RenderOptions options, const ViewDrawers& drawers) : options_(options), drawers_(drawers) {}

double ViewRenderer::scale() const {
  if (std::isfinite(options_.scale) && options_.scale > 0) return options_.scale;
  double s = ui::Screen::scale();
  return std::isfinite(s) && s > 0 ? s : 2;
}

void ViewRenderer::drawView(const ui::View& view, Canvas& canvas, bool evenIfHidden) const {
  DrawContext context{canvas, *this};
  drawTree(view, context, evenIfHidden);
}

void ViewRenderer::drawSubviews(const ui::View& view, DrawContext& context) const {
  for (const auto& sub : view.subviews())
    if (sub) drawTree(*sub, context, false);
}

void ViewRenderer::drawTree(const ui::View& view, DrawContext& context, bool evenIfHidden) const {
  const ui::Layer& layer = view.layer();
  // The layer as its animations place it at this frame's time (the model itself when none runs).
  const ui::LayerPresentation shown = layer.presentation();
  // A nonsense alpha (not a number) draws as opaque rather than poisoning the picture.
  const double alpha = std::isfinite(shown.opacity) ? std::clamp(shown.opacity, 0.0, 1.0) : 1.0;
  if (!evenIfHidden && (view.isHidden() || alpha <= 0.01)) return;
  const ui::Rect& frame = view.frame();
  if (!finiteRect(frame) || frame.width() < 0 || frame.height() < 0) return;
  Canvas& canvas = context.canvas;
  const double w = frame.width(), h = frame.height();
  const ui::Rect local(0, 0, w, h);

  CanvasScope placed(canvas);
  ui::AffineTransform t = combinedTransform(view, shown.transform);
  // An animated size stretches what the view draws at its own size (its drawers lay out for that).
  if (const ui::Size size = shown.bounds.size; layer.hasAnimations() && w > 0 && h > 0 && std::isfinite(size.width) &&
                                               std::isfinite(size.height) && (size.width != w || size.height != h))
    t = ui::AffineTransform::scale(std::max(0.0, size.width) / w, std::max(0.0, size.height) / h).concat(t);
  ui::Point centre{frame.midX(), frame.midY()};
  const bool moved = std::isfinite(shown.position.x) && std::isfinite(shown.position.y) &&
                     (shown.position.x != centre.x || shown.position.y != centre.y);
  if (moved) centre = shown.position;
  if (t.isIdentity() || !finiteTransform(t)) {
    if (moved)
      canvas.translate(centre.x - w / 2, centre.y - h / 2);
    else
      canvas.translate(frame.x(), frame.y());
  } else {
    canvas.translate(centre.x, centre.y);
    canvas.concat(t.a, t.b, t.c, t.d, t.tx, t.ty);
    canvas.translate(-w / 2, -h / 2);
  }

  const bool clips = layer.masksToBounds;
  const double radius = std::isfinite(layer.cornerRadius) ? std::clamp(layer.cornerRadius, 0.0, std::min(w, h) / 2) : 0;
  const bool shadow = !clips && layer.shadowOpacity > 0 && layer.shadowColor.alpha > 0 && castsShadow(view);

  // Nothing of a subtree that stays inside its view can show when the view is out of sight (a view
  // that does not clip may have subviews anywhere).
  if (clips || view.subviews().empty()) {
    ui::Rect reach = local;
    if (shadow) {
      double spread = std::fabs(layer.shadowRadius) +
                      std::max(std::fabs(layer.shadowOffset.width), std::fabs(layer.shadowOffset.height));
      if (std::isfinite(spread)) reach = local.insetBy(-spread, -spread);
    }
    if (reach.isEmpty() || !canvas.isVisible(reach)) return;
  }

  if (clips) canvas.clip(local, radius);
  CanvasScope group(canvas, alpha);

  if (shadow) {
    Shadow s;
    s.color = toColor(layer.shadowColor);
    s.color.a *= std::clamp(layer.shadowOpacity, 0.0, 1.0);
    s.offset = layer.shadowOffset;
    s.radius = std::max(0.0, layer.shadowRadius);
    canvas.drawShadow(local, s, radius);
  }
  if (const auto& bg = view.backgroundColor(); bg && !bg->isClear()) fillColor(canvas, local, *bg, radius);

  const ViewDrawer* drawer = drawers_.find(view);
  const size_t cutsBefore = canvas.cutTexts().size();
  {
    // Content and subviews are in bounds coordinates: the bounds origin (a scroll offset) moves them.
    CanvasScope content(canvas);
    ui::Point origin = shown.bounds.origin;
    if (std::isfinite(origin.x) && std::isfinite(origin.y)) canvas.translate(-origin.x, -origin.y);
    if (drawer && drawer->content) drawer->content(view, context);
    drawSubviews(view, context);
    if (drawer && drawer->overlay) drawer->overlay(view, context);
  }
  nameCutTexts(canvas, cutsBefore, view.className());

  // A layer's border lies over its content and sublayers.
  if (layer.borderWidth > 0 && std::isfinite(layer.borderWidth))
    canvas.strokeBorder(local, layer.borderWidth, toColor(layer.borderColor), radius);
}

void ViewRenderer::drawStatusBar(Canvas& canvas) const {
  auto& app = ui::Application::sharedApplication();
  if (app.isStatusBarHidden()) return;
  render::drawStatusBar(canvas, canvas.width(), app.statusBarStyle(), foundation::now(),
                        device::Device::current().networkTypeCode());
}

void ViewRenderer::drawOverlays(Canvas& canvas) const {
  ui::Size screen{canvas.width(), canvas.height()};
  size_t cuts = canvas.cutTexts().size();
  for (const auto& sheet : ui::ActionSheet::visibleSheets())
    if (sheet) drawActionSheet(canvas, *sheet, screen);
  nameCutTexts(canvas, cuts, "action sheet");
  cuts = canvas.cutTexts().size();
  // Alerts queue: the front one shows.
  if (auto alert = ui::AlertView::frontAlert()) drawAlert(canvas, *alert, screen);
  nameCutTexts(canvas, cuts, "alert");
  cuts = canvas.cutTexts().size();
  drawHUD(canvas, ui::ProgressHUD::shared(), screen);
  nameCutTexts(canvas, cuts, "progress HUD");
}

Canvas ViewRenderer::renderWindows(const std::vector<const ui::Window*>& backToFront) const {
  ui::Size screen = screenSize();
  Canvas canvas(screen.width, screen.height, scale());
  canvas.setShowsMissingImages(options_.missingImagesShown);
  canvas.setRecordsTexts(options_.recordsTexts);
  canvas.clear(options_.backdrop);
  bool statusBarDrawn = !options_.statusBar;
  for (const ui::Window* window : backToFront) {
    if (!window) continue;
    if (!statusBarDrawn && window->windowLevel() >= ui::kWindowLevelStatusBar) {
      drawStatusBar(canvas);
      statusBarDrawn = true;
    }
    drawView(*window, canvas, true);
  }
  if (!statusBarDrawn) drawStatusBar(canvas);
  if (options_.overlays) drawOverlays(canvas);
  return canvas;
}

Canvas ViewRenderer::renderWindow(const ui::Window& window) const {
  std::vector<const ui::Window*> list{&window};
  auto shown = ui::Application::sharedApplication().windows();  // front-most first
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const ui::Window* other = it->get();
    if (other == &window) continue;
    bool inFront = other->windowLevel() > window.windowLevel() ||
                   (other->windowLevel() == window.windowLevel() && other->showOrder() > window.showOrder());
    if (inFront) list.push_back(other);
  }
  return renderWindows(list);
}

Canvas ViewRenderer::renderApplication() const {
  auto shown = ui::Application::sharedApplication().windows();
  std::vector<const ui::Window*> list;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) list.push_back(it->get());
  return renderWindows(list);
}

Canvas ViewRenderer::snapshot(const ui::View& view) const {
  ui::Size size = view.bounds().size;
  Canvas canvas(std::max(1.0, size.width), std::max(1.0, size.height), scale());
  canvas.setShowsMissingImages(options_.missingImagesShown);
  canvas.setRecordsTexts(options_.recordsTexts);
  // The view's own origin at the canvas's top left.
  canvas.translate(-view.frame().x(), -view.frame().y());
  drawView(view, canvas, true);
  return canvas;
}

namespace {
// Writes the picture and tells in the log which texts it shows cut, so whoever takes screen
// pictures (a person, a screen tour) learns of a text that does not fit without reading every one.
bool writeCanvas(const Canvas& canvas, const std::string& path) {
  // One log line per text: line breaks in it are written as \n.
  auto oneLine = [](std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\\n");
    return text;
  };
  for (const auto& cut : canvas.cutTexts()) {
    const std::string where = (cut.owner.empty() ? std::string("a view") : cut.owner) + " " + ui::toString(cut.box);
    if (cut.ellipsized)
      foundation::log::info("text ended with an ellipsis in " + path + ": \"" + oneLine(cut.text) + "\" in " + where);
    else
      foundation::log::info("text cut in " + path + ": \"" + oneLine(cut.text) + "\" shows \"" + oneLine(cut.shown) +
                            "\" in " + where);
  }
  if (canvas.writePng(path)) return true;
  foundation::log::error("Screen picture could not be written to " + path);
  return false;
}
}  // namespace

bool renderWindowToPng(const ui::Window& window, const std::string& path) {
  return writeCanvas(ViewRenderer().renderWindow(window), path);
}

bool renderApplicationToPng(const std::string& path) { return writeCanvas(ViewRenderer().renderApplication(), path); }

}  // namespace render

// The entry the application looks up after loading this library (see RenderLibrary.h).
extern "C" bool tvapp_render_application_to_png(const char* path) {
  // Only the application draws through this entry; its user sees a blank where a picture is
  // missing, never the picture's file name.
  render::RenderOptions options;
  options.missingImagesShown = false;
  return path && render::writeCanvas(render::ViewRenderer(options).renderApplication(), path);
}

// The snapshot entry (see RenderLibrary.h): the view drawn over white at the screen's scale.
extern "C" bool tvapp_render_view_snapshot(const ui::View* view, std::shared_ptr<ui::Image>* out) {
  if (!view || !out) return false;
  render::RenderOptions options;
  options.missingImagesShown = false;
  render::Canvas canvas = render::ViewRenderer(options).snapshot(*view);
  std::vector<uint8_t> rgba = canvas.rgba();
  // Opaque, as a bitmap context without alpha would make it.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 255 * (255 - a)) / 255);
    rgba[i + 3] = 255;
  }
  *out = ui::Image::withPixels(canvas.pixelWidth(), canvas.pixelHeight(), std::move(rgba), canvas.scale(), "snapshot");
  return *out != nullptr;
}
