#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <optional>
#include <string>

// The chat kit's additions to strings, colours and pictures (the category KqMessagesView).

// Text less white space and line breaks at both ends.
std::string kq_stringByTrimingWhitespace(const std::string& text);
// The pieces the text falls into when split at "\n", plus 1: a text without line breaks counts 2.
unsigned kq_numberOfLines(const std::string& text);

ui::Color kq_backgroundColorClassic();
ui::Color kq_messagesTimestampColorClassic();
ui::Color kq_bubbleGreenColor();
ui::Color kq_bubbleBlueColor();
ui::Color kq_bubbleLightGrayColor();
// Red, green and blue each lowered by the value, not below 0; alpha kept.
ui::Color kq_darkenColorWithValue(const ui::Color& color, double value);
// Hue, saturation and brightness (0…1) as an RGB colour.
ui::Color kq_colorWithHSB(double hue, double saturation, double brightness, double alpha = 1);

// Each returns a new picture; none for none.
ui::ImageRef kq_imageFlippedHorizontal(const ui::ImageRef& image);
ui::ImageRef kq_stretchableImageWithCapInsets(const ui::ImageRef& image, ui::EdgeInsets capInsets);
// The colour wherever the picture is opaque, transparent elsewhere.
ui::ImageRef kq_imageMaskWithColor(const ui::ImageRef& image, const ui::Color& color);
// A square picture of side d + d/10 at the screen's scale with the picture drawn into the square
// inset by d/10 (clipped to a circle when asked), outlined when a border colour and width are given.
ui::ImageRef kq_imageAsCircle(const ui::ImageRef& image, bool circle, double diameter,
                              const std::optional<ui::Color>& borderColor, double borderWidth, ui::Size shadowOffset);
