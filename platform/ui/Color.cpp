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
  if (pattern || o.pattern) return pattern == o.pattern;
  return near(red, o.red) && near(green, o.green) && near(blue, o.blue) && near(alpha, o.alpha);
}

std::string Color::description() const {
  if (pattern) return "pattern(" + pattern->name() + ")";
  if (alpha == 0) return "clear";
  auto c = [](double v) { return formatNumber(std::round(v * 255 * 10) / 10); };
  std::string s = "rgb(" + c(red) + "," + c(green) + "," + c(blue);
  if (alpha != 1) s += "," + formatNumber(alpha);
  return s + ")";
}

std::string formatNumber(double v) {
  if (std::fabs(v) < 5e-4) return "0";
  double r = std::round(v * 1000) / 1000;
  std::string s = std::to_string(r);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string toString(const Rect& r) {
  return "{" + formatNumber(r.x()) + ", " + formatNumber(r.y()) + ", " + formatNumber(r.width()) + ", " +
         formatNumber(r.height()) + "}";
}
std::string toString(Point p) { return "{" + formatNumber(p.x) + ", " + formatNumber(p.y) + "}"; }
std::string toString(Size s) { return "{" + formatNumber(s.width) + ", " + formatNumber(s.height) + "}"; }

}  // namespace ui
