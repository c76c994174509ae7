#pragma once

#include "platform/ui/View.h"

// Frame accessors for views laid out in code. Every value is the view's frame in its superview,
// in points; a setter keeps every frame value it does not name.
ui::Point origin(const ui::View& view);
void setOrigin(ui::View& view, ui::Point origin);
ui::Size size(const ui::View& view);
void setSize(ui::View& view, ui::Size size);
double left(const ui::View& view);
void setLeft(ui::View& view, double x);
double top(const ui::View& view);
void setTop(ui::View& view, double y);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
double height(const ui::View& view);
void setHeight(ui::View& view, double height);
double right(const ui::View& view);
// Moves the view so that its right edge is at the value (width unchanged).
void setRight(ui::View& view, double right);
double bottom(const ui::View& view);
// Moves the view so that its bottom edge is at the value (height unchanged).
void setBottom(ui::View& view, double bottom);
ui::Point topRight(const ui::View& view);
ui::Point bottomLeft(const ui::View& view);
ui::Point bottomRight(const ui::View& view);
// Moves the centre by (dx, dy).
void moveBy(ui::View& view, ui::Point delta);
// Multiplies width and height, origin unchanged.
void scaleBy(ui::View& view, double factor);
// Shrinks the view proportionally to fit the size; never enlarges it; the origin stays.
void fitInSize(ui::View& view, ui::Size size);
