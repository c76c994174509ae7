#pragma once

#include <memory>
#include <string>

namespace ui {

class Image;

// A colour: red, green, blue and alpha from 0 to 1. A pattern colour repeats an image (kept by
// name for inspection).
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;
  std::shared_ptr<Image> pattern;

  Color() = default;
  Color(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}

  static Color rgb255(double r, double g, double b, double a = 1) { return {r / 255, g / 255, b / 255, a}; }
  static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color white(double w = 1, double a = 1) { return {w, w, w, a}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color patternImage(std::shared_ptr<Image> image);

  Color withAlpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
  }
  bool isClear() const { return alpha == 0 && !pattern; }
  // Components compare to 1/1000, so RGB(41,51,77)/255 equals itself computed another way.
  bool operator==(const Color& o) const;
  // "rgb(41,51,77,0.2)", "clear", "pattern(p_title_bg)".
  std::string description() const;
};

}  // namespace ui
