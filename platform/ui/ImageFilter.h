#pragma once

#include "platform/ui/Image.h"

namespace ui {

// A Gaussian blur of a picture (the platform's "CIGaussianBlur"): `radius` is the standard
// deviation in pixels; the edges are extended, so the picture keeps its size. Null for an empty
// picture.
ImageRef gaussianBlur(const Image& image, double radius);

// The picture redrawn at a pixel size (at least 1 × 1), at scale 1. Null for an empty picture or
// one whose pixels cannot be read.
ImageRef scaledImage(const Image& image, int pixelWidth, int pixelHeight);

}  // namespace ui
