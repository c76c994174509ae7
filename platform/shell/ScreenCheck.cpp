#include "platform/shell/ScreenCheck.h"

#include "platform/media/CaptureSession.h"
#include "platform/media/Player.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace shell {

namespace {

ui::Rect intersection(const ui::Rect& a, const ui::Rect& b) {
  const double x1 = std::max(a.minX(), b.minX()), y1 = std::max(a.minY(), b.minY());
  const double x2 = std::min(a.maxX(), b.maxX()), y2 = std::min(a.maxY(), b.maxY());
  if (x2 <= x1 || y2 <= y1) return {};
  return {x1, y1, x2 - x1, y2 - y1};
}

double area(const ui::Rect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

bool containsRect(const ui::Rect& outer, const ui::Rect& inner) {
  return inner.minX() >= outer.minX() - 0.5 && inner.maxX() <= outer.maxX() + 0.5 &&
         inner.minY() >= outer.minY() - 0.5 && inner.maxY() <= outer.maxY() + 0.5;
}

// The first text shown inside a view (a tab's title label).
std::string innerText(const ui::View& view) {
  if (view.isHidden()) return "";
  if (auto text = view.displayedText(); !text.empty()) return text;
  for (const auto& sub : view.subviews())
    if (auto text = sub ? innerText(*sub) : std::string(); !text.empty()) return text;
  return "";
}

// A view the way the view tree names it: its class and its text (or the first text inside it), or
// the picture of a button without text, or its accessibility name.
std::string name(const ui::View& view) {
  std::string out = view.className();
  if (auto text = innerText(view); !text.empty()) return out + " \"" + text + "\"";
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    auto image = button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
    if (image && !image->name().empty()) return out + " image=" + image->name();
  }
  if (!view.accessibilityIdentifier().empty()) return out + " #" + view.accessibilityIdentifier();
  return out;
}

bool isTarget(const ui::View& view) {
  if (auto* control = dynamic_cast<const ui::Control*>(&view)) return control->isEnabled();
  if (dynamic_cast<const ui::TableViewCell*>(&view) || dynamic_cast<const ui::CollectionViewCell*>(&view)) return true;
  for (const auto& recognizer : view.gestureRecognizers())
    if (recognizer && recognizer->isEnabled() && dynamic_cast<const ui::TapGestureRecognizer*>(recognizer.get()))
      return true;
  return false;
}

// Whether a view draws something a person sees over what lies beneath it (a dimmed backdrop too).
bool drawsOver(const ui::View& view) {
  if (const auto& bg = view.backgroundColor(); bg && bg->alpha * view.alpha() > 0.05) return true;
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) return image->image() != nullptr;
  return false;
}

// The view transform followed by the 2-D part of the layer transform, as screen pictures draw them.
ui::AffineTransform drawnTransform(const ui::View& view) {
  const auto& m = view.layer().transform.m;
  return view.transform().concat({m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]});
}

// Where a point of a view's bounds space is drawn in its window: each view on the way up moves it by
// its bounds origin, turns it by its transform about its centre and places it by its frame.
ui::Point drawnPoint(const ui::View& view, ui::Point p) {
  for (const ui::View* v = &view; v && v->superview(); v = v->superview()) {
    const ui::Rect& f = v->frame();
    ui::Point local{p.x - v->bounds().x() - f.width() / 2, p.y - v->bounds().y() - f.height() / 2};
    if (const auto t = drawnTransform(*v); !t.isIdentity()) local = t.apply(local);
    p = {local.x + f.midX(), local.y + f.midY()};
  }
  return p;
}

// The box a view's bounds are drawn in, in its window's coordinates.
ui::Rect drawnRect(const ui::View& view) {
  const ui::Rect b = view.bounds();
  const ui::Point corners[4] = {drawnPoint(view, {b.minX(), b.minY()}), drawnPoint(view, {b.maxX(), b.minY()}),
                                drawnPoint(view, {b.minX(), b.maxY()}), drawnPoint(view, {b.maxX(), b.maxY()})};
  double x1 = corners[0].x, x2 = x1, y1 = corners[0].y, y2 = y1;
  for (const auto& c : corners)
    x1 = std::min(x1, c.x), x2 = std::max(x2, c.x), y1 = std::min(y1, c.y), y2 = std::max(y2, c.y);
  return {x1, y1, x2 - x1, y2 - y1};
}

// Whether `a` is drawn after `b` (in front of it) in one window.
bool inFront(const ui::View& a, const ui::View& b) {
  std::vector<const ui::View*> pathA, pathB;
  for (const ui::View* v = &a; v; v = v->superview()) pathA.insert(pathA.begin(), v);
  for (const ui::View* v = &b; v; v = v->superview()) pathB.insert(pathB.begin(), v);
  size_t i = 0;
  while (i < pathA.size() && i < pathB.size() && pathA[i] == pathB[i]) ++i;
  if (i == 0 || i >= pathA.size() || i >= pathB.size()) return false;  // one holds the other
  const auto& siblings = pathA[i - 1]->subviews();
  auto index = [&](const ui::View* v) {
    return std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == v; }) -
           siblings.begin();
  };
  return index(pathA[i]) > index(pathB[i]);
}

struct Walker {
  ui::Window& window;
  ui::Point origin;  // the window's place on the screen
  ScreenCheck& check;

  // `sight`: the part of the window that the clipping views around `view` leave (window points).
  void visit(ui::View& view, const ui::Rect& sight, bool interactive) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    const ui::Rect rect = drawnRect(view);
    const ui::Rect seen = intersection(rect, sight);
    interactive = interactive && view.isUserInteractionEnabled();
    if (!seen.isEmpty()) {
      if (dynamic_cast<const media::PlayerLayerView*>(&view) ||
          dynamic_cast<const media::CaptureVideoPreviewView*>(&view))
        check.areas.push_back({"video", seen.offsetBy(origin.x, origin.y), name(view)});
      else if (auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->image())
        check.areas.push_back({"picture", seen.offsetBy(origin.x, origin.y), name(view)});
      // A target as large as half the screen (a backdrop that closes its pop-up) is met around
      // whatever lies on it.
      if (interactive && !check.alert && isTarget(view) && area(seen) >= area(rect) / 4 &&
          area(seen) < area(window.bounds()) / 2)
        examine(view, seen);
    }
    const ui::Rect inner = view.clipsToBounds() ? seen : sight;
    if (view.clipsToBounds() && inner.isEmpty()) return;
    for (const auto& sub : view.subviews())
      if (sub) visit(*sub, inner, interactive);
  }

  void examine(ui::View& target, const ui::Rect& seen) {
    ++check.targets;
    const ui::Point point{seen.midX(), seen.midY()};
    ui::View* hit = window.hitTest(point, nullptr);
    if (hit == &target || (hit && (hit->isDescendantOf(&target) || target.isDescendantOf(hit)))) return;
    if (hit && inFront(*hit, target))
      // Something laid over the whole target that a person sees: the target is out of sight.
      for (const ui::View* v = hit; v && !target.isDescendantOf(v); v = v->superview())
        if (drawsOver(*v) && containsRect(drawnRect(*v), seen)) return;
    check.covered.push_back({name(target),
                             {point.x + origin.x, point.y + origin.y},
                             hit ? name(*hit) : "nothing",
                             hit && !inFront(*hit, target)});
  }
};

}  // namespace

ScreenCheck checkScreen() {
  ScreenCheck check;
  check.alert = ui::AlertView::frontAlert() || !ui::ActionSheet::visibleSheets().empty();
  if (auto alert = ui::AlertView::frontAlert())
    check.alertText = alert->title() + (alert->message().empty() ? "" : " " + alert->message());
  auto windows = ui::Application::sharedApplication().windows();  // front-most first
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    ui::Window& window = **it;
    if (window.isHidden()) continue;
    window.layoutIfNeeded();
    Walker walker{window, window.frame().origin, check};
    walker.visit(window, window.bounds(), true);
  }
  return check;
}

std::string describe(const ScreenCheck& check) {
  std::string out = "check: " + std::to_string(check.targets) + " touch targets";
  if (check.alert) out += "; an alert covers the screen";
  if (!check.alertText.empty()) out += ": " + check.alertText;
  out += "\n";
  for (const auto& c : check.covered)
    out += "check: " + c.target + " at " + ui::formatNumber(c.point.x) + "," + ui::formatNumber(c.point.y) +
           (c.behind ? " lets the touch through to " : " is covered by ") + c.by + "\n";
  for (const auto& a : check.areas)
    out += "check: " + a.kind + " " + ui::formatNumber(a.rect.x()) + " " + ui::formatNumber(a.rect.y()) + " " +
           ui::formatNumber(a.rect.width()) + " " + ui::formatNumber(a.rect.height()) + " " + a.view + "\n";
  return out;
}

}  // namespace shell
