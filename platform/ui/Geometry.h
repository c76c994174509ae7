/*
 * Plain value types for layout and drawing: points, sizes, rectangles, edge insets, a 2-D affine
 * transform and a 4×4 layer transform. Nothing here clamps a size, so shrinking a rectangle too
 * far gives a negative width or height, which isEmpty() reports. The affine transform treats
 * points as row vectors, which fixes the order in which transforms combine. Comparisons are exact,
 * except for the layer transform, which allows a small tolerance.
 */
#pragma once

#include <cmath>
#include <string>

namespace ui {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // A negative width is allowed: the smaller of the two edges is taken, so x 10 with width -4
  // gives minX 6 and maxX 10.
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so of two
  // rectangles side by side just one claims a point on their shared edge.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // Strict comparisons: rectangles that merely touch along an edge do not intersect.
  bool intersects(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() &&
           r.minY() < maxY();
  }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  // dx comes off both sides, so width 10 inset by 2 leaves 6 and inset by 6 leaves -2; a negative
  // dx grows the rectangle.
  Rect insetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
  bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The part of `r` inside the insets.
inline Rect insetRect(const Rect& r, const EdgeInsets& in) {
  return Rect(r.x() + in.left, r.y() + in.top, r.width() - in.left - in.right, r.height() - in.top - in.bottom);
}

// A 2-D affine transform [a b 0; c d 0; tx ty 1], as views use it for rotation and scale.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform rotation(double radians) {
    double s = std::sin(radians), co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
  }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // this, then other.
  AffineTransform concat(const AffineTransform& o) const {
    // Order matters: scale(2, 2).concat(translation(10, 0)) takes (1, 0) to (12, 0), the other way
    // round to (22, 0).
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Compares exactly, so a full turn built with rotation() can miss identity by the rounding error
  // of its sine.
  bool isIdentity() const { return *this == AffineTransform{}; }
  // The rotation angle, in radians (−π … π).
  double angle() const { return std::atan2(b, a); }
  bool operator==(const AffineTransform&) const = default;
};

// A layer transform (4×4, row vectors), with the constructors animations use.
struct Transform3D {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Transform3D identity() { return {}; }
  static Transform3D scale(double sx, double sy, double sz) {
    Transform3D t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    t.m[2][2] = sz;
    return t;
  }
  // Rotation about the z axis.
  static Transform3D rotationZ(double radians) {
    Transform3D t;
    t.m[0][0] = std::cos(radians);
    t.m[0][1] = std::sin(radians);
    t.m[1][0] = -std::sin(radians);
    t.m[1][1] = std::cos(radians);
    return t;
  }
  // Each element may differ by up to 1e-9, so equal transforms reached by different arithmetic
  // still match.
  bool operator==(const Transform3D& o) const {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (std::fabs(m[i][j] - o.m[i][j]) > 1e-9) return false;
    return true;
  }
};

// "{x, y, w, h}" with numbers in their shortest form, for logs and view-tree dumps.
std::string toString(const Rect& r);
std::string toString(Point p);
std::string toString(Size s);
// A number in its shortest decimal form (up to three decimals): 22.5, -10, 176.25.
std::string formatNumber(double v);

}  // namespace ui
