#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The cubic Bézier curve from (0,0) to (1,1) through two control points, as the named timing
// functions define them: the y where the curve reaches x.
double bezier(double x1, double y1, double x2, double y2, double x) {
  auto at = [](double p1, double p2, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  // x(t) rises monotonically for control points inside the unit square: halving finds t.
  double lo = 0, hi = 1, t = x;
  for (int i = 0; i < 40; ++i) {
    t = (lo + hi) / 2;
    if (at(x1, x2, t) < x)
      lo = t;
    else
      hi = t;
  }
  return at(y1, y2, t);
}

double mixNumber(double a, double b, double f) { return a + (b - a) * f; }

// A value between two of the same kind; none between values of different kinds.
std::optional<AnimationValue> mix(const AnimationValue& a, const AnimationValue& b, double f) {
  if (a.index() != b.index()) return std::nullopt;
  if (auto* x = std::get_if<double>(&a)) return mixNumber(*x, std::get<double>(b), f);
  if (auto* p = std::get_if<Point>(&a)) {
    const Point& q = std::get<Point>(b);
    return Point{mixNumber(p->x, q.x, f), mixNumber(p->y, q.y, f)};
  }
  if (auto* r = std::get_if<Rect>(&a)) {
    const Rect& s = std::get<Rect>(b);
    return Rect(mixNumber(r->x(), s.x(), f), mixNumber(r->y(), s.y(), f), mixNumber(r->width(), s.width(), f),
                mixNumber(r->height(), s.height(), f));
  }
  // Transforms mix entry by entry: close enough for the small turns and the scalings animated here.
  const Transform3D& m = std::get<Transform3D>(a);
  const Transform3D& n = std::get<Transform3D>(b);
  Transform3D out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = mixNumber(m.m[i][j], n.m[i][j], f);
  return out;
}

// from + by, for the kinds that add up.
std::optional<AnimationValue> add(const AnimationValue& from, const AnimationValue& by) {
  if (from.index() != by.index()) return std::nullopt;
  if (auto* x = std::get_if<double>(&from)) return *x + std::get<double>(by);
  if (auto* p = std::get_if<Point>(&from)) {
    const Point& q = std::get<Point>(by);
    return Point{p->x + q.x, p->y + q.y};
  }
  return std::nullopt;
}

}  // namespace

Animation Animation::basic(std::string keyPath) {
  Animation a;
  a.kind = Kind::Basic;
  a.keyPath = std::move(keyPath);
  return a;
}

Animation Animation::keyframe(std::string keyPath) {
  Animation a;
  a.kind = Kind::Keyframe;
  a.keyPath = std::move(keyPath);
  return a;
}

Animation Animation::transition(std::string type, std::string subtype) {
  Animation a;
  a.kind = Kind::Transition;
  a.type = std::move(type);
  a.subtype = std::move(subtype);
  return a;
}

double Animation::activeDuration() const {
  if (repeatsForever()) return std::numeric_limits<double>::infinity();
  double once = duration * (autoreverses ? 2 : 1);
  return once * (repeatCount > 0 ? static_cast<double>(repeatCount) : 1.0);
}

double Animation::timingCurve(const std::string& timingFunction, double share) {
  const double x = std::clamp(share, 0.0, 1.0);
  if (timingFunction.empty() || timingFunction == "linear") return x;
  if (timingFunction == "easeIn") return bezier(0.42, 0, 1, 1, x);
  if (timingFunction == "easeOut") return bezier(0, 0, 0.58, 1, x);
  if (timingFunction == "easeInEaseOut") return bezier(0.42, 0, 0.58, 1, x);
  return bezier(0.25, 0.1, 0.25, 1, x);  // "default", and a name not known
}

std::optional<Animation::Phase> Animation::phaseAt(double elapsed, bool holdEnds) const {
  if (!(duration > 0) || !std::isfinite(duration) || std::isnan(elapsed)) return std::nullopt;
  const double active = activeDuration();
  const bool fillsBack = holdEnds || fillMode == "backwards" || fillMode == "both";
  const bool fillsOn = holdEnds || fillMode == "forwards" || fillMode == "both";
  if (elapsed < 0 && !fillsBack) return std::nullopt;
  if (elapsed >= active && !fillsOn) return std::nullopt;
  const double t = std::min(std::max(elapsed, 0.0), active);
  const double cycle = duration * (autoreverses ? 2 : 1);
  double iteration = std::floor(t / cycle);
  double within = t - iteration * cycle;
  if (t >= active && t > 0) {
    // At its very end a cycle stands at its close, not at the start of the next one.
    iteration = std::max(0.0, iteration - (within == 0 ? 1 : 0));
    within = within == 0 ? cycle : within;
  }
  // The way back runs the same curve backwards.
  const double share = within <= duration ? within / duration : 2 - within / duration;
  return Phase{timingCurve(timingFunction, share), iteration};
}

std::optional<AnimationValue> Animation::valueAt(double elapsed, const AnimationValue& model) const {
  auto phase = phaseAt(elapsed, false);
  if (!phase) return std::nullopt;
  switch (kind) {
    case Kind::Transition: return phase->along;
    case Kind::Keyframe: {
      if (values.empty()) return std::nullopt;
      if (values.size() == 1) return values.front();
      const double at = phase->along * static_cast<double>(values.size() - 1);
      const size_t i = std::min(values.size() - 2, static_cast<size_t>(std::max(0.0, std::floor(at))));
      return mix(values[i], values[i + 1], at - static_cast<double>(i));
    }
    case Kind::Basic: break;
  }
  AnimationValue from = fromValue.value_or(model);
  std::optional<AnimationValue> to = toValue;
  if (!to && byValue) to = add(from, *byValue);
  if (!to && !fromValue) return std::nullopt;  // nothing says where it goes
  if (!to) to = model;
  auto value = mix(from, *to, phase->along);
  if (!value || !cumulative || autoreverses || phase->cycles <= 0) return value;
  // Each whole cycle behind it adds one more from→to (an endless spin keeps turning).
  if (auto* x = std::get_if<double>(&*value))
    return *x + phase->cycles * (std::get<double>(*to) - std::get<double>(from));
  if (auto* p = std::get_if<Point>(&*value)) {
    const Point& a = std::get<Point>(from);
    const Point& b = std::get<Point>(*to);
    return Point{p->x + phase->cycles * (b.x - a.x), p->y + phase->cycles * (b.y - a.y)};
  }
  return value;
}

std::optional<double> Animation::numberAt(double elapsed) const {
  if (kind != Kind::Basic) return std::nullopt;
  auto phase = phaseAt(elapsed, true);
  if (!phase) return std::nullopt;
  auto num = [](const std::optional<AnimationValue>& v) -> std::optional<double> {
    if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
    return std::nullopt;
  };
  double from = num(fromValue).value_or(0);
  std::optional<double> to = num(toValue);
  if (!to) {
    if (auto by = num(byValue))
      to = from + *by;
    else
      return std::nullopt;
  }
  double value = from + (*to - from) * phase->along;
  if (cumulative && !autoreverses) value += phase->cycles * (*to - from);
  return value;
}

}  // namespace ui
