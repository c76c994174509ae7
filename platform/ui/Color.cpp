/*
 * Builds pattern colours, compares colours, and writes colours, numbers and geometry as short
 * text. All the number text goes through formatNumber, so a rectangle's sides and a colour's
 * components round and trim alike.
 */
#include "platform/ui/Color.h"

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cmath>

namespace ui {

Color Color::patternImage(std::shared_ptr<Image> image) {
  Color c{0, 0, 0, 1};
  c.pattern = std::move(image);
  return c;
}

bool Color::operator==(const Color& o) const {
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-3; };
  // Patterns match by image pointer, so two separately loaded images with one name differ, and a
  // pattern never equals a plain colour.
  if (pattern || o.pattern) return pattern == o.pattern;
  return near(red, o.red) && near(green, o.green) && near(blue, o.blue) && near(alpha, o.alpha);
}

std::string Color::description() const {
  if (pattern) return "pattern(" + pattern->name() + ")";
  if (alpha == 0) return "clear";
  // Components print on the 0 to 255 scale with one decimal at most: 0.2 gives 51.
  auto c = [](double v) { return formatNumber(std::round(v * 255 * 10) / 10); };
  std::string s = "rgb(";
  s.append(c(red)).append(",").append(c(green)).append(",").append(c(blue));
  if (alpha != 1) s.append(",").append(formatNumber(alpha));
  return s.append(")");
}

std::string formatNumber(double v) {
  // Catches tiny negatives too, which would otherwise end up as "-0".
  if (std::fabs(v) < 5e-4) return "0";
  double r = std::round(v * 1000) / 1000;
  std::string s = std::to_string(r);
  // std::to_string writes six decimals, so 0.2 arrives as "0.200000" and 50 as "50.000000"; the
  // zeros go first, then a bare point.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

namespace {
std::string joinNumbers(std::initializer_list<double> values) {
  std::string s = "{";
  bool first = true;
  for (double v : values) {
    if (!first) s.append(", ");
    s.append(formatNumber(v));
    first = false;
  }
  return s.append("}");
}
}  // namespace

std::string toString(const Rect& r) { return joinNumbers({r.x(), r.y(), r.width(), r.height()}); }
std::string toString(Point p) { return joinNumbers({p.x, p.y}); }
std::string toString(Size s) { return joinNumbers({s.width, s.height}); }

}  // namespace ui
