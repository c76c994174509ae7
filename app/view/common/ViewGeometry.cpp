/*
 * Reads and writes a view's frame by single edges, corners and dimensions. Every setter takes the
 * current frame, replaces one part and copies the rest, going through setOrigin or setSize; moveBy
 * alone works on the centre. Nothing is stored here, so each call sees the frame left by the one
 * before.
 */
#include "view/common/ViewGeometry.h"

using ui::Point;
using ui::Rect;
using ui::Size;
using ui::View;

Point origin(const View& v) { return v.frame().origin; }
void setOrigin(View& v, Point o) { v.setFrame(Rect(o, v.frame().size)); }
Size size(const View& v) { return v.frame().size; }
void setSize(View& v, Size s) { v.setFrame(Rect(v.frame().origin, s)); }
double left(const View& v) { return v.frame().x(); }
void setLeft(View& v, double x) { setOrigin(v, {x, v.frame().y()}); }
double top(const View& v) { return v.frame().y(); }
void setTop(View& v, double y) { setOrigin(v, {v.frame().x(), y}); }
double width(const View& v) { return v.frame().width(); }
void setWidth(View& v, double w) { setSize(v, {w, v.frame().height()}); }
double height(const View& v) { return v.frame().height(); }
void setHeight(View& v, double h) { setSize(v, {v.frame().width(), h}); }
double right(const View& v) { return v.frame().x() + v.frame().width(); }
// The current width is subtracted, so set the width first: changing it later moves the right edge
// away again.
void setRight(View& v, double r) { setLeft(v, r - v.frame().width()); }
double bottom(const View& v) { return v.frame().y() + v.frame().height(); }
void setBottom(View& v, double b) { setTop(v, b - v.frame().height()); }
Point topRight(const View& v) { return {right(v), top(v)}; }
Point bottomLeft(const View& v) { return {left(v), bottom(v)}; }
Point bottomRight(const View& v) { return {right(v), bottom(v)}; }

void moveBy(View& v, Point d) {
  Point c = v.center();
  v.setCenter({c.x + d.x, c.y + d.y});
}

void scaleBy(View& v, double factor) { setSize(v, {width(v) * factor, height(v) * factor}); }

// A 200 by 100 view in a 50 by 50 box becomes 100 by 50, then 50 by 25. The second step only
// shrinks, so the height still fits; the zero tests avoid dividing by zero.
void fitInSize(View& v, Size box) {
  double w = width(v), h = height(v);
  if (h != 0 && h > box.height) {
    w *= box.height / h;
    h = box.height;
  }
  if (w != 0 && w >= box.width) {
    h *= box.width / w;
    w = box.width;
  }
  setSize(v, {w, h});
}
